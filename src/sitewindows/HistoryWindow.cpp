#include "HistoryWindow.h"

#include "DialogFlags.h"
#include "ErrorDlg.h"
#include "JobOutcomeText.h"
#include "MessageBox.h"
#include "ShownValue.h"
#include "SiteHistory.h"
#include "SnapshotRestore.h"
#include "UiFont.h"
#include "UnitFields.h"

#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

THistoryWindow::THistoryWindow(SiteModel &site, SiteHistory &history, QWidget *parent)
    : QDialog(parent), site(site), history(history), hold(site),
      unit(site.IdOf(site.Store().CurrentIndex()))
{
    const ControllerRecord &record = site.Record(site.Store().CurrentIndex());
    host = record.ip_address.Text();
    port = record.ip_port;
    identity = UnitIdentityText(record);
    unitLabel = UnitLabel(record.location.Text(), host, port);
    setObjectName(QStringLiteral("HistoryWindow"));
    setWindowFlags(DialogWindowFlags);
    setWindowTitle(QStringLiteral("História jednotky"));
    setFont(UiFont());
    resize(760, 560);

    auto *intro = new QLabel(QStringLiteral("Verzie riadiacej jednotky %1:").arg(unitLabel), this);
    intro->setObjectName(QStringLiteral("LabelHistoryUnit"));
    intro->setWordWrap(true);
    versionList = new QTreeWidget(this);
    versionList->setObjectName(QStringLiteral("ListVersions"));
    versionList->setRootIsDecorated(false);
    versionList->setUniformRowHeights(true);
    versionList->setHeaderLabels({QStringLiteral("Čas"), QStringLiteral("Druh"),
                                  QStringLiteral("Časti"), QStringLiteral("Zmenené polia"),
                                  QStringLiteral("Lokalita"), QStringLiteral("Súbor lokality")});
    versionList->setColumnWidth(0, 140);
    versionList->setColumnWidth(1, 100);
    versionList->setColumnWidth(2, 220);
    versionList->setColumnWidth(3, 90);
    versionList->setColumnWidth(4, 90);
    differenceLabel = new QLabel(this);
    differenceLabel->setObjectName(QStringLiteral("LabelVersionDifferences"));
    differenceLabel->setWordWrap(true);
    differenceList = new QTreeWidget(this);
    differenceList->setObjectName(QStringLiteral("ListVersionDifferences"));
    differenceList->setRootIsDecorated(false);
    differenceList->setUniformRowHeights(true);
    differenceList->setSelectionMode(QAbstractItemView::NoSelection);
    differenceList->setHeaderLabels(
        {QStringLiteral("Položka"), QStringLiteral("V zozname"), QStringLiteral("Vo verzii")});
    differenceList->setColumnWidth(0, 340);
    differenceList->setColumnWidth(1, 180);

    restore = new QPushButton(QStringLiteral("Obnoviť do zoznamu"), this);
    restore->setObjectName(QStringLiteral("ButtonRestoreVersion"));
    restore->setAutoDefault(false);
    restore->setEnabled(false);
    auto *close = new QPushButton(QStringLiteral("Zavrieť"), this);
    close->setObjectName(QStringLiteral("ButtonClose"));
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(restore, &QPushButton::clicked, this, &THistoryWindow::RestoreVersion);
    connect(versionList, &QTreeWidget::currentItemChanged, this, &THistoryWindow::ShowVersion);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(restore);
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addWidget(versionList, 1);
    layout->addWidget(differenceLabel);
    layout->addWidget(differenceList, 1);
    layout->addLayout(buttons);
}

THistoryWindow::~THistoryWindow() = default;

void THistoryWindow::Run()
{
    QString error;
    versions = history.History().Versions(host, port, &error);
    // Many sites use the same addresses: this unit's versions come first, those of units of
    // other sites at the same address after them, marked.
    std::stable_partition(versions.begin(), versions.end(),
                          [this](const HistoryVersion &version) { return version.IsOf(identity); });
    if (!error.isEmpty())
        ShowErrorMessage(error);
    if (versions.isEmpty()) {
        if (error.isEmpty()) {
            ShowInfoMessage(
                QStringLiteral("História riadiacej jednotky %1 je prázdna: jednotka sa ešte "
                               "nečítala ani nezapisovala.")
                    .arg(unitLabel));
        }
        return;
    }
    for (const HistoryVersion &version : versions) {
        auto *line = new QTreeWidgetItem(versionList);
        line->setText(0, QLocale().toString(version.taken.toLocalTime(), QLocale::ShortFormat));
        line->setText(1, SnapshotKindText(version.kind));
        line->setText(2, SectionTitles(version.sections));
        line->setText(3, QString::number(version.changed));
        line->setText(4, version.IsOf(identity)       ? QStringLiteral("táto")
                         : version.identity.isEmpty() ? QStringLiteral("neznáma")
                                                      : QStringLiteral("iná"));
        line->setText(5, QDir::toNativeSeparators(version.siteFile));
        line->setToolTip(5, line->text(5));
        if (!version.IsOf(identity)) {
            const QString why =
                version.identity.isEmpty()
                    ? QStringLiteral("Verzia zaznamenaná skôr, než jednotky mali identitu v "
                                     "súbore lokality: nemusí byť z tejto jednotky.")
                    : QStringLiteral("Verzia jednotky inej lokality s rovnakou adresou.");
            for (int column = 0; column < versionList->columnCount(); ++column) {
                line->setForeground(column, palette().brush(QPalette::Disabled, QPalette::Text));
                line->setToolTip(column, why);
            }
        }
    }
    versionList->setCurrentItem(versionList->topLevelItem(0));
    exec();
}

