#include "BatchWindow.h"

#include "UiFont.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

enum Column
{
    UnitColumn,
    AddressColumn,
    StateColumn,
    ReasonColumn
};

} // namespace

TBatchWindow::TBatchWindow(QWidget *parent)
    : QDialog(parent), LabelBatchTitle(new QLabel(this)), ListBatchUnits(new QTreeWidget(this)),
      LabelBatchSummary(new QLabel(this)),
      ButtonStop(new QPushButton(QStringLiteral("Zastaviť"), this)),
      ButtonClose(new QPushButton(QStringLiteral("Zavrieť"), this))
{
    setObjectName(QStringLiteral("BatchWindow"));
    setWindowTitle(QStringLiteral("Priebeh"));
    setFont(UiFont());
    resize(880, 420);

    LabelBatchTitle->setObjectName(QStringLiteral("LabelBatchTitle"));
    QFont bold = LabelBatchTitle->font();
    bold.setBold(true);
    LabelBatchTitle->setFont(bold);
    ListBatchUnits->setObjectName(QStringLiteral("ListBatchUnits"));
    ListBatchUnits->setRootIsDecorated(false);
    ListBatchUnits->setUniformRowHeights(true);
    ListBatchUnits->setSelectionMode(QAbstractItemView::NoSelection);
    ListBatchUnits->setHeaderLabels({QStringLiteral("Riadiaca jednotka"), QStringLiteral("Adresa"),
                                     QStringLiteral("Stav"), QStringLiteral("Dôvod")});
    ListBatchUnits->setColumnWidth(UnitColumn, 170);
    ListBatchUnits->setColumnWidth(AddressColumn, 130);
    ListBatchUnits->setColumnWidth(StateColumn, 230);
    ListBatchUnits->setWordWrap(false);
    LabelBatchSummary->setObjectName(QStringLiteral("LabelBatchSummary"));
    ButtonStop->setObjectName(QStringLiteral("ButtonStop"));
    ButtonClose->setObjectName(QStringLiteral("ButtonClose"));

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(LabelBatchSummary, 1);
    buttons->addWidget(ButtonStop);
    buttons->addWidget(ButtonClose);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(LabelBatchTitle);
    layout->addWidget(ListBatchUnits, 1);
    layout->addLayout(buttons);

    connect(ButtonStop, &QPushButton::clicked, this, [this] {
        ButtonStop->setEnabled(false);
        LabelBatchSummary->setText(QStringLiteral("Zastavuje sa…"));
        Q_EMIT StopRequested();
    });
    connect(ButtonClose, &QPushButton::clicked, this, &QDialog::accept);
}

void TBatchWindow::Begin(const QString &title, const QList<BatchUnitStatus> &units,
                         const QList<QString> &names)
{
    running = true;
    unitNames = names;
    LabelBatchTitle->setText(title);
    ListBatchUnits->clear();
    for (qsizetype i = 0; i < units.size(); ++i) {
        auto *line = new QTreeWidgetItem(ListBatchUnits);
        const BatchUnit &unit = units.at(i).unit;
        line->setText(AddressColumn, QStringLiteral("%1:%2").arg(unit.host).arg(unit.port));
    }
    ButtonStop->setEnabled(true);
    ButtonStop->show();
    ButtonClose->hide();
    Show(units);
}

QString TBatchWindow::StateText(const BatchUnitStatus &unit)
{
    switch (unit.state) {
    case BatchUnitState::Waiting:
        return QStringLiteral("Čaká");
    case BatchUnitState::Running:
        if (unit.section.isEmpty())
            return QStringLiteral("Pripája sa");
        return QStringLiteral("%1 %2 / %3").arg(unit.section).arg(unit.item).arg(unit.itemTotal);
    case BatchUnitState::Done:
        return unit.WriteNotVerified() ? QStringLiteral("Neoverené") : QStringLiteral("Hotovo");
    case BatchUnitState::Failed:
        return QStringLiteral("Chyba");
    case BatchUnitState::Stopped:
        return QStringLiteral("Zastavené");
    case BatchUnitState::NotStarted:
        return QStringLiteral("Nespustené");
    }
    return {};
}

void TBatchWindow::Show(const QList<BatchUnitStatus> &units)
{
    int done = 0;
    int failed = 0;
    int stopped = 0;
    int notStarted = 0;
    int notVerified = 0;
    for (qsizetype i = 0; i < units.size() && i < ListBatchUnits->topLevelItemCount(); ++i) {
        const BatchUnitStatus &unit = units.at(i);
        QTreeWidgetItem *line = ListBatchUnits->topLevelItem(int(i));
        line->setText(StateColumn, StateText(unit));
        const QString name = i < unitNames.size() ? unitNames.at(i) : QString();
        line->setText(UnitColumn, name);
        const QString reason = unit.Reason(name).join(u' ');
        line->setText(ReasonColumn, reason);
        line->setToolTip(ReasonColumn, unit.Reason(name).join(u'\n'));
        const bool bad = unit.state == BatchUnitState::Failed;
        line->setForeground(StateColumn, bad ? QBrush(QColor(0xc0, 0x10, 0x10)) : QBrush());
        const bool unverified = unit.WriteNotVerified();
        done += unit.state == BatchUnitState::Done && !unverified ? 1 : 0;
        notVerified += unverified ? 1 : 0;
        failed += bad ? 1 : 0;
        stopped += unit.state == BatchUnitState::Stopped ? 1 : 0;
        notStarted += unit.state == BatchUnitState::NotStarted ? 1 : 0;
    }
    // Stopped, never started and unverified units are no failures; they are counted apart.
    QString apart;
    if (notVerified > 0)
        apart += QStringLiteral(", neoverené: %1").arg(notVerified);
    if (stopped > 0)
        apart += QStringLiteral(", zastavené: %1").arg(stopped);
    if (notStarted > 0)
        apart += QStringLiteral(", nespustené: %1").arg(notStarted);
    if (running && ButtonStop->isEnabled()) {
        LabelBatchSummary->setText(
            QStringLiteral("Hotovo %1 z %2, chyby: %3").arg(done).arg(units.size()).arg(failed) +
            apart);
    } else if (!running) {
        LabelBatchSummary->setText(QStringLiteral("Dokončené: %1 z %2, chyby: %3")
                                       .arg(done)
                                       .arg(units.size())
                                       .arg(failed) +
                                   apart);
    }
}

void TBatchWindow::End(const QList<BatchUnitStatus> &units, const QList<QString> &names)
{
    running = false;
    unitNames = names;
    Show(units);
    ButtonStop->hide();
    ButtonClose->show();
    ButtonClose->setDefault(true);
    ButtonClose->setFocus();
}

void TBatchWindow::reject()
{
    // Escape and the title bar's close do not leave a running job without its window.
    if (running)
        return;
    QDialog::reject();
}
