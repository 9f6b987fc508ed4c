#include "FileContents.h"

#include <QDir>
#include <QFontMetrics>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTest>

#include <ConfigurationFile.h>
#include <ControllersConfig.h>
#include <Report.h>
#include <ReportDrawing.h>
#include <memory>

namespace {

// The text of each sheet of a PDF, as pdftotext lays it out.
QStringList SheetTexts(const QString &pdf)
{
    const QString text = PdfText(pdf);
    // Every sheet ends with a form feed, so a document gives some text, even a blank one.
    if (text.isEmpty())
        return {QStringLiteral("pdftotext failed on ") + pdf};
    QStringList sheets = text.split(u'\f');
    if (!sheets.isEmpty() && sheets.last().trimmed().isEmpty())
        sheets.removeLast(); // pdftotext ends every sheet with a form feed
    return sheets;
}

QStringList TrimmedLines(const QString &sheet)
{
    QStringList lines;
    for (const QString &line : sheet.split(u'\n')) {
        if (!line.trimmed().isEmpty())
            lines << line.simplified();
    }
    return lines;
}

} // namespace

class TestReportDrawing : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void sheetRule_data();
    void sheetRule();
    void eachUnitOnItsOwnSheet();
    void longUnitContinuesOnNextSheet();
    void noUnitsGiveAnEmptyDocument();
    void lowResolutionKeepsTextOnTheSheet();
    void fixedPitchFont();

private:
    QTemporaryDir dir;
    bool readsPdf = false; // pdftotext is there to read the drawn sheets back
};

void TestReportDrawing::initTestCase()
{
    QVERIFY(dir.isValid());
    // Any sheet gives pdftotext's text, a form feed at least, whatever was drawn on it.
    const QString blank = dir.filePath(QStringLiteral("blank.pdf"));
    QVERIFY(RenderReportPdf(QList<QStringList>{{QString()}}, blank).ok);
    readsPdf = !PdfText(blank).isEmpty();
}

void TestReportDrawing::sheetRule_data()
{
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("lineHeight");
    QTest::addColumn<int>("pageHeight");
    QTest::addColumn<QList<int>>("sheets");

    // 75 lines fit when 74 * h + 500 <= H.
    QTest::newRow("exactly fits") << 75 << 50 << 4200 << QList<int>{75};
    QTest::newRow("one pixel short") << 75 << 50 << 4199 << QList<int>{74, 1};
    QTest::newRow("several sheets") << 75 << 50 << 1500 << QList<int>{21, 21, 21, 12};
    QTest::newRow("sheet lower than the reserve") << 3 << 50 << 400 << QList<int>{1, 1, 1};
    QTest::newRow("no lines") << 0 << 50 << 4200 << QList<int>{};
}

void TestReportDrawing::sheetRule()
{
    QFETCH(int, lines);
    QFETCH(int, lineHeight);
    QFETCH(int, pageHeight);
    QFETCH(QList<int>, sheets);
    QCOMPARE(ReportSheetLines(lines, lineHeight, pageHeight), sheets);
}

void TestReportDrawing::eachUnitOnItsOwnSheet()
{
    if (!readsPdf)
        QSKIP("pdftotext (poppler-utils) is not installed");
    auto store = std::make_unique<TControllersConfig>();
    const ReadConfigurationResult read =
        ReadConfiguration(*store, QDir(QStringLiteral(FILES_DATA)).filePath("three-units.ccf"));
    QVERIFY2(read.ok, qPrintable(read.error));
    ReportPages pages;
    const int n = BuildReport(*store, pages);
    QCOMPARE(n, 3);

    const QString pdf = dir.filePath(QStringLiteral("three.pdf"));
    const FileResult rendered = RenderReportPdf(std::span(pages).first(n), pdf);
    QVERIFY2(rendered.ok, qPrintable(rendered.error));

    const QStringList sheets = SheetTexts(pdf);
    QCOMPARE(sheets.size(), 3);
    const QStringList names = {QStringLiteral("Hala A – vstup"), QStringLiteral("Sklad Žilina"),
                               QStringLiteral("Kancelárie 2. NP")};
    for (int p = 0; p < 3; ++p) {
        const QStringList lines = TrimmedLines(sheets[p]);
        QCOMPARE(lines.value(0), QStringLiteral("Lumivar konfigurátor riadiacej jednotky"));
        QCOMPARE(lines.value(1), QStringLiteral("Riadiaca jednotka"));
        QCOMPARE(lines.value(3), QStringLiteral("Názov: ") + names[p]);
        QVERIFY(lines.contains(QStringLiteral("Začiatok letného času: 5. Nedeľa - Marec 2:00")));
        QCOMPARE(lines.value(lines.size() - 2), QString(102, u'-'));
    }
}

