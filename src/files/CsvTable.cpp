#include "CsvTable.h"

#include "SaveWhole.h"
#include "SiteFileContents.h"

#include <QDir>
#include <QStringDecoder>

namespace {

bool NeedsQuotes(const QString &cell)
{
    if (cell.isEmpty())
        return false;
    // Spreadsheets may trim blanks at the ends of a field not in quotes.
    if (cell.front().isSpace() || cell.back().isSpace())
        return true;
    for (const QChar c : cell) {
        if (c == u',' || c == u'"' || c == u'\r' || c == u'\n')
            return true;
    }
    return false;
}

QString Field(const QString &cell)
{
    if (!NeedsQuotes(cell))
        return cell;
    QString quoted = cell;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

// Takes a text apart into records of fields.
class CsvParser
{
public:
    explicit CsvParser(const QString &text) : text(text) {}

    bool Parse(QList<QStringList> &rows, QList<int> &lines)
    {
        while (at < text.size()) {
            const int startLine = line;
            QStringList record;
            bool blank = true;
            for (;;) {
                QString field;
                if (at < text.size() && text[at] == u'"') {
                    blank = false;
                    if (!Quoted(field))
                        return false;
                } else if (!Plain(field)) {
                    return false;
                }
                blank = blank && field.isEmpty();
                record << field;
                if (at < text.size() && text[at] == u',') {
                    ++at;
                    blank = false;
                    continue;
                }
                EndOfLine();
                break;
            }
            if (!blank) {
                rows << record;
                lines << startLine;
            }
        }
        return true;
    }

    QString error;

private:
    bool AtLineEnd() const { return at >= text.size() || text[at] == u'\r' || text[at] == u'\n'; }

    // CR LF, LF or CR alone, or the end of the text.
    void EndOfLine()
    {
        if (at < text.size() && text[at] == u'\r')
            ++at;
        if (at < text.size() && text[at] == u'\n')
            ++at;
        ++line;
    }

    bool Plain(QString &field)
    {
        const qsizetype start = at;
        while (!AtLineEnd() && text[at] != u',') {
            if (text[at] == u'"') {
                return Fail(QStringLiteral("úvodzovky v poli, ktoré nezačína úvodzovkami "
                                           "(pole s úvodzovkami musí byť celé v úvodzovkách, "
                                           "úvodzovky v ňom zdvojené)"));
            }
            ++at;
        }
        field = text.mid(start, at - start);
        return true;
    }

    bool Quoted(QString &field)
    {
        const int opened = line;
        ++at;
        for (;;) {
            if (at >= text.size()) {
                line = opened;
                return Fail(QStringLiteral("úvodzovky poľa nie sú uzavreté"));
            }
            const QChar c = text[at++];
            if (c == u'"') {
                if (at < text.size() && text[at] == u'"') {
                    field += u'"';
                    ++at;
                    continue;
                }
                break;
            }
            if (c == u'\n' || (c == u'\r' && (at >= text.size() || text[at] != u'\n')))
                ++line;
            field += c;
        }
        if (!AtLineEnd() && text[at] != u',')
            return Fail(QStringLiteral("za uzatváracími úvodzovkami poľa nasleduje text"));
        return true;
    }

    bool Fail(const QString &reason)
    {
        error = QStringLiteral("riadok %1: %2").arg(line).arg(reason);
        return false;
    }

    const QString &text;
    qsizetype at = 0;
    int line = 1;
};

} // namespace

void CsvTable::AppendRow(const QStringList &cells)
{
    lines << int(rows.size()) + 1;
    rows << cells;
}

QByteArray CsvTable::ToUtf8() const
{
    QString text;
    for (const QStringList &row : rows) {
        QStringList fields;
        for (const QString &cell : row)
            fields << Field(cell);
        text += fields.join(u',') + QStringLiteral("\r\n");
    }
    return text.toUtf8();
}

CsvTable CsvTable::FromUtf8(const QByteArray &bytes, QString *error)
{
    CsvTable table;
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(bytes);
    if (decoder.hasError()) {
        if (error)
            *error = QStringLiteral("text nie je v kódovaní UTF-8 (v tabuľkovom editore ho "
                                    "uložte ako CSV v UTF-8)");
        return table;
    }
    CsvParser parser(text);
    if (!parser.Parse(table.rows, table.lines)) {
        if (error)
            *error = parser.error;
        return CsvTable();
    }
    if (error)
        error->clear();
    return table;
}

FileResult CsvTable::Save(const QString &path) const
{
    return SaveFileWhole(path, [this](QIODevice &file) {
        const QByteArray bytes = ToUtf8();
        return file.write(bytes) == bytes.size();
    });
}

CsvTable CsvTable::Load(const QString &path, FileResult *result)
{
    const QString prefix =
        QStringLiteral("Súbor „%1“ sa nepodarilo načítať: ").arg(QDir::toNativeSeparators(path));
    FileResult loaded;
    CsvTable table;
    const SiteFileContents file = ReadSiteFile(path);
    if (!file.ok) {
        loaded = {false, prefix + file.error + u'.'};
    } else {
        QString error;
        table = FromUtf8(file.bytes, &error);
        if (!error.isEmpty())
            loaded = {false, prefix + error + u'.'};
    }
    if (result)
        *result = loaded;
    return table;
}
