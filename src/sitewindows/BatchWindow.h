#pragma once

#include "UnitBatch.h"

#include <QDialog>
#include <QList>

class QLabel;
class QProgressBar;
class QPushButton;
class QTreeWidget;

// "Priebeh": the units of a site-wide job, each with its state and what went wrong, the whole
// job's progress, with "Zastaviť" (also Escape) while the job runs and "Zavrieť" after it.
class TBatchWindow final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TBatchWindow)

public:
    explicit TBatchWindow(QWidget *parent = nullptr);

    // A new job: its title, e.g. "Čítanie všetkých jednotiek", and its units.
    void Begin(const QString &title, const QList<BatchUnitStatus> &units,
               const QList<QString> &names);
    void Show(const QList<BatchUnitStatus> &units);
    // The job has ended: "Zastaviť" gives way to "Zavrieť"; the units are named as the list
    // names them now (a read brings their names).
    void End(const QList<BatchUnitStatus> &units, const QList<QString> &names);

    // The state column's text.
    static QString StateText(const BatchUnitStatus &unit);

Q_SIGNALS:
    void StopRequested();

protected:
    void reject() override;

private:
    QLabel *LabelBatchTitle;
    QTreeWidget *ListBatchUnits;
    QProgressBar *ProgressBatch;
    QLabel *LabelBatchSummary;
    QPushButton *ButtonStop;
    QPushButton *ButtonClose;
    QList<QString> unitNames;
    bool running = false;
};
