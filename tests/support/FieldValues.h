#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <CcfElements.h>
#include <ControllersConfig.h>

// Values of the fields of the current record, reached through the rows of the field table, so
// that tests go over every field the table has, new ones included.

// A value row of the table, or a number table, for element `item` (0 outside tables).
struct FieldElement
{
    int row;
    int item;
};

// The value rows and number tables of the table, the first and the last element of each table.
inline QList<FieldElement> FieldElements()
{
    QList<FieldElement> elements;
    for (int row = 0; row < CcfRowCount; ++row) {
        const CcfElement &e = CcfUnitElements[row];
        if (!e.IsValue() && e.kind != CcfKind::NumberTable)
            continue;
        int parent = row - 1;
        while (parent >= 0 && CcfUnitElements[parent].Depth() >= e.Depth())
            --parent;
        const CcfElement *table = parent >= 0 && CcfUnitElements[parent].IsTable()
                                      ? &CcfUnitElements[parent]
                                  : e.IsTable() ? &e
                                                : nullptr;
        elements.append({row, 0});
        if (table)
            elements.append({row, table->count - 1});
    }
    return elements;
}

// The element's value as text.
inline QString FieldValue(const ControllerRecord &record, FieldElement at)
{
    const CcfElement &e = CcfUnitElements[at.row];
    return e.kind == CcfKind::Text ? e.text(record).toString()
                                   : QString::number(e.number(record, at.item));
}

// Sets the element of the current record to a value other than the one it holds: 1 for a
// number of 0 and 0 for any other, "7" for an empty text and an empty text for any other.
inline void ChangeFieldValue(TControllersConfig &store, FieldElement at)
{
    const CcfElement &e = CcfUnitElements[at.row];
    const ControllerRecord &record = store.CurrentRecord();
    if (e.kind == CcfKind::Text)
        e.setText(store, e.text(record).isEmpty() ? QStringView(u"7") : QStringView());
    else
        e.setNumber(store, at.item, e.number(record, at.item) == 0 ? 1 : 0);
}

// The element's name for test rows: its path, a table's element index after the table's name.
inline QString FieldElementName(FieldElement at)
{
    const CcfElement &e = CcfUnitElements[at.row];
    QString path = QStringView(e.path).toString();
    int parent = at.row - 1;
    while (parent >= 0 && CcfUnitElements[parent].Depth() >= e.Depth())
        --parent;
    const int table = e.IsTable()                                        ? at.row
                      : parent >= 0 && CcfUnitElements[parent].IsTable() ? parent
                                                                         : -1;
    if (table < 0)
        return path;
    const qsizetype end = qsizetype(CcfUnitElements[table].path.size());
    return path.left(end) + QStringLiteral("[%1]").arg(at.item) + path.mid(end);
}
