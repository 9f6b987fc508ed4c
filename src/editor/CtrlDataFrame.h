#pragma once

#include "ConfigurationFile.h"
#include "EditorSection.h"
#include "JobObserver.h"
#include "Report.h"

#include <QFrame>
#include <QList>
#include <QScopedValueRollback>
#include <QString>

#include <utility>

class AddressPage;
class ControllerListPort;
class EditorPage;
class EntryEdit;
class LoggerPage;
class RTCPage;
class RouterPage;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QWidget;
class SiteModel;
class TControllersConfig;
struct UnitField;

// The right half of the window: the current unit's configuration on four pages, the command row
// with "Čítať" and "Zapísať", and the bookkeeping of what was edited but not yet written.
class TCtrlDataFrame final : public QFrame, public JobObserver
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TCtrlDataFrame)

public:
    explicit TCtrlDataFrame(QWidget *parent = nullptr);
    ~TCtrlDataFrame() override;

    void Attach(ControllerListPort *listFrame, SiteModel *site);
    void RefreshPage();
    // Puts the focus into the shown page, at its first field.
    void FocusFirstField();

    void JobStarted() override;
    void JobFinished(const JobOutcome &outcome) override;

    void EnableCommands();
    void DisableCommands();

    // The file commands' part in the editor: load and save all slots, and the report's lines.
    // None of them may run while a job runs.
    ReadConfigurationResult ReadConfiguration(const QString &path);
    FileResult WriteConfiguration(const QString &path);
    int BuildReport(ReportPages &pages);

    // A site-wide job locks the pages as a single job does.
    void SetSiteJobRunning(bool running);
    // Writes the section of the current unit as "Zapísať" on its page does (the page is shown
    // first); false when no job started.
    bool WriteSection(EditorSection section);
    // Shows the page of the current unit that holds `field` and puts the focus on its control;
    // false when no page shows the field.
    bool ShowField(const UnitField &field);

    // Stores values of the current unit through the site, which checks each by its field's rule
    // and announces the change to the other views (the page shows the values already). False,
    // with nothing stored, when a value is refused.
    bool SetField(const UnitField &field, const QString &value);
    bool SetFields(const QList<std::pair<const UnitField *, QString>> &values);
    // Takes the text of a page's edit into `field` as leaving the edit does: stored, the edit
    // shows it as the record keeps it (an address without leading zeros); refused, the edit gets
    // back the text it had when it was entered, and the reason why a text was refused is told.
    bool TakeEditText(const UnitField &field, EntryEdit &edit);
    // Runs an edit of a page on the site, `edit(site, current slot)`: the page shows the edit
    // already, so the site's announcement of it does not fill the page again.
    template <typename Edit> auto PageEdit(Edit edit)
    {
        const QScopedValueRollback own(OwnEdit, true);
        return edit(*site, CurrentSlot());
    }
    int CurrentSlot() const;

    // Shared handlers of the pages.
    void OnEditEnter(const QString &text) { EntryText = text; }
    const QString &EntryTextValue() const { return EntryText; }
    void OnChange();
    bool IsRefreshing() const { return Refreshing; }

    // The steps every page's show handler begins and ends with.
    void BeginPageShow(EditorSection section);
    void EndPageShow() { Refreshing = false; }

    void OnButtonReadClick();
    void OnButtonWriteClick();
    void OnButtonResetTablesClick();

    TControllersConfig &Store() const { return *store; }
    SiteModel &Site() const { return *site; }
    ControllerListPort &ListFrame() const { return *listFrame; }

    // The reset button acts on the current record, which the worker owns while a job runs.
    void SetJobRunning(bool running);

    QList<QComboBox *> UnitCombos;
    QList<QCheckBox *> DestinationChecks;
    QList<QLineEdit *> PowerEdits;

    // The erase-log button of the logging page is one of the frame's commands.
    void SetEraseLogButton(QPushButton *button) { ButtonEraseLogData = button; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    EditorPage *ActivePage() const;
    // The clock's page says which time goes with its write; false when no job started.
    bool WriteShownSection();
    // The red frame of "Zapísať" follows the current unit's mark of the page shown.
    void ShowWriteMark();

    SiteModel *site = nullptr;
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

    // The site announced a change of the current unit: the page shows it, unless the change is
    // the page's own (it shows it already; a typed text may not be stored yet) or a job owns the
    // record.
    void OnCurrentUnitChanged();

    QString EntryText;
    bool Refreshing = false;
    bool OwnEdit = false; // the site is being told of an edit of the page shown
    bool jobRunning = false;
};
