#pragma once

#include <QString>
#include <QStringList>

enum class CliCommand
{
    None, // no command: the general help, or a usage error
    Read,
    Write,
    EraseLog,
    Report,
    List,
};

// A command line taken apart. Checks that need the file (a slot without an address) come later.
struct CliRequest
{
    CliCommand command = CliCommand::None;
    bool help = false;
    QString usageError; // not empty: the command line is wrong, in Slovak

    QString file;
    int slot = -1;
    bool allSlots = false; // read: SLOT was "all"
    bool hasHost = false;
    QString host;
    bool hasPort = false;
    quint16 port = 0;
    int job = 0;      // write: the LinkJob of SECTION
    bool now = false; // write clock: the computer's date and time
    bool hasPdf = false;
    QString pdf;
};

CliRequest ParseCliArguments(const QStringList &arguments);

// The command's name as typed ("erase-log"), empty for None.
QString CliCommandName(CliCommand command);
// The help of one command, or the general help for None.
QString CliHelpText(CliCommand command);