const HistoryVersion *THistoryWindow::SelectedVersion() const
{
    const int row = versionList->indexOfTopLevelItem(versionList->currentItem());
    return row >= 0 && row < versions.size() ? &versions[row] : nullptr;
}

void THistoryWindow::ShowVersion()
{
    differenceList->clear();
    const HistoryVersion *version = SelectedVersion();
    restore->setEnabled(version != nullptr && site.SlotOf(unit) >= 0);
    if (!version)
        return;
    QString error;
    const std::optional<UnitSnapshot> snapshot = history.History().Version(version->id, &error);
    const int slot = site.SlotOf(unit);
    if (!snapshot || slot < 0) {
        differenceLabel->setText(error);
        restore->setEnabled(false);
        return;
    }
    const UnitSnapshot listed =
        TakeSnapshot(site.Record(slot), snapshot->sections, snapshot->kind, host, port, QString());
    const QList<SnapshotDifference> differences = CompareSnapshots(listed, *snapshot);
    differenceLabel->setText(
        differences.isEmpty() ? QStringLiteral("Verzia obsahuje to isté ako záznam v zozname.")
                              : QStringLiteral("Verzia sa od záznamu v zozname líši v %1 poliach:")
                                    .arg(differences.size()));
    for (const SnapshotDifference &difference : differences) {
        const UnitField *field = FindUnitField(difference.field);
        auto *line = new QTreeWidgetItem(differenceList);
        // The page's caption names the row; the file's name for the field is in its tooltip.
        line->setText(0, field && !field->caption.isEmpty() ? field->caption : difference.field);
        line->setToolTip(0, difference.field);
        line->setText(1, ShownValue(difference.field, difference.first));
        line->setText(2, ShownValue(difference.field, difference.second));
    }
}

void THistoryWindow::RestoreVersion()
{
    const HistoryVersion *version = SelectedVersion();
    const int slot = site.SlotOf(unit);
    if (!version || slot < 0)
        return;
    QString error;
    const std::optional<UnitSnapshot> snapshot = history.History().Version(version->id, &error);
    if (!snapshot) {
        ShowErrorMessage(error);
        return;
    }
    if (!version->IsOf(identity)) {
        TErrorDlg question(this);
        question.SetMode(TErrorDlg::ModeYesNo);
        question.AddLine(
            version->identity.isEmpty()
                ? QStringLiteral("Verzia bola zaznamenaná skôr, než jednotky mali identitu v "
                                 "súbore lokality, a nemusí byť z tejto jednotky (súbor %1).")
                      .arg(QDir::toNativeSeparators(version->siteFile))
                : QStringLiteral("Verzia je z jednotky inej lokality s rovnakou adresou "
                                 "(súbor %1).")
                      .arg(QDir::toNativeSeparators(version->siteFile)));
        question.AddLine(QStringLiteral("Obnoviť ju do jednotky %1?").arg(unitLabel));
        if (question.ShowModal() != TErrorDlg::ResultOk || site.SlotOf(unit) != slot)
            return;
    }
    const QString refusal = RestoreSnapshot(site.Store(), slot, *snapshot);
    if (!refusal.isEmpty()) {
        ShowErrorMessage(QStringLiteral("Verziu nemožno obnoviť: %1.").arg(refusal));
        return;
    }
    // The record now holds what the unit held then: each section is to be written again.
    QList<SiteModel::SlotSection> edited;
    for (int section = 0; section < EditorSectionCount; ++section) {
        if ((snapshot->sections & SectionBit(EditorSection(section))) != 0)
            edited << SiteModel::SlotSection{slot, EditorSection(section)};
    }
    site.FieldsEdited(edited);
    ShowVersion();
}
