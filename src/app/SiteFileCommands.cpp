#include "SiteFileCommands.h"

#include "CsvTable.h"
#include "CtrlDataFrame.h"
#include "EntryEdit.h"
#include "ErrorDlg.h"
#include "FileDialogs.h"
#include "MessageBox.h"
#include "PrintDialog.h"
#include "ReportDrawing.h"
#include "SiteFieldTable.h"
#include "SiteModel.h"
#include "UnitFields.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QMenu>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QSettings>
#include <QTimer>

#include <utility>

SiteFileCommands::SiteFileCommands(SiteModel &site, TCtrlDataFrame *editor, QWidget *window,
                                   QAction *open, QMenu *recent)
    : QObject(window), site(site), editor(editor), window(window), open(open), recent(recent),
      reportPages(std::make_unique<std::array<QStringList, 64>>())
{
    // A file from outside waits for the end of what held the site, ran a job or showed a dialog.
    connect(&site, &SiteModel::Released, this, &SiteFileCommands::ResumeLater);
    connect(open, &QAction::enabledChanged, this, [this](bool enabled) {
        if (enabled)
            ResumeLater();
    });
    window->installEventFilter(this);
    FillRecentMenu();
}

SiteFileCommands::~SiteFileCommands() = default;

void SiteFileCommands::SetEnabled(bool enabled)
{
    recent->setEnabled(enabled && !recent->isEmpty());
}

bool SiteFileCommands::KeepUnsavedChanges(const QString &opening)
{
    if (!EntryEdit::CommitFocusedEdit())
        return false;
    if (!site.IsModified())
        return true;
    int answer = TErrorDlg::ResultClosed;
    {
        // The question is about this site: a file handed over meanwhile waits for the answer.
        const SiteModel::Hold hold(site);
        TErrorDlg dialog(window);
        dialog.SetMode(TErrorDlg::ModeYesNo);
        dialog.AddLine(QStringLiteral("Konfigurácia nie je uložená. Uložiť?"));
        // A file handed over by another start may come long after the user chose it.
        if (!opening.isEmpty()) {
            dialog.AddLine(QStringLiteral("Potom sa otvorí súbor „%1“.")
                               .arg(QDir::toNativeSeparators(opening)));
        }
        answer = dialog.ShowModal();
    }
    if (answer == TErrorDlg::ResultClosed)
        return false; // no answer is no "Nie": nothing is lost
    if (answer != TErrorDlg::ResultOk)
        return true; // "Nie": the changes are given up
    return Save();
}

bool SiteFileCommands::ReadFile(const QString &path)
{
    const ReadConfigurationResult result = editor->ReadConfiguration(path);
    if (!result.ok) {
        ShowErrorMessage(result.error);
        return false;
    }
    Q_EMIT Opened();
    RememberFile(path);
    return true;
}

bool SiteFileCommands::OpenFile(const QString &path)
{
    // A file from outside the menu comes while a job may use the current unit, or while a
    // dialog works on the site (its own modal loop still serves a second start).
    if (!open->isEnabled()) {
        ShowErrorMessage(QStringLiteral("Súbor možno otvoriť až po skončení práce s jednotkou."));
        return false;
    }
    if (site.IsHeld()) {
        waitingFile = path;
        return false;
    }
    if (!KeepUnsavedChanges(path))
        return false;
    return ReadFile(path);
}

bool SiteFileCommands::IsFree() const
{
    return open->isEnabled() && !site.IsHeld() && !QApplication::activeModalWidget();
}

bool SiteFileCommands::CanOpenNow() const
{
    return IsFree() && waitingFile.isEmpty();
}

bool SiteFileCommands::eventFilter(QObject *watched, QEvent *event)
{
    // The window's last modal dialog has closed.
    if (watched == window && event->type() == QEvent::WindowUnblocked)
        ResumeLater();
    return QObject::eventFilter(watched, event);
}

void SiteFileCommands::ResumeLater()
{
    // Later, not at once: a hold ends inside a dialog's or a job's last step.
    QTimer::singleShot(0, this, &SiteFileCommands::Resume);
}

