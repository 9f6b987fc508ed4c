/*
 * Shows how a job over several units is getting on and lets the user ask for it to stop. Begin()
 * makes a line for each unit, Show() refills the lines from a status list matched by position, and
 * End() draws the last state and offers the close button. The running flag and the enabled state
 * of the stop button together tell the phase: working, stopping or ended. Stopping is only asked
 * for by a signal; the window stays until End() is called.
 */
#include "BatchWindow.h"

#include "DialogFlags.h"
#include "LinkJob.h"
#include "UiFont.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The values are the tree's column numbers, counted from 0, so their order must match the header
// labels set in the constructor.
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
      ProgressBatch(new QProgressBar(this)), LabelBatchSummary(new QLabel(this)),
      ButtonStop(new QPushButton(QStringLiteral("Zastaviť"), this)),
      ButtonClose(new QPushButton(QStringLiteral("Zavrieť"), this))
{
    setObjectName(QStringLiteral("BatchWindow"));
    setWindowFlags(DialogWindowFlags);
    setWindowTitle(QStringLiteral("Priebeh"));
    setFont(UiFont());
    resize(880, 420);

    LabelBatchTitle->setObjectName(QStringLiteral("LabelBatchTitle"));
    QFont bold = LabelBatchTitle->font();
    bold.setBold(true);
    LabelBatchTitle->setFont(bold);
    ListBatchUnits->setObjectName(QStringLiteral("ListBatchUnits"));
    ListBatchUnits->setRootIsDecorated(false);
    // Lets the tree measure one line and use that height for all, which keeps frequent updates
    // cheap.
    ListBatchUnits->setUniformRowHeights(true);
    // The list is for reading only; no command here works on a chosen line.
    ListBatchUnits->setSelectionMode(QAbstractItemView::NoSelection);
    ListBatchUnits->setHeaderLabels({QStringLiteral("Riadiaca jednotka"), QStringLiteral("Adresa"),
                                     QStringLiteral("Stav"), QStringLiteral("Dôvod")});
    ListBatchUnits->setColumnWidth(UnitColumn, 170);
    ListBatchUnits->setColumnWidth(AddressColumn, 130);
    ListBatchUnits->setColumnWidth(StateColumn, 230);
    ListBatchUnits->setWordWrap(false);
    ProgressBatch->setObjectName(QStringLiteral("ProgressBatch"));
    ProgressBatch->setAccessibleName(QStringLiteral("Priebeh úlohy"));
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
    layout->addWidget(ProgressBatch);
    layout->addLayout(buttons);

    connect(ButtonStop, &QPushButton::clicked, this, [this] {
        // The disabled button is also the sign that stopping is under way: Show() then leaves the
        // summary alone, and reject() does not ask again. It is set before the signal, so a
        // receiver that calls back at once finds the window in the right state.
        ButtonStop->setEnabled(false);
        LabelBatchSummary->setText(QStringLiteral("Zastavuje sa…"));
        Q_EMIT StopRequested();
    });
    connect(ButtonClose, &QPushButton::clicked, this, &QDialog::accept);
}

