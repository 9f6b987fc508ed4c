#include "CompareWindow.h"

#include "ControllersConfig.h"
#include "ControllersFrame.h"
#include "CtrlDataFrame.h"
#include "DialogFlags.h"
#include "JobOutcomeText.h"
#include "MessageBox.h"
#include "ShownValue.h"
#include "SiteHistory.h"
#include "UiFont.h"
#include "WireSections.h"

#include <QDateTime>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QThread>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <atomic>

namespace {

LinkTimeouts compareTimeouts;

constexpr const char *PageNames[EditorSectionCount] = {"Addresses", "Routing", "Clock", "Logger"};

// Every section a write can send.
unsigned ComparedSections()
{
    unsigned sections = 0;
    for (int page = 0; page < EditorSectionCount; ++page)
        sections |= SectionsOfJob(WriteJobOf(EditorSection(page)));
    return sections;
}

} // namespace

TCompareWindow::TCompareWindow(TControllersFrame *list, TCtrlDataFrame *editor, SiteModel &site,
                               QWidget *parent, SiteHistory *history)
    : QDialog(parent), list(list), editor(editor), site(site), history(history), hold(site),
      unit(site.IdOf(site.Store().CurrentIndex())), record(site.Record(site.Store().CurrentIndex()))
{
    setObjectName(QStringLiteral("CompareWindow"));
    setWindowFlags(DialogWindowFlags);
    setWindowTitle(QStringLiteral("Porovnanie s jednotkou"));
    setFont(UiFont());
    resize(700, 520);
}

TCompareWindow::~TCompareWindow() = default;

void TCompareWindow::SetTimeouts(const LinkTimeouts &timeouts)
{
    compareTimeouts = timeouts;
}

void TCompareWindow::Run()
{
    if (!ReadUnit())
        return;
    if (readBack.differences.isEmpty()) {
        ShowInfoMessage(
            QStringLiteral("Riadiaca jednotka %1 obsahuje to isté ako záznam v "
                           "zozname.")
                .arg(UnitLabel(record.location.Text(), record.ip_address.Text(), record.ip_port)));
        return;
    }
    Build();
    exec();
    if (pageToWrite < 0)
        return;
    const int slot = SlotOfUnit();
    if (slot < 0)
        return;
    list->SelectUnit(slot);
    editor->WriteSection(EditorSection(pageToWrite));
}

int TCompareWindow::SlotOfUnit() const
{
    const int slot = site.SlotOf(unit);
    if (slot < 0) {
        ShowErrorMessage(
            QStringLiteral("Riadiaca jednotka %1 už nie je v zozname.")
                .arg(UnitLabel(record.location.Text(), record.ip_address.Text(), record.ip_port)));
    }
    return slot;
}

bool TCompareWindow::ReadUnit()
{
    // The read runs beside the window, which keeps answering meanwhile; a small box says what
    // is going on and can stop it.
    std::atomic<bool> cancel{false};
    std::atomic<bool> done{false};
    const QString host = record.ip_address.Text();
    const quint16 port = record.ip_port;
    const ControllerRecord compared = record;
    UnitReadBack result;
    std::unique_ptr<QThread> reader(QThread::create([&] {
        result =
            ReadBackAndCompare(compared, host, port, ComparedSections(), compareTimeouts, &cancel);
        done.store(true, std::memory_order_release);
    }));

    QDialog progress(parentWidget());
    progress.setObjectName(QStringLiteral("CompareProgress"));
    progress.setWindowTitle(QStringLiteral("Porovnať s jednotkou"));
    progress.setFont(UiFont());
    auto *layout = new QVBoxLayout(&progress);
    auto *label = new QLabel(QStringLiteral("Číta sa riadiaca jednotka %1…")
                                 .arg(UnitLabel(record.location.Text(), host, port)),
                             &progress);
    layout->addWidget(label);
    auto *stop = new QPushButton(QStringLiteral("Zastaviť"), &progress);
    stop->setObjectName(QStringLiteral("ButtonStop"));
    layout->addWidget(stop, 0, Qt::AlignRight);
    connect(stop, &QPushButton::clicked, &progress, [&] { cancel.store(true); });
    progress.setModal(true);
    reader->start();
    progress.show();
    // Closed only by the reader's end: the user's stop makes the read end soon.
    QEventLoop wait;
    connect(reader.get(), &QThread::finished, &wait, &QEventLoop::quit, Qt::QueuedConnection);
    if (!done.load(std::memory_order_acquire))
        wait.exec();
    reader->wait();
    // The reader's result is seen through the flag it set last, in terms thread checkers see
    // (they do not see inside QThread::wait).
    if (!done.load(std::memory_order_acquire))
        return false;
    progress.hide();
    readBack = result;

    const QString unitLabel = UnitLabel(record.location.Text(), host, port);
    if (!readBack.connected) {
        ShowErrorMessage(readBack.connectError);
        site.JobNotStarted(unit,
                           {JobReadAll, true, readBack.connectError, QDateTime::currentDateTime()});
        return false;
    }
    if (!readBack.Complete()) {
        if (readBack.read.reason == JobOutcome::StopReason::Cancelled)
            return false;
        QStringList lines = DescribeJobOutcome(readBack.read, unitLabel).sentences;
        lines << QStringLiteral("Jednotku nemožno porovnať so záznamom.");
        ShowErrorMessage(lines.join(u'\n'));
        return false;
    }
    if (history) {
        const QString notRecorded =
            history->RecordUnit(readBack.unit, SectionsOfWire(readBack.read.sectionsReadWhole),
                                SnapshotKind::Read, host, port);
        if (!notRecorded.isEmpty())
            ShowErrorMessage(notRecorded);
    }
    return true;
}