void SiteFileCommands::Resume()
{
    if (!IsFree())
        return;
    if (!waitingFile.isEmpty())
        OpenFile(std::exchange(waitingFile, QString()));
    Q_EMIT MayOpenNow();
}

void SiteFileCommands::Open()
{
    if (!KeepUnsavedChanges())
        return;
    const QString path = AskOpenFileName(window, QString::fromUtf8(FileFilter), LastFolder());
    if (path.isEmpty())
        return;
    RememberFolder(path);
    ReadFile(path);
}

void SiteFileCommands::RememberFile(const QString &path)
{
    recentFiles.Add(path);
    FillRecentMenu();
}

void SiteFileCommands::FillRecentMenu()
{
    // Later, not at once: the list is rebuilt while one of its items is being triggered.
    for (QAction *item : recent->actions()) {
        recent->removeAction(item);
        item->deleteLater();
    }
    for (const QString &path : recentFiles.Files()) {
        QAction *item = recent->addAction(QDir::toNativeSeparators(path), this,
                                          [this, path] { OnRecentFileClick(path); });
        item->setData(path);
    }
    recent->setEnabled(!recent->isEmpty() && open->isEnabled());
}

void SiteFileCommands::OnRecentFileClick(const QString &path)
{
    // Only a file that is gone leaves the list; anything else at its name is refused by the
    // reading, with its reason.
    if (!QFileInfo::exists(path)) {
        recentFiles.Remove(path);
        FillRecentMenu();
        ShowErrorMessage(QStringLiteral("Súbor „%1“ už neexistuje. Zo zoznamu naposledy "
                                        "otvorených bol odstránený.")
                             .arg(QDir::toNativeSeparators(path)));
        return;
    }
    OpenFile(path);
}

QString SiteFileCommands::LastFolder() const
{
    return QSettings().value(QStringLiteral("LastFolder")).toString();
}

void SiteFileCommands::RememberFolder(const QString &path)
{
    QSettings().setValue(QStringLiteral("LastFolder"), QFileInfo(path).absolutePath());
}

bool SiteFileCommands::SaveConfiguration(const QString &path)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const FileResult result = editor->WriteConfiguration(path);
    QApplication::restoreOverrideCursor();
    if (!result.ok)
        ShowErrorMessage(result.error);
    return result.ok;
}

bool SiteFileCommands::Save()
{
    if (!EntryEdit::CommitFocusedEdit())
        return false;
    if (site.FileName().isEmpty())
        return SaveAs();
    return SaveConfiguration(site.FileName());
}

bool SiteFileCommands::SaveAs()
{
    if (!EntryEdit::CommitFocusedEdit())
        return false;
    QString path = AskSaveFileName(window, QString::fromUtf8(FileFilter), LastFolder());
    if (path.isEmpty())
        return false;
    RememberFolder(path);
    if (!path.endsWith(QStringLiteral(".ccf"))) {
        path += QStringLiteral(".ccf");
        // The dialog asked about the name it was given, not about this one.
        if (QFileInfo::exists(path)) {
            TErrorDlg question(window);
            question.SetMode(TErrorDlg::ModeYesNo);
            question.AddLine(QStringLiteral("Súbor „%1“ už existuje. Nahradiť ho?")
                                 .arg(QFileInfo(path).fileName()));
            if (question.ShowModal() != TErrorDlg::ResultOk)
                return false;
        }
    }
    if (!SaveConfiguration(path))
        return false;
    RememberFile(path);
    return true;
}

void SiteFileCommands::Print()
{
    if (!EntryEdit::CommitFocusedEdit())
        return;
    QPrinter printer(QPrinter::HighResolution);
    if (!AskPrinter(printer, window))
        return;
    printer.setDocName(ReportTitle.toString());
    const int units = BuildReportPages();
    QPainter painter;
    if (!painter.begin(&printer)) {
        ShowErrorMessage(QStringLiteral("Tlač sa nepodarilo začať."));
        return;
    }
    DrawReport(painter, printer, std::span<const QStringList>(reportPages->data(), units));
    painter.end();
}

