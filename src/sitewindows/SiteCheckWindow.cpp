#include "SiteCheckWindow.h"

#include "DialogFlags.h"
#include "SiteCheck.h"
#include "SiteModel.h"
#include "UiFont.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

enum Column
{
    SeverityColumn,
    UnitColumn,
    PageColumn,
    MessageColumn
};

constexpr int SlotRole = Qt::UserRole;
constexpr int FieldRole = Qt::UserRole + 1;

QString Capitalised(const QString &text)
{
    return text.isEmpty() ? text : text.front().toUpper() + text.mid(1);
}

} // namespace

TSiteCheckWindow::TSiteCheckWindow(const SiteModel &site, QWidget *parent)
    : QDialog(parent), site(site), LabelSiteCheckSummary(new QLabel(this)),
      ListSiteCheck(new QTreeWidget(this)),
      ButtonClose(new QPushButton(QStringLiteral("Zavrieť"), this))
{
    setObjectName(QStringLiteral("SiteCheckWindow"));
    setWindowFlags(DialogWindowFlags);
    setWindowTitle(QStringLiteral("Kontrola lokality"));
    setFont(UiFont());
    resize(960, 420);

    LabelSiteCheckSummary->setObjectName(QStringLiteral("LabelSiteCheckSummary"));
    ListSiteCheck->setObjectName(QStringLiteral("ListSiteCheck"));
    ListSiteCheck->setRootIsDecorated(false);
    ListSiteCheck->setUniformRowHeights(true);
    ListSiteCheck->setWordWrap(false);
    ListSiteCheck->setHeaderLabels({QStringLiteral("Závažnosť"),
                                    QStringLiteral("Riadiaca jednotka"), QStringLiteral("Stránka"),
                                    QStringLiteral("Správa")});
    ListSiteCheck->setColumnWidth(SeverityColumn, 100);
    ListSiteCheck->setColumnWidth(UnitColumn, 170);
    ListSiteCheck->setColumnWidth(PageColumn, 180);
    ButtonClose->setObjectName(QStringLiteral("ButtonClose"));
    // Enter on a line shows its unit; it must not close the window.
    ButtonClose->setAutoDefault(false);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(LabelSiteCheckSummary, 1);
    buttons->addWidget(ButtonClose);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(ListSiteCheck, 1);
    layout->addLayout(buttons);

    connect(ListSiteCheck, &QTreeWidget::itemActivated, this, &TSiteCheckWindow::OnItemActivated);
    connect(ButtonClose, &QPushButton::clicked, this, &QDialog::accept);
    connect(&site, &SiteModel::SiteChanged, this, &TSiteCheckWindow::RefreshLater);
    connect(&site, &SiteModel::SlotChanged, this, &TSiteCheckWindow::RefreshLater);
}

qsizetype TSiteCheckWindow::Refresh()
{
    refreshPending = false;
    const QTreeWidgetItem *current = ListSiteCheck->currentItem();
    const int currentSlot = current ? current->data(0, SlotRole).toInt() : -1;
    const QString currentField = current ? current->data(0, FieldRole).toString() : QString();

    const QList<SiteFinding> findings = CheckSite(site.Store());
    ListSiteCheck->clear();
    int errors = 0;
    for (const SiteFinding &finding : findings) {
        const ControllerRecord &unit = site.Record(finding.slot);
        auto *line = new QTreeWidgetItem(ListSiteCheck);
        line->setText(SeverityColumn, Capitalised(SeverityText(finding.severity)));
        line->setText(UnitColumn,
                      unit.location.IsEmpty() ? unit.ip_address.Text() : unit.location.Text());
        line->setText(PageColumn, FindingPage(finding));
        line->setText(MessageColumn, finding.message);
        line->setToolTip(MessageColumn, finding.message);
        line->setData(0, SlotRole, finding.slot);
        line->setData(0, FieldRole, finding.field);
        if (finding.severity == FindingSeverity::Error) {
            ++errors;
            line->setForeground(SeverityColumn, Qt::red);
        }
        if (finding.slot == currentSlot && finding.field == currentField)
            ListSiteCheck->setCurrentItem(line);
    }
    if (!ListSiteCheck->currentItem() && ListSiteCheck->topLevelItemCount() > 0)
        ListSiteCheck->setCurrentItem(ListSiteCheck->topLevelItem(0));
    LabelSiteCheckSummary->setText(
        QStringLiteral("Chyby: %1, upozornenia: %2.").arg(errors).arg(findings.size() - errors));
    return findings.size();
}

void TSiteCheckWindow::SetJobRunning(bool running)
{
    jobRunning = running;
    if (!running && isVisible())
        RefreshLater();
}

void TSiteCheckWindow::RefreshLater()
{
    // A job's replies change the site item by item: the check runs once they have settled, and
    // never while the job works on the current record.
    if (refreshPending || jobRunning || !isVisible())
        return;
    refreshPending = true;
    QTimer::singleShot(0, this, [this] {
        if (refreshPending && !jobRunning)
            Refresh();
        refreshPending = false;
    });
}

void TSiteCheckWindow::OnItemActivated(QTreeWidgetItem *item)
{
    if (item)
        Q_EMIT FindingChosen(item->data(0, SlotRole).toInt(), item->data(0, FieldRole).toString());
}