void TCompareWindow::Build()
{
    auto *content = new QWidget;
    auto *pages = new QVBoxLayout(content);
    auto *intro = new QLabel(
        QStringLiteral("Riadiaca jednotka %1 sa líši od záznamu v zozname:")
            .arg(UnitLabel(record.location.Text(), record.ip_address.Text(), record.ip_port)),
        content);
    intro->setObjectName(QStringLiteral("LabelCompareUnit"));
    intro->setWordWrap(true);
    pages->addWidget(intro);

    for (int page = 0; page < EditorSectionCount; ++page) {
        QList<FieldDifference> differences;
        for (const FieldDifference &difference : readBack.differences) {
            if (PageOfWireSection(difference.section) == page)
                differences << difference;
        }
        if (differences.isEmpty())
            continue;
        const QString name = QString::fromLatin1(PageNames[page]);
        auto *group = new QGroupBox(SectionPageTitle(EditorSection(page)).toString(), content);
        group->setObjectName(QStringLiteral("GroupCompare") + name);
        auto *rows = new QTreeWidget(group);
        rows->setObjectName(QStringLiteral("ListCompare") + name);
        rows->setRootIsDecorated(false);
        rows->setUniformRowHeights(true);
        rows->setSelectionMode(QAbstractItemView::NoSelection);
        rows->setHeaderLabels(
            {QStringLiteral("Položka"), QStringLiteral("V zozname"), QStringLiteral("V jednotke")});
        rows->setColumnWidth(0, 300);
        rows->setColumnWidth(1, 160);
        for (const FieldDifference &difference : differences) {
            auto *line = new QTreeWidgetItem(rows);
            // The page's caption names the row; the file's name for the field is in its tooltip.
            line->setText(0, difference.caption.isEmpty() ? difference.field : difference.caption);
            line->setToolTip(0, difference.field);
            line->setText(1, ShownValue(difference.field, difference.fileValue));
            line->setText(2, ShownValue(difference.field, difference.unitValue));
        }
        const int shown = int(std::min<qsizetype>(differences.size(), 8));
        rows->setFixedHeight(rows->header()->sizeHint().height() + shown * rows->sizeHintForRow(0) +
                             2 * rows->frameWidth() + 4);
        auto *take = new QPushButton(QStringLiteral("Prevziať z jednotky"), group);
        take->setObjectName(QStringLiteral("ButtonTake") + name);
        take->setAutoDefault(false);
        auto *write = new QPushButton(QStringLiteral("Zapísať do jednotky"), group);
        write->setAutoDefault(false);
        write->setObjectName(QStringLiteral("ButtonWrite") + name);
        connect(take, &QPushButton::clicked, this,
                [this, page] { TakeFromUnit(EditorSection(page)); });
        connect(write, &QPushButton::clicked, this,
                [this, page] { WriteToUnit(EditorSection(page)); });
        auto *buttons = new QHBoxLayout;
        buttons->addStretch(1);
        buttons->addWidget(take);
        buttons->addWidget(write);
        auto *layout = new QVBoxLayout(group);
        layout->addWidget(rows);
        layout->addLayout(buttons);
        pages->addWidget(group);
        groups[std::size_t(page)] = group;
        takeButtons[std::size_t(page)] = take;
        writeButtons[std::size_t(page)] = write;
    }
    pages->addStretch(1);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setWidget(content);
    auto *close = new QPushButton(QStringLiteral("Zavrieť"), this);
    close->setObjectName(QStringLiteral("ButtonClose"));
    // Enter closes: taking or writing values is done by a deliberate click.
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(scroll, 1);
    layout->addWidget(close, 0, Qt::AlignRight);
}

void TCompareWindow::TakeFromUnit(EditorSection page)
{
    if (SlotOfUnit() < 0 || !site.TakeFromUnit(unit, page, readBack.unit))
        return;
    takeButtons[std::size_t(page)]->setEnabled(false);
    writeButtons[std::size_t(page)]->setEnabled(false);
    groups[std::size_t(page)]->setTitle(
        QStringLiteral("%1 – prevzaté z jednotky").arg(SectionPageTitle(page)));
}

void TCompareWindow::WriteToUnit(EditorSection page)
{
    // Written once the window is closed, as "Zapísať" on the page does, with its progress and
    // message in the main window.
    pageToWrite = page;
    accept();
}
