// lumivar-cli map: the routing map of a file as DOT text and as pictures.

#include "CliTestSupport.h"
#include "IpAddressText.h"
#include "RoutingGraph.h"

#include <QImage>
#include <QTemporaryDir>
#include <QTest>

// Runs the tool's map command through RunCli and checks its exit code, its two output streams and
// the pictures it writes. initTestCase builds one altered site file in a temporary folder, and the
// tests after it only read that file, so they do not depend on each other. The refusal rows carry
// placeholders for paths, which refusals() replaces before the run.
class TestCliMap final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void dotPrintsUnitsAndArrows();
    void svgAndPngDrawTheMap();
    void refusals_data();
    void refusals();

private:
    QTemporaryDir dir;
    QString site; // three units that send to each other; the second also to 10.9.9.9
};

void TestCliMap::initTestCase()
{
    QVERIFY(dir.isValid());
    auto store = LoadSite(QStringLiteral(LUMIVAR_TEST_DATA "/three-units.ccf"));
    QVERIFY(store);
    store->SetCurrentIndex(1);
    // Entry 5 of unit 1's table names an address that none of the units in the file has, so the
    // map needs a node without a unit.
    store->set_router_address(5, {PackedIp(u"10.9.9.9"), 50004, 9, 0});
    // Bit 5 stands for table entry 5: 1u << 5 is 32, and or-ing it in keeps the targets the route
    // already had.
    store->set_router_routes(17, quint16(store->router_routes(17) | 1u << 5));
    site = dir.filePath(QStringLiteral("site.ccf"));
    QVERIFY(SaveSite(*store, site));
}

void TestCliMap::dotPrintsUnitsAndArrows()
{
    const CliRun run = RunCli({QStringLiteral("map"), site, QStringLiteral("--dot")});
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, QByteArray());
    const QString dot = QString::fromUtf8(run.out);
    // The tool must print what the library builds from the same file. The fixed lines below are
    // needed too, because a fault in the library itself would change both sides alike.
    QCOMPARE(dot, RoutingGraphDot(BuildRoutingGraph(*LoadSite(site))));

    const QStringList lines = dot.split(u'\n');
    // The doubled backslash puts a backslash and an n into the DOT text, not a line feed, so
    // split() leaves the label whole.
    QVERIFY(lines.contains(QStringLiteral("  u1 [label=\"Sklad Žilina\\n192.168.1.11\"];")));
    QVERIFY(lines.contains(
        QStringLiteral("  x10_9_9_9 [label=\"10.9.9.9\", color=red, fontcolor=red];")));
    QCOMPARE(lines.filter(QStringLiteral(" -> ")).size(), 7);
    QCOMPARE(lines.filter(QStringLiteral("  u1 -> x10_9_9_9 [")).size(), 1);
    QVERIFY(lines.filter(QStringLiteral("  u1 -> x10_9_9_9 ["))
                .first()
                .endsWith(QStringLiteral("label=\"1\", tooltip=\"A 00\"];")));
}

void TestCliMap::svgAndPngDrawTheMap()
{
    const QString svg = dir.filePath(QStringLiteral("mapa.svg"));
    const QString png = dir.filePath(QStringLiteral("mapa.png"));
    const CliRun run = RunCli(
        {QStringLiteral("map"), site, QStringLiteral("--svg"), svg, QStringLiteral("--png"), png});
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, QByteArray()); // no DOT text unless asked for

    const QString drawn = QString::fromUtf8(FileBytes(svg));
    QVERIFY(drawn.contains(QStringLiteral("<svg")));
    QVERIFY(drawn.contains(QStringLiteral("<title>Mapa smerovania</title>")));
    // The brackets around the text demand that it fills an element on its own, so a name inside a
    // longer text does not count.
    for (const QString &text : {QStringLiteral("Hala A – vstup"), QStringLiteral("Sklad Žilina"),
                                QStringLiteral("Kancelárie 2. NP"), QStringLiteral("10.9.9.9")})
        QVERIFY2(drawn.contains(u'>' + text + u'<'), qPrintable(text));
    // The address without a unit is red.
    static const QRegularExpression redText(
        QStringLiteral("<text fill=\"#c61717\"[^>]*\\s*>10\\.9\\.9\\.9<"));
    QVERIFY(redText.match(drawn).hasMatch());

    QImage image;
    QVERIFY(image.load(png, "PNG"));
    QVERIFY(image.width() > 200 && image.height() > 200);
    // The corner must be opaque white, which a picture with its background left transparent would
    // fail.
    QCOMPARE(image.pixelColor(0, 0), QColor(Qt::white));
}

void TestCliMap::refusals_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("error");

    QTest::newRow("nothing to do") << QStringList{QStringLiteral("map"), QStringLiteral("SITE")}
                                   << QStringLiteral("chýba voľba --dot, --svg alebo --png");
    QTest::newRow("no file") << QStringList{QStringLiteral("map"), QStringLiteral("missing.ccf"),
                                            QStringLiteral("--dot")}
                             << QStringLiteral("missing.ccf");
    // The target is the temporary folder itself, which cannot be written as a file.
    QTest::newRow("picture into a folder")
        << QStringList{QStringLiteral("map"), QStringLiteral("SITE"), QStringLiteral("--png"),
                       QStringLiteral("DIR")}
        << QStringLiteral("Mapu smerovania");
}

void TestCliMap::refusals()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, error);
    arguments.replaceInStrings(QStringLiteral("SITE"), site);
    arguments.replaceInStrings(QStringLiteral("DIR"), dir.path());
    arguments.replaceInStrings(QStringLiteral("missing.ccf"),
                               dir.filePath(QStringLiteral("missing.ccf")));
    const CliRun run = RunCli(arguments);
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 2);
    QCOMPARE(run.out, QByteArray());
    // Qt's offscreen platform may add a warning of its own about the environment.
    const QStringList errors =
        run.ErrorLines().filter(QRegularExpression(QStringLiteral("^lumivar-cli: ")));
    // A refusal is one message and no more, so a second line with the tool's prefix fails the row.
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.first().contains(error), run.err.constData());
}

QTEST_GUILESS_MAIN(TestCliMap)
#include "TestCliMap.moc"
