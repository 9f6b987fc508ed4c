#pragma once

#include "RecentFiles.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>

class QAction;
class QMenu;
class QWidget;
class SiteModel;
class TCtrlDataFrame;

// The window's "Súbor" commands: opening and saving the site as a ".ccf" file, the recently
// opened files, printing, the print preview and the PDF export. The file dialogs start in the
// folder used last.
class SiteFileCommands final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SiteFileCommands)

public:
    static constexpr char FileFilter[] = "Lumivar konfigurácia riadiacich jednotiek (*.ccf)";
    static constexpr char TableFilter[] = "Tabuľka CSV (*.csv)";

    // `open` is the menu's "Otvoriť", whose being enabled says whether no job uses the site;
    // `recent` is the menu of the last files.
    SiteFileCommands(SiteModel &site, TCtrlDataFrame *editor, QWidget *window, QAction *open,
                     QMenu *recent);
    ~SiteFileCommands() override;

    // Opens a configuration file as "Otvoriť" does after its dialog, asking about unsaved
    // changes first (the question names the file); true when the file was read. While a dialog
    // works on the site the file waits until it closes; while a job runs it is refused.
    bool OpenFile(const QString &path);
    // Takes the edit in hand and asks about unsaved changes before they would be lost; false
    // when the command must not go on (a refused edit, a cancelled or failed save). `opening`
    // is the file that an answer goes on to open, which the question names.
    bool KeepUnsavedChanges(const QString &opening = QString());
    // Whether a file from outside opens at once, with its questions over no other dialog: no
    // dialog is open or holds the site, no job runs and no other file waits.
    bool CanOpenNow() const;

    void Open();
    // True when the configuration was saved.
    bool Save();
    bool SaveAs();
    void Print();
    void PrintPreview();
    void ExportPdf();
    // Every unit's fields as a table for a spreadsheet (CSV), and such a table read back: its
    // values are checked as the pages check them and set all or none, the changed sections
    // marked to be written.
    void ExportTable();
    void ImportTable();

    // The recent files' menu follows whether the file commands may run.
    void SetEnabled(bool enabled);

Q_SIGNALS:
    // A file was opened; the window shows its first unit.
    void Opened();
    // What kept a file from outside from opening at once may have ended (CanOpenNow tells).
    void MayOpenNow();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // No dialog is open or holds the site, and no job runs.
    bool IsFree() const;
    void ResumeLater();
    void Resume();
    bool SaveConfiguration(const QString &path);
    bool ReadFile(const QString &path);
    void RememberFile(const QString &path);
    void FillRecentMenu();
    void OnRecentFileClick(const QString &path);
    QString LastFolder() const;
    void RememberFolder(const QString &path);
    int BuildReportPages();

    SiteModel &site;
    TCtrlDataFrame *editor;
    QWidget *window;
    QAction *open;
    QMenu *recent;
    RecentFiles recentFiles;
    std::unique_ptr<std::array<QStringList, 64>> reportPages;
    // A file that came while a dialog held the site.
    QString waitingFile;
};
