#pragma once

#include <QStringList>

enum CliExitCode : int
{
    ExitSuccess = 0,
    ExitUnitFailed = 1, // a unit could not be reached, stopped answering or dropped the line
    ExitUsage = 2,      // a wrong command line, or a file that cannot be read or written
    // diff: 1 when a unit holds other values than the file, 3 when one could not be compared.
    ExitDiffers = 1,
    ExitUnitUnreachable = 3,
    // check: 1 when the site has an error (warnings alone give 0).
    ExitCheckFoundError = 1,
};

// Runs the command line (without the program's name) and returns the exit code. Output goes to
// stdout, errors (one line each) and the progress display to stderr. `report --pdf` and
// `map --svg`, `--png` need a QGuiApplication; everything else runs under a QCoreApplication.
int RunCli(const QStringList &arguments);

// Whether the command line draws (and so needs a QGuiApplication).
bool CliNeedsGui(const QStringList &arguments);