void TestReportDrawing::longUnitContinuesOnNextSheet()
{
    if (!readsPdf)
        QSKIP("pdftotext (poppler-utils) is not installed");
    QStringList unit;
    for (int i = 0; i < 120; ++i)
        unit << QStringLiteral("Riadok %1").arg(i, 3, 10, QLatin1Char('0'));
    const QList<QStringList> pages = {unit, {QStringLiteral("Druhá jednotka")}};
    const QPageSize small(QPageSize::A6);

    QPdfWriter probe(dir.filePath(QStringLiteral("probe.pdf")));
    probe.setResolution(600);
    probe.setPageSize(small);
    probe.setPageMargins(QMarginsF(0, 0, 0, 0));
    const ReportLayout layout = ReportLayoutFor(probe);
    QCOMPARE(layout.scale, 1.0);
    const QList<int> expected = ReportSheetLines(120, layout.lineHeight, layout.pageHeight);
    QVERIFY(expected.size() > 1);

    const QString pdf = dir.filePath(QStringLiteral("long.pdf"));
    const FileResult rendered = RenderReportPdf(pages, pdf, small, 600);
    QVERIFY2(rendered.ok, qPrintable(rendered.error));

    const QStringList sheets = SheetTexts(pdf);
    QCOMPARE(sheets.size(), expected.size() + 1);
    int line = 0;
    for (int s = 0; s < expected.size(); ++s) {
        QStringList lines;
        for (int c = 0; c < expected[s]; ++c, ++line)
            lines << unit[line];
        QCOMPARE(TrimmedLines(sheets[s]), lines);
    }
    QCOMPARE(TrimmedLines(sheets.last()), QStringList{QStringLiteral("Druhá jednotka")});
}

void TestReportDrawing::noUnitsGiveAnEmptyDocument()
{
    if (!readsPdf)
        QSKIP("pdftotext (poppler-utils) is not installed");
    const QString pdf = dir.filePath(QStringLiteral("empty.pdf"));
    const FileResult rendered = RenderReportPdf({}, pdf);
    QVERIFY2(rendered.ok, qPrintable(rendered.error));
    QVERIFY(QFileInfo(pdf).size() > 0);
    for (const QString &sheet : SheetTexts(pdf))
        QVERIFY(sheet.trimmed().isEmpty());
}

void TestReportDrawing::lowResolutionKeepsTextOnTheSheet()
{
    if (!readsPdf)
        QSKIP("pdftotext (poppler-utils) is not installed");
    QPdfWriter writer(dir.filePath(QStringLiteral("low.pdf")));
    writer.setResolution(72);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    const ReportLayout layout = ReportLayoutFor(writer);
    QCOMPARE(layout.scale, 72.0 / 600.0);

    // The widest lines of a report: four route sources or eight powers, 104 characters.
    const qreal widest = QFontMetrics(layout.font, &writer).horizontalAdvance(QString(104, u'X'));
    QVERIFY((ReportLayout::Left + widest) * layout.scale < writer.width());
    QVERIFY((ReportLayout::Top + 74 * layout.lineHeight) * layout.scale < writer.height());
    QCOMPARE(ReportSheetLines(75, layout.lineHeight, layout.pageHeight), QList<int>{75});

    QStringList unit(75, QStringLiteral("Riadok"));
    unit[74] = QString(104, u'X');
    const QString pdf = dir.filePath(QStringLiteral("low-rendered.pdf"));
    QVERIFY(RenderReportPdf(QList<QStringList>{unit}, pdf, QPageSize(QPageSize::A4), 72).ok);
    const QStringList sheets = SheetTexts(pdf);
    QCOMPARE(sheets.size(), 1);
    QVERIFY(TrimmedLines(sheets[0]).contains(QString(104, u'X')));
}

void TestReportDrawing::fixedPitchFont()
{
    const QFont font = ReportFont();
    QCOMPARE(font.pointSize(), 8);
    const QFontMetrics metrics(font);
    QCOMPARE(metrics.horizontalAdvance(QStringLiteral("iiii")),
             metrics.horizontalAdvance(QStringLiteral("MMMM")));
}

QTEST_MAIN(TestReportDrawing)
#include "TestReportDrawing.moc"
