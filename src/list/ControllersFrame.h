#pragma once

#include "CompanionPrograms.h"
#include "ControllerListPort.h"
#include "JobObserver.h"
#include "UnitMarks.h"

#include <QFrame>

#include <memory>
#include <optional>

class EntryEdit;
class LinkClient;
struct LinkTimeouts;
class QLabel;
class QListWidget;
class QPushButton;
class TControllersConfig;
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

    void Attach(TCtrlDataFrame *editor, TControllersConfig *store, TCtrlConfigThread *worker);
    void ReleaseClient();

    QString LineText(int line) const override;
    void SetLineText(int line, const QString &text) override;
    void SelectUnit(int line);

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
    // with the lines showing the units as the store holds them.
    void SetSiteJobRunning(bool running);
    bool IsSiteJobRunning() const { return siteJobRunning; }
    // How the last job with the unit in `slot` ended, for its mark in the list.
    void SetLastJob(int slot, int job, bool failed, const QString &result);
    // A new site: no unit has a job behind it.
    void ClearLastJobs();
    const UnitMarks &Marks() const { return marks; }
    // The mark and its tooltip before a line's name.
    void RefreshMark(int line);
    void RefreshMarks();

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

private:
    void OnJobRunning(bool running);
    bool ConnectCurrentUnit();
    // The port in EditPort when it is one a unit can listen on (1 to 65535).
    std::optional<quint16> PortShown() const;
    void SelectLine(int line);
    int SelectedLine() const;
    QPushButton *AddButton(const char *name, const QString &caption, int x, int y);

    TCtrlDataFrame *editor = nullptr;
    TControllersConfig *store = nullptr;
    TCtrlConfigThread *worker = nullptr;
    std::unique_ptr<LinkClient> client;
    CompanionPrograms companions;
    UnitMarks marks;
    bool siteJobRunning = false;

    QListWidget *ListBoxControllerList;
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