int SiteFileCommands::BuildReportPages()
{
    return editor->BuildReport(*reportPages);
}

void SiteFileCommands::PrintPreview()
{
    if (!EntryEdit::CommitFocusedEdit())
        return;
    const int units = BuildReportPages();
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(ReportTitle.toString());
    QPrintPreviewDialog preview(&printer, window);
    preview.setObjectName(QStringLiteral("PrintPreviewDialog"));
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, [this, units](QPrinter *target) {
        QPainter painter(target);
        DrawReport(painter, *target, std::span<const QStringList>(reportPages->data(), units));
    });
    preview.exec();
}

void SiteFileCommands::ExportTable()
{
    if (!EntryEdit::CommitFocusedEdit())
        return;
    QString path = AskSaveFileName(window, QString::fromUtf8(TableFilter), LastFolder());
    if (path.isEmpty())
        return;
    RememberFolder(path);
    if (!path.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive))
        path += QStringLiteral(".csv");
    const FileResult result = SiteFieldTable(site.Store()).Save(path);
    if (!result.ok)
        ShowErrorMessage(result.error);
}

void SiteFileCommands::ImportTable()
{
    if (!EntryEdit::CommitFocusedEdit() || site.IsHeld())
        return;
    const QString path = AskOpenFileName(window, QString::fromUtf8(TableFilter), LastFolder());
    if (path.isEmpty())
        return;
    RememberFolder(path);
    FileResult loaded;
    const CsvTable table = CsvTable::Load(path, &loaded);
    if (!loaded.ok) {
        ShowErrorMessage(loaded.error);
        return;
    }
    const QString unchanged = QStringLiteral("Zoznam sa nezmenil.");
    const SiteTableAssignments cells = AssignmentsOfTable(table);
    if (!cells.error.isEmpty()) {
        ShowErrorMessage(QDir::toNativeSeparators(path) + QStringLiteral(", ") + cells.error +
                         u'\n' + unchanged);
        return;
    }
    for (qsizetype i = 0; i < cells.assignments.size(); ++i) {
        if (!site.HoldsUnit(cells.assignments[i].slot)) {
            ShowErrorMessage(QStringLiteral("%1, riadok %2: pozícia %3 nemá v zozname riadiacu "
                                            "jednotku.")
                                 .arg(QDir::toNativeSeparators(path))
                                 .arg(cells.lines[i])
                                 .arg(cells.assignments[i].slot) +
                             u'\n' + unchanged);
            return;
        }
    }
    const FieldAssignmentResult result = site.SetFields(cells.assignments);
    if (const std::optional<FieldRefusal> &refusal = result.refusal) {
        ShowErrorMessage(QStringLiteral("%1, %2 (pozícia %3): %4.")
                             .arg(QDir::toNativeSeparators(path), cells.Where(refusal->assignment))
                             .arg(refusal->slot)
                             .arg(refusal->reason) +
                         u'\n' + unchanged);
        return;
    }
    ShowInfoMessage(result.changes.isEmpty()
                        ? QStringLiteral("Tabuľka neobsahuje žiadnu zmenu.")
                        : QStringLiteral("Z tabuľky sa zmenilo polí: %1, v riadiacich "
                                         "jednotkách: %2.")
                              .arg(result.changes.size())
                              .arg(result.slots.size()));
}

void SiteFileCommands::ExportPdf()
{
    if (!EntryEdit::CommitFocusedEdit())
        return;
    QString path = AskSaveFileName(window, QStringLiteral("Dokument PDF (*.pdf)"), LastFolder());
    if (path.isEmpty())
        return;
    RememberFolder(path);
    if (!path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        path += QStringLiteral(".pdf");
    const int units = BuildReportPages();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const FileResult result =
        RenderReportPdf(std::span<const QStringList>(reportPages->data(), units), path);
    QApplication::restoreOverrideCursor();
    if (!result.ok)
        ShowErrorMessage(result.error);
}