void TBatchWindow::Begin(const QString &title, const QList<BatchUnitStatus> &units,
                         const QList<QString> &names)
{
    // Set before Show() is called below and before the user can close the window, as reject() goes
    // by it.
    running = true;
    unitNames = names;
    LabelBatchTitle->setText(title);
    // Deletes the lines of an earlier job, so the same window can be used again.
    ListBatchUnits->clear();
    for (qsizetype i = 0; i < units.size(); ++i) {
        // Constructed with the tree as its parent, the line appends itself and is owned by the
        // tree. Lines therefore stand in the order of the units, which Show() relies on.
        auto *line = new QTreeWidgetItem(ListBatchUnits);
        const BatchUnit &unit = units.at(i).unit;
        line->setText(AddressColumn, QStringLiteral("%1:%2").arg(unit.host).arg(unit.port));
    }
    ListBatchUnits->scrollToTop();
    // A job stopped earlier left the button disabled; it must be enabled before Show(), or the
    // first summary would not be written.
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
    case BatchUnitState::Running: {
        // Verifying is tested first, so it is shown whatever the connection flag says.
        if (unit.verifying)
            return QStringLiteral("Overuje sa");
        if (!unit.connected)
            return QStringLiteral("Pripája sa");
        // The number of outcomes so far is the index of the job now running: with one outcome it
        // is the second job. Past the end value() gives 0 instead of failing.
        const int job = unit.unit.jobs.value(unit.outcomes.size());
        // At least 1, so a unit with no steps does not cause a division by zero.
        const int total = std::max(1, unit.StepsTotal());
        // Whole percent, rounded down and held at 100: 2 of 3 steps give 66, and 25 of 20 would
        // give 100.
        const int percent = std::min(100, unit.stepsDone * 100 / total);
        return (job == JobReadAll ? QStringLiteral("Číta sa %1 %")
                                  : QStringLiteral("Zapisuje sa %1 %"))
            .arg(percent);
    }
    case BatchUnitState::Done:
        // A finished unit whose write was not verified gets its own word, and Show() leaves it out
        // of the finished count in the same way.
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
    int stepsDone = 0;
    int stepsTotal = 0;
    // Bounded by both lists, so a status without a line is passed over.
    for (qsizetype i = 0; i < units.size() && i < ListBatchUnits->topLevelItemCount(); ++i) {
        const BatchUnitStatus &unit = units.at(i);
        QTreeWidgetItem *line = ListBatchUnits->topLevelItem(int(i));
        line->setText(StateColumn, StateText(unit));
        // The list of names may be shorter than that of units; the cell then stays empty.
        const QString name = i < unitNames.size() ? unitNames.at(i) : QString();
        line->setText(UnitColumn, name);
        // The row names the unit: the column says what went wrong, the tooltip says it whole.
        line->setText(ReasonColumn, unit.Cause());
        line->setToolTip(ReasonColumn, unit.Reason(name).join(u'\n'));
        const int total = unit.StepsTotal();
        stepsTotal += total;
        // An ended unit counts in full even if it failed early, otherwise the bar could not reach
        // its end. With two units of 10 steps, one failed at 3 and one running at 4, the bar
        // stands at 14 of 20.
        stepsDone += unit.Ended() ? total : std::min(unit.stepsDone, total);
        const bool bad = unit.state == BatchUnitState::Failed;
        // Lines are reused between calls, so the empty brush is needed to take the red away again.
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
    // A range of 0 to 0 would turn the bar into Qt's endless busy display, hence at least 1.
    ProgressBatch->setRange(0, std::max(1, stepsTotal));
    ProgressBatch->setValue(stepsDone);
    // While "Zastaviť" is at work its own words stay.
    if (!running || ButtonStop->isEnabled()) {
        // Five units with three finished, one unverified and one failed read "Hotovo: 3 z 5,
        // chyby: 1, neoverené: 1".
        LabelBatchSummary->setText(
            QStringLiteral("Hotovo: %1 z %2, chyby: %3").arg(done).arg(units.size()).arg(failed) +
            apart);
    }
}

void TBatchWindow::End(const QList<BatchUnitStatus> &units, const QList<QString> &names)
{
    // Cleared before Show(), so the final counts replace the words about stopping even though the
    // stop button is still disabled.
    running = false;
    // The names given at the end replace those from Begin(), and Show() writes them into the lines
    // again.
    unitNames = names;
    Show(units);
    ButtonStop->hide();
    ButtonClose->show();
    // Enter now closes the window, and the focus leaves the stop button that has just been hidden.
    ButtonClose->setDefault(true);
    ButtonClose->setFocus();
}

void TBatchWindow::reject()
{
    // Escape and the title bar's close stop a running job (stopping loses nothing: units stop
    // where nothing is left half-written) and leave its window until it has ended.
    if (running) {
        // Clicking the button in code takes the same path as the user's click. Once it is
        // disabled, further tries to close ask for nothing more.
        if (ButtonStop->isEnabled())
            ButtonStop->click();
        // Leaving without the base class's reject() keeps the dialog visible, and QDialog then
        // ignores the close event as well.
        return;
    }
    QDialog::reject();
}
