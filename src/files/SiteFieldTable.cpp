#include "SiteFieldTable.h"

#include "CcfElements.h"
#include "ControllersConfig.h"
#include "QuotedValue.h"
#include "SiteColumns.h"

#include <QHash>

namespace {

// The positions in UnitFields() of the table's columns after `slot`.
QList<int> ColumnFields()
{
    const QList<UnitField> &fields = UnitFields();
    QList<int> columns;
    for (const SiteColumn &column : SiteColumns) {
        for (const int row : {column.row, SiteColumnSecondRow(column)}) {
            for (int index = 0; row >= 0 && index < fields.size(); ++index) {
                if (fields[index].row == row)
                    columns << index;
            }
        }
    }
    for (int index = 0; index < fields.size(); ++index) {
        if (!columns.contains(index))
            columns << index;
    }
    return columns;
}

// A spreadsheet takes a cell that begins with =, +, -, @ (or a tab or a line break before one)
// for a formula and runs it; names come from units over the network. Such a text goes out with
// an apostrophe before it, which shows it as text, and a text that begins with an apostrophe gets
// one more, so that reading back takes exactly one off. Numbers ("-120") stay numbers.
bool IsNumber(const QString &text)
{
    bool number = false;
    text.toLongLong(&number);
    return number && text.trimmed() == text;
}

bool StartsLikeFormula(const QString &text)
{
    static const QString starts = QStringLiteral("=+-@\t\r\n'");
    return !text.isEmpty() && starts.contains(text.front()) && !IsNumber(text);
}

QString SpreadsheetText(const QString &text)
{
    return StartsLikeFormula(text) ? u'\'' + text : text;
}

QString TextOfSpreadsheet(const QString &cell)
{
    return cell.startsWith(u'\'') && StartsLikeFormula(cell.mid(1)) ? cell.mid(1) : cell;
}

} // namespace

CsvTable SiteFieldTable(const TControllersConfig &store)
{
    const QList<UnitField> &fields = UnitFields();
    const QList<int> columns = ColumnFields();
    CsvTable table;
    QStringList header{SlotColumn.toString()};
    for (const int index : columns)
        header << fields[index].name;
    table.AppendRow(header);
    for (int slot = 0; slot < TControllersConfig::SlotCount; ++slot) {
        const ControllerRecord &record = store.Record(slot);
        if (!record.HoldsUnit())
            continue;
        QStringList row{QString::number(slot)};
        for (const int index : columns)
            row << SpreadsheetText(UnitFieldText(record, fields[index]));
        table.AppendRow(row);
    }
    return table;
}

QString SiteTableAssignments::Where(qsizetype index) const
{
    return QStringLiteral("riadok %1, stĺpec %2")
        .arg(lines.value(index))
        .arg(assignments.value(index).field);
}

SiteTableAssignments AssignmentsOfTable(const CsvTable &table)
{
    SiteTableAssignments result;
    const QList<QStringList> &rows = table.Rows();
    if (rows.isEmpty()) {
        result.error = QStringLiteral("tabuľka je prázdna, chýba jej riadok s názvami stĺpcov");
        return result;
    }
    const QStringList &header = rows.first();
    const int headerLine = table.LineOf(0);
    qsizetype slotColumn = -1;
    QList<qsizetype> fieldColumns;
    for (qsizetype column = 0; column < header.size(); ++column) {
        const QString &name = header[column];
        if (name == SlotColumn) {
            if (slotColumn >= 0) {
                result.error = QStringLiteral("riadok %1: stĺpec %2 je v tabuľke dvakrát")
                                   .arg(headerLine)
                                   .arg(name);
                return result;
            }
            slotColumn = column;
            continue;
        }
        if (name.isEmpty()) {
            bool empty = true;
            for (qsizetype row = 1; row < rows.size(); ++row)
                empty = empty && rows[row].value(column).isEmpty();
            if (empty)
                continue;
            result.error = QStringLiteral("riadok %1: stĺpec %2 s hodnotami nemá názov")
                               .arg(headerLine)
                               .arg(column + 1);
            return result;
        }
        if (!FindUnitField(name)) {
            result.error = QStringLiteral("riadok %1: stĺpec %2 nie je pole jednotky")
                               .arg(headerLine)
                               .arg(QuotedValue(name));
            return result;
        }
        if (header.indexOf(name) != column) {
            result.error = QStringLiteral("riadok %1: stĺpec %2 je v tabuľke dvakrát")
                               .arg(headerLine)
                               .arg(name);
            return result;
        }
        fieldColumns << column;
    }
    if (slotColumn < 0) {
        result.error = QStringLiteral("riadok %1: chýba stĺpec %2 s pozíciou jednotky")
                           .arg(headerLine)
                           .arg(SlotColumn);
        return result;
    }

    QHash<int, int> slotLines;
    for (qsizetype row = 1; row < rows.size(); ++row) {
        const QStringList &cells = rows[row];
        const int line = table.LineOf(row);
        if (cells.size() != header.size()) {
            result.error = QStringLiteral("riadok %1: má %2 polí, riadok s názvami stĺpcov %3")
                               .arg(line)
                               .arg(cells.size())
                               .arg(header.size());
            return result;
        }
        const QString slotText = cells[slotColumn].trimmed();
        bool number = false;
        const int slot = slotText.toInt(&number);
        if (!number || slot < 0 || slot >= TControllersConfig::SlotCount ||
            slotText.front() == u'+' || slotText.front() == u'-') {
            result.error = QStringLiteral("riadok %1: %2 nie je pozícia (0 až 63)")
                               .arg(line)
                               .arg(QuotedValue(cells[slotColumn]));
            return result;
        }
        if (slotLines.contains(slot)) {
            result.error = QStringLiteral("riadok %1: pozícia %2 je už v riadku %3")
                               .arg(line)
                               .arg(slot)
                               .arg(slotLines.value(slot));
            return result;
        }
        slotLines.insert(slot, line);
        for (const qsizetype column : fieldColumns) {
            result.assignments.append({slot, header[column], TextOfSpreadsheet(cells[column])});
            result.lines.append(line);
        }
    }
    return result;
}
