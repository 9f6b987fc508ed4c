#pragma once

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QString>
#include <QTemporaryDir>
#include <QTest>

// The history knows a unit by its address and port, and a write skips its read beforehand when
// the history saw the unit lately. Simulated units listen on ports the system hands out, and a
// later case may be handed the port of an earlier one: so each case (test function and data
// row) keeps a history file of its own, shared by every window and tool run within the case.
inline QString ScratchHistoryPath()
{
    static QTemporaryDir folder;
    static QHash<QByteArray, int> numbers;
    QByteArray key = QTest::currentTestFunction();
    if (const char *tag = QTest::currentDataTag())
        key += '\0' + QByteArray(tag);
    const auto found = numbers.constFind(key);
    const int number = found != numbers.cend() ? *found : int(numbers.size());
    numbers.insert(key, number);
    return folder.filePath(QStringLiteral("history-%1.sqlite").arg(number));
}

// Points the window and the tool (which inherit the environment) at the case's history.
inline void UseScratchHistory()
{
    qputenv("LUMIVAR_HISTORY", QFile::encodeName(ScratchHistoryPath()));
}
