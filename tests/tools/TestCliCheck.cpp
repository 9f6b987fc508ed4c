// lumivar-cli check: one tab-separated line per finding, errors first; the exit code says whether
// the site has an error.

#include "CliTestSupport.h"
#include "SiteCheckCases.h"

#include <QTemporaryDir>
#include <QTest>

class TestCliCheck final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void printsTheFindingAndExitsByItsSeverity_data() { AddSiteCheckRows(); }
    void printsTheFindingAndExitsByItsSeverity();
    void unreadableFileOrMissingArgumentIsAUsageError();

private:
    QTemporaryDir dir;
};

void TestCliCheck::printsTheFindingAndExitsByItsSeverity()
{
    QFETCH(SiteEdit, edit);
    QFETCH(QString, severity);
    QFETCH(int, slot);
    QFETCH(QString, field);
    QFETCH(QString, fragment);

    const auto store = SampleSite();
    QVERIFY(store);
    edit(*store);
    const QString path = dir.filePath(QStringLiteral("site.ccf"));
    QVERIFY(SaveSite(*store, path));

    const CliRun run = RunCli({QStringLiteral("check"), path});
    QVERIFY(run.finished);
    const QStringList lines = QString::fromUtf8(run.out).split(u'\n', Qt::SkipEmptyParts);
    if (severity.isEmpty()) {
        QCOMPARE(lines, QStringList());
        QCOMPARE(run.exitCode, 0);
        return;
    }
    QCOMPARE(lines.size(), 1);
    const QStringList columns = lines.constFirst().split(u'\t');
    QCOMPARE(columns.size(), 4);
    QCOMPARE(columns[0], severity);
    QCOMPARE(columns[1], QString::number(slot));
    QCOMPARE(columns[2], field);
    QVERIFY2(columns[3].contains(fragment), qPrintable(columns[3]));
    QCOMPARE(run.exitCode, severity == u"chyba" ? 1 : 0);
}

void TestCliCheck::unreadableFileOrMissingArgumentIsAUsageError()
{
    const CliRun missing =
        RunCli({QStringLiteral("check"), dir.filePath(QStringLiteral("nowhere.ccf"))});
    QCOMPARE(missing.exitCode, 2);
    QVERIFY(missing.out.isEmpty());
    QCOMPARE(missing.ErrorLines().size(), 1);

    const CliRun noFile = RunCli({QStringLiteral("check")});
    QCOMPARE(noFile.exitCode, 2);
    QVERIFY(noFile.out.isEmpty());
}

QTEST_GUILESS_MAIN(TestCliCheck)
#include "TestCliCheck.moc"
