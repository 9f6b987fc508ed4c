#pragma once

#include "CompanionPrograms.h"
#include "ControllerListPort.h"
#include "JobObserver.h"
#include "SiteModel.h"

#include <QFrame>

#include <memory>
#include <optional>

class EntryEdit;
class LinkClient;
struct LinkTimeouts;
class QLabel;
class QListView;
class QPushButton;
class TControllersConfig;
class UnitListModel;
struct UnitField;
class TCtrlConfigThread;
class TCtrlDataFrame;

// The left half of the window: the list of the 64 unit slots, adding and reading a unit by its
// address, moving and deleting units, the connection to a unit and the progress of its jobs.
class TControllersFrame final : public QFrame, public JobObserver, public ControllerListPort
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TControllersFrame)

public:
    explicit TControllersFrame(QWidget *parent = nullptr);
    ~TControllersFrame() override;

    void Attach(TCtrlDataFrame *editor, SiteModel *site, TCtrlConfigThread *worker);
    // Lets go of the connection and of the site, before the window's teardown frees them.
    void ReleaseClient();

    // Makes the unit of the line current, as a click on the line does.
    void SelectUnit(int line);
    // Makes the first line's unit current and selects every line with it, as Shift and Ctrl
    // clicks would: what the user just added is what "Nastaviť pre vybrané" works on next.
    void SelectUnits(const QList<int> &lines);
    void FocusList();
    // Puts the focus on the edit of the address (`ip_address`) or the port (`ip_port`) the
    // current unit is reached at; other fields are not the list's.
    void FocusUnitField(const UnitField &field);
    // The current line: the unit the editor shows.
    int SelectedLine() const;
    // Every selected line (several with Ctrl and Shift), in order; the current line when none is.
    QList<int> SelectedLines() const;

    bool ReadCurrentUnit() override;
    bool RunJob(int job) override;

    void JobStarted() override;
    void JobProgress(const QString &sectionTitle, int itemNumber, int itemTotal) override;
    void JobFinished(const JobOutcome &outcome) override;

    void EnableCommands();
    void DisableCommands();

    void OnListBoxControllerListClick();
    void OnButtonAddReadClick();
    void OnButtonMoveUpClick();
    void OnButtonMoveDownClick();
    void OnButtonDeleteClick();
    void OnEditPortExit();
    void OnTCPClientDisconnected();
    void OnButtonLumivarConfigClick();
    void OnButtonLumivorLogViewerClick();

    // "%5d / %d"
    static QString ProgressText(int itemNumber, int itemTotal);
    // What the user is told about a job that stopped or went partly unanswered; empty when
    // there is nothing to tell.
    static QString OutcomeMessage(const JobOutcome &outcome, const QString &unitName,
                                  const QString &address, quint16 port);

    // A site-wide job locks the list and the editor as a single job does, and gives them back
    // showing the current unit as the store holds it then.
    void SetSiteJobRunning(bool running);
    bool IsSiteJobRunning() const { return siteJobRunning; }

    // The started companion programs; tests point it at their own program folder.
    CompanionPrograms &Companions() { return companions; }

    LinkClient *Client() const { return client.get(); }
    // Replaces the client with one that waits as long as `timeouts` say (tests shorten them).
    void SetTimeouts(const LinkTimeouts &timeouts);

Q_SIGNALS:
    // The worker's job lock, passed on once the list has followed it.
    void JobRunning(bool running);
    // The progress display changed: the section's title and the "n / total" counter.
    void ProgressShown(const QString &sectionTitle, const QString &counter);
    // The user changed which lines are selected.
    void SelectionUsed();

private:
    void OnJobRunning(bool running);
    // The list, the address and port edits and every command are locked while a job uses the
    // site, and given back after.
    void LockList(bool locked);
    // The port in EditPort when it is one a unit can listen on (1 to 65535).
    std::optional<quint16> PortShown() const;
    void SelectLine(int line);
    QPushButton *AddButton(const char *name, const QString &caption, int x, int y);

    TCtrlDataFrame *editor = nullptr;
    SiteModel *site = nullptr;
    TControllersConfig *store = nullptr;
    TCtrlConfigThread *worker = nullptr;
    std::unique_ptr<LinkClient> client;
    CompanionPrograms companions;
    bool siteJobRunning = false;
    // The unit the running single job works on, and the hold on the site it keeps.
    UnitId jobUnit = 0;
    std::unique_ptr<SiteModel::Hold> jobHold;

    UnitListModel *lines = nullptr;
    QListView *ListBoxControllerList;
    EntryEdit *EditIPAddress;
    EntryEdit *EditPort;
    QPushButton *ButtonAddRead;
    QPushButton *ButtonMoveUp;
    QPushButton *ButtonMoveDown;
    QPushButton *ButtonDelete;
    QPushButton *ButtonLumivarLogViewer;
    QPushButton *ButtonLumivarConfig;
    QLabel *LabelTable;
    QLabel *LabelTableName;
    QLabel *LabelRecord;
    QLabel *LabelRecordId;
};
