#pragma once

#include "ConfigurationFile.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// A table of texts as comma-separated values (RFC 4180), the form spreadsheets open and save:
// UTF-8, a comma between the fields of a record and CR LF after each record; a field that holds
// a comma, a quote, a line break or blanks at either end is put in quotes, its quotes doubled.
class CsvTable final
{
public:
    CsvTable() = default;

    const QList<QStringList> &Rows() const { return rows; }
    void AppendRow(const QStringList &cells);
    // The line of the text read where row `row` starts, from 1 (a quoted field may hold line
    // breaks, and empty lines are left out); a row appended counts one line.
    int LineOf(qsizetype row) const { return lines.value(row, 0); }

    QByteArray ToUtf8() const;

    // Reads a table written as above, or by a spreadsheet: a byte order mark at the start is
    // skipped, records may end with LF alone, the last one with nothing, and empty lines are
    // left out. A text that is not UTF-8, a quote inside a field not in quotes, text after a
    // field's closing quote and quotes left open are refused: `error` gets the Slovak reason
    // with its line ("riadok 3: …"), and the table is empty.
    static CsvTable FromUtf8(const QByteArray &bytes, QString *error);

    // The table saved to `path` as a whole (the previous file stays until the new one is
    // complete), and read from it (a regular file of at most MaxSiteFileSize); the errors are
    // whole Slovak sentences naming the file.
    FileResult Save(const QString &path) const;
    static CsvTable Load(const QString &path, FileResult *result);

private:
    QList<QStringList> rows;
    QList<int> lines;
};
