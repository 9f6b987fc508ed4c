/*
 * Puts the site's units into a sortable table window and turns what the user does there into
 * signals for its owner. The view shows a sorting proxy over the table model, so rows in the view
 * and rows in the model differ; slots are the common language, read through SlotRole or mapped by
 * the proxy. Selection changes refresh the count and the commands, while the lock reaches both the
 * model and the commands. The window itself sets nothing in the selected units.
 */
#include "SiteTableWindow.h"

#include "MessageBox.h"
#include "SiteModel.h"
#include "SiteTableModel.h"
#include "UiFont.h"
#include "UnitMarks.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

SiteTableWindow::SiteTableWindow(SiteModel &site, QWidget *parent)
    : QWidget(parent, Qt::Window), model(new SiteTableModel(site, this)),
      sorted(new QSortFilterProxyModel(this)), TableSite(new QTableView(this)),
      LabelTableCount(new QLabel(this)), LabelTableResult(new QLabel(this)),
      ButtonSetForSelected(new QPushButton(QStringLiteral("Nastaviť pre vybrané..."), this)),
      ButtonCloseTable(new QPushButton(QStringLiteral("Zavrieť"), this)),
      ContextSetForSelected(new QAction(QStringLiteral("Nastaviť pre vybrané..."), this)),
      ContextShowInEditor(new QAction(QStringLiteral("Ukázať v editore"), this))
{
    setObjectName(QStringLiteral("SiteTableWindow"));
    setWindowTitle(QStringLiteral("Tabuľka lokality"));
    setFont(UiFont());

    sorted->setObjectName(QStringLiteral("SiteTableSorted"));
    sorted->setSourceModel(model);
    sorted->setSortRole(SiteTableModel::SortRole);
    // Texts compare by the rules of the locale, not by character code, which would put "Č" after
    // "Z".
    sorted->setSortLocaleAware(true);
    // The proxy sorts again when the model's data changes, so a renamed unit moves to its new
    // place by itself.
    sorted->setDynamicSortFilter(true);

    TableSite->setObjectName(QStringLiteral("TableSite"));
    TableSite->setAccessibleName(QStringLiteral("Riadiace jednotky lokality"));
    TableSite->setModel(sorted);
    TableSite->setSelectionBehavior(QAbstractItemView::SelectRows);
    TableSite->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Typing into a name or an own address edits it; Enter and a double click choose the unit.
    TableSite->setEditTriggers(QAbstractItemView::EditKeyPressed |
                               QAbstractItemView::AnyKeyPressed);
    TableSite->setIconSize(QSize(UnitMarks::IconSize, UnitMarks::IconSize));
    TableSite->setWordWrap(false);
    TableSite->setAlternatingRowColors(true);
    TableSite->setContextMenuPolicy(Qt::CustomContextMenu);
    TableSite->verticalHeader()->setDefaultSectionSize(TableSite->fontMetrics().height() + 6);
    // All rows keep the one height set above, so none is measured by its contents.
    TableSite->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // An address column is as wide as the widest address.
    const int addressWidth =
        TableSite->fontMetrics().horizontalAdvance(QStringLiteral("255.255.255.255")) + 14;
    // Sums the widths as the view really took them; the window's first size is worked out from
    // this at the end.
    int tableWidth = 0;
    for (int column = 0; column < SiteColumnCount; ++column) {
        const int width = SiteColumns[column].width;
        // A width of 0 in the column table means the column takes the address width.
        TableSite->setColumnWidth(column, width > 0 ? width : addressWidth);
        tableWidth += TableSite->columnWidth(column);
    }
    TableSite->horizontalHeader()->setStretchLastSection(true);
    // In the list's order until a column's head is clicked.
    TableSite->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    // Switching sorting on sorts at once by the header's indicator, so the indicator must already
    // be at -1; a header's default would sort by the first column.
    TableSite->setSortingEnabled(true);
    // Getting the focus has no signal on the view, so eventFilter() watches for it.
    TableSite->installEventFilter(this);

    LabelTableCount->setObjectName(QStringLiteral("LabelTableCount"));
    LabelTableResult->setObjectName(QStringLiteral("LabelTableResult"));
    LabelTableResult->setWordWrap(true);
    // Takes no room until ShowResult() has a text for it.
    LabelTableResult->hide();
    ButtonSetForSelected->setObjectName(QStringLiteral("ButtonSetForSelected"));
    ButtonCloseTable->setObjectName(QStringLiteral("ButtonCloseTable"));
    ContextSetForSelected->setObjectName(QStringLiteral("ContextSetForSelected"));
    ContextShowInEditor->setObjectName(QStringLiteral("ContextShowInEditor"));

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(LabelTableCount, 1);
    buttons->addWidget(ButtonSetForSelected);
    buttons->addWidget(ButtonCloseTable);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(TableSite, 1);
    layout->addWidget(LabelTableResult);
    layout->addLayout(buttons);

    // The index belongs to the proxy, but the proxy passes the role on to the model, so no mapping
    // is needed to get the slot.
    connect(TableSite, &QAbstractItemView::activated, this, [this](const QModelIndex &index) {
        if (index.isValid())
            Q_EMIT UnitChosen(index.data(SiteTableModel::SlotRole).toInt());
    });
    connect(TableSite, &QWidget::customContextMenuRequested, this, &SiteTableWindow::OnContextMenu);
    connect(ButtonSetForSelected, &QPushButton::clicked, this,
            &SiteTableWindow::SetForSelectedRequested);
    connect(ContextSetForSelected, &QAction::triggered, this,
            &SiteTableWindow::SetForSelectedRequested);
    connect(ContextShowInEditor, &QAction::triggered, this, [this] {
        // Without a current row CurrentSlot() gives -1, and nothing is sent.
        if (const int slot = CurrentSlot(); slot >= 0)
            Q_EMIT UnitChosen(slot);
    });
    connect(ButtonCloseTable, &QPushButton::clicked, this, &QWidget::close);
    // The selection model is created by setModel(), so this connection must come after it; another
    // setModel() would bring a new one without these handlers.
    connect(TableSite->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        ShowCount();
        EnableCommands();
        // Rows that go with their units change the selection too; only the user's choice counts.
        if (TableSite->hasFocus())
            Q_EMIT SelectionUsed();
    });
    // The total can change while the selection does not, for example when an unselected unit is
    // deleted.
    for (const auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(model, signal, this, &SiteTableWindow::ShowCount);
    // Told once the cell's editor has closed.
    connect(model, &SiteTableModel::Refused, this, [](const QString &message) {
        // The message is captured by value because the signal's reference may be gone when the
        // timer fires. A box opened directly would run its own event loop inside the model's
        // setData().
        QTimer::singleShot(0, [message] { ShowErrorMessage(message); });
    });
    // No signal has come yet, so the label and the commands get their first state here.
    ShowCount();
    EnableCommands();
    // Every column at once where the screen is wide enough; the table scrolls on a narrower one.
    const QRect screen = parent ? parent->screen()->availableGeometry() : QRect(0, 0, 1280, 800);
    // On a free area of 1280 by 800 the window is at most 1240 wide and 560 high; on one 600 high
    // it gets 520.
    resize(qMin(tableWidth + 80, screen.width() - 40), qMin(560, screen.height() - 80));
}

