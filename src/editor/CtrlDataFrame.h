#pragma once

#include "ConfigurationFile.h"
#include "EditorSection.h"
#include "JobObserver.h"
#include "Report.h"

#include <QFrame>
#include <QList>
#include <QString>

#include <array>

class AddressPage;
class ControllerListPort;
class EditorPage;
class LoggerPage;
class RTCPage;
class RouterPage;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QWidget;
class TControllersConfig;

// The right half of the window: the current unit's configuration on four pages, the command row
// with "Čítať" and "Zapísať", and the bookkeeping of what was edited but not yet written.
class TCtrlDataFrame final : public QFrame, public JobObserver
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TCtrlDataFrame)

public:
    explicit TCtrlDataFrame(QWidget *parent = nullptr);
    ~TCtrlDataFrame() override;

    void Attach(ControllerListPort *listFrame, TControllersConfig *store);
    void RefreshPage();

    void JobStarted() override;
    void JobFinished(const JobOutcome &outcome) override;

    void EnableCommands();
    void DisableCommands();

    bool IsModified() const { return Modified; }
    void SetModified() { Modified = true; }
    void ClearModified() { Modified = false; }

    // The file commands' part in the editor: load (list lines, Modified, refresh) and save all
    // slots, and the report's lines. None of them may run while a job runs.
    ReadConfigurationResult ReadConfiguration(const QString &path);
    FileResult WriteConfiguration(const QString &path);
    int BuildReport(ReportPages &pages);

    // The unwritten marks belong to a unit: they move with it in the list.
    void SwapUnwritten(int a, int b);
    void DeleteUnwritten(int k);

    bool IsUnwritten(int slot, EditorSection section) const
    {
        return UnwrittenSections[slot][section];
    }
    // A read of the unit in `slot` was applied to the store outside the editor's own job (a
    // site-wide read): the sections that came whole are no longer to be written.
    void ReadOfUnitApplied(int slot, const JobOutcome &outcome);
    // The section of the unit in `slot` was written and found in the unit.
    void SectionWritten(int slot, EditorSection section);
    // A site-wide job locks the pages as a single job does.
    void SetSiteJobRunning(bool running);
    // Writes the section of the current unit as "Zapísať" on its page does (the page is shown
    // first); false when no job started.
    bool WriteSection(EditorSection section);

    // Shared handlers of the pages.
    void OnEditEnter(const QString &text) { EntryText = text; }
    const QString &EntryTextValue() const { return EntryText; }
    void OnChange();
    // Marks the routing section edited; the routing page's choices do not go through OnChange,
    // which marks the section of the page shown.
    void MarkRoutingChanged();
    bool IsRefreshing() const { return Refreshing; }

    // The steps every page's show handler begins and ends with.
    void BeginPageShow(EditorSection section);
    void EndPageShow() { Refreshing = false; }

    void OnButtonReadClick();
    void OnButtonWriteClick();
    void OnButtonResetTablesClick();

    TControllersConfig &Store() const { return *store; }
    ControllerListPort &ListFrame() const { return *listFrame; }

    // The reset button acts on the current record, which the worker owns while a job runs.
    void SetJobRunning(bool running);

    QList<QComboBox *> UnitCombos;
    QList<QCheckBox *> DestinationChecks;
    QList<QLineEdit *> PowerEdits;

    // The erase-log button of the logging page is one of the frame's commands.
    void SetEraseLogButton(QPushButton *button) { ButtonEraseLogData = button; }

Q_SIGNALS:
    // Some unit's unwritten marks changed.
    void UnwrittenChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    EditorPage *ActivePage() const;
    void SetUnwritten(EditorSection section, bool unwritten);

    TControllersConfig *store = nullptr;
    ControllerListPort *listFrame = nullptr;

    QTabWidget *PageControl;
    AddressPage *addressPage;
    RouterPage *routerPage;
    RTCPage *rtcPage;
    LoggerPage *loggerPage;
    QPushButton *ButtonResetTables;
    QPushButton *ButtonRead;
    QPushButton *ButtonWrite;
    QFrame *PanelWrite;
    QPushButton *ButtonEraseLogData = nullptr;

    QString EntryText;
    bool Refreshing = false;
    std::array<std::array<bool, EditorSectionCount>, 64> UnwrittenSections{};
    bool WritePending = false;
    bool Modified = false;
    bool jobRunning = false;
};