SiteTableWindow::~SiteTableWindow() = default;

bool SiteTableWindow::eventFilter(QObject *watched, QEvent *event)
{
    // The event is only watched: the base class's answer is returned, so the table still handles
    // its focus as usual.
    if (watched == TableSite && event->type() == QEvent::FocusIn)
        Q_EMIT SelectionUsed();
    return QWidget::eventFilter(watched, event);
}

QList<int> SiteTableWindow::SelectedSlots() const
{
    QList<int> slots;
    // Selected rows come in no promised order, and the table may be sorted by any column. Sorting
    // the slots brings back the list's order: rows of slots 7, 2 and 4 give 2, 4, 7.
    for (const QModelIndex &row : TableSite->selectionModel()->selectedRows())
        slots << row.data(SiteTableModel::SlotRole).toInt();
    std::sort(slots.begin(), slots.end());
    return slots;
}

int SiteTableWindow::CurrentSlot() const
{
    const QModelIndex current = TableSite->currentIndex();
    return current.isValid() ? current.data(SiteTableModel::SlotRole).toInt() : -1;
}

void SiteTableWindow::SelectSlots(const QList<int> &slots)
{
    QItemSelection selection;
    QModelIndex first;
    for (const int slot : slots) {
        // A slot without a unit has no row and is skipped.
        const int row = model->RowOfSlot(slot);
        if (row < 0)
            continue;
        // Each row is mapped and selected as a range of its own, because neighbours in the model
        // may lie far apart once the view is sorted.
        const QModelIndex left = sorted->mapFromSource(model->index(row, 0));
        const QModelIndex right =
            sorted->mapFromSource(model->index(row, SiteTableModel::ColumnCount - 1));
        selection.select(left, right);
        if (!first.isValid())
            first = left;
    }
    QItemSelectionModel *selected = TableSite->selectionModel();
    // One call replaces the whole selection, so its handlers run once and not for every row. An
    // empty list, or one without any used slot, clears the selection.
    selected->select(selection, QItemSelectionModel::ClearAndSelect);
    // NoUpdate moves the cursor alone; the default way of making a cell current would replace the
    // selection just made.
    if (first.isValid())
        selected->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
}

void SiteTableWindow::SetLocked(bool lock)
{
    locked = lock;
    // A cell still being typed into when the job starts is refused when it is left.
    model->SetReadOnly(lock);
    // Reads the lock, so it must come after the field is set.
    EnableCommands();
}

void SiteTableWindow::ShowCount()
{
    // Counts rows, not cells; the total beside it comes from the model.
    const int selected = int(TableSite->selectionModel()->selectedRows().size());
    LabelTableCount->setText(
        QStringLiteral("Riadiace jednotky: %1, vybrané: %2").arg(model->rowCount()).arg(selected));
}

void SiteTableWindow::ShowResult(const QString &text)
{
    // Line breaks become spaces, so the text flows as one paragraph that the label wraps itself.
    // An empty text hides the label again.
    LabelTableResult->setText(QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')));
    LabelTableResult->setVisible(!text.isEmpty());
}

void SiteTableWindow::EnableCommands()
{
    // The button and the menu entry get the same state, so neither offers the command while the
    // other is off. Both a selection change and a change of the lock must lead here.
    const bool any = TableSite->selectionModel()->hasSelection();
    ButtonSetForSelected->setEnabled(!locked && any);
    ContextSetForSelected->setEnabled(!locked && any);
}

void SiteTableWindow::OnContextMenu(const QPoint &at)
{
    // The point is in the viewport's coordinates, which is what indexAt() expects; for the same
    // reason the viewport, not the table, maps it to the screen below.
    const QModelIndex under = TableSite->indexAt(at);
    ContextShowInEditor->setEnabled(under.isValid());
    // The menu lives only for this call. Its actions belong to the window and are merely shown in
    // it, so they outlast it and keep their connections.
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("SiteTableMenu"));
    menu.addAction(ContextSetForSelected);
    menu.addAction(ContextShowInEditor);
    menu.exec(TableSite->viewport()->mapToGlobal(at));
}
