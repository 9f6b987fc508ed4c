// lumivar-cli: wrong command lines and files that cannot be read are refused with exit code 2,
// one line on stderr, and no change to any file; --help works on every command.

#include "CliTestSupport.h"
#include "UnusualFiles.h"

#include <QTemporaryDir>
#include <QTest>

// Each test prepares a file, runs the tool through RunCli and then checks the exit code, both
// output streams and, for refusals, that the file's bytes are as before.
class TestCliUsage final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before each data row, so every row starts from a freshly written site
    // file.
    void init();

    void usageErrorIsRefused_data();
    void usageErrorIsRefused();
    void unreadableFileIsRefused_data();
    void unreadableFileIsRefused();
    void siteWithoutUnitsIsRefused_data();
    void siteWithoutUnitsIsRefused();
    void helpOnEveryCommand_data();
    void helpOnEveryCommand();

private:
    // One folder for the life of the object: files left by one row are still there in the next,
    // apart from the site file that init() writes again.
    QTemporaryDir dir;
    QString site;
};

void TestCliUsage::init()
{
    QVERIFY(dir.isValid());
    // Slot 0 has a unit (nothing listens there), slot 1 is free.
    site = dir.filePath(QStringLiteral("site.ccf"));
    auto store = StartupStore();
    store->set_ip_address(u"127.0.0.1");
    store->set_ip_port(1);
    QVERIFY(SaveSite(*store, site));
}

void TestCliUsage::usageErrorIsRefused_data()
{
    // "SITE" stands for the prepared file, "NEW" for a file that does not exist.
    QTest::addColumn<QStringList>("arguments");

    // Splits the line at spaces, so no argument in this table can itself contain one. "read SITE
    // 0" gives the three arguments read, SITE and 0.
    const auto row = [](const char *name, const char *line) {
        QTest::newRow(name) << QString::fromUtf8(line).split(u' ', Qt::SkipEmptyParts);
    };
    row("no command", "");
    row("unknown command", "print SITE");
    row("option before the command", "--host 127.0.0.1 read SITE 0");
    row("read without slot", "read SITE");
    row("read with a slot too many", "read SITE 0 1");
    row("read slot 64", "read SITE 64");
    row("read slot not a number", "read SITE first");
    // A slot must be plain digits. QString::toInt accepts a leading plus, so a tool that merely
    // converted the text would take this for slot 1.
    row("read slot with a sign", "read SITE +1");
    row("read slot in hexadecimal", "read SITE 0x1");
    // An address on the command line names one unit and cannot stand for all units of a site; the
    // same goes for the port in the next row.
    row("read all with --host", "read SITE all --host 127.0.0.1");
    row("read all with --port", "read SITE all --port 50000");
    row("read --host not an address", "read SITE 0 --host lumivar.local");
    row("read --host number above 255", "read SITE 0 --host 192.168.1.256");
    row("read --host with three numbers", "read SITE 0 --host 192.168.1");
    // The option is present with an empty value here, while in the next row the command line ends
    // before any value: two separate paths through option parsing.
    row("read --host= empty", "read SITE 0 --host=");
    row("read --host without its value", "read SITE 0 --host");
    row("read --port 0", "read SITE 0 --port 0");
    // One above the largest 16-bit port. Narrowed without a range check, 65536 would turn into 0.
    row("read --port above 65535", "read SITE 0 --port 65536");
    // Written with an equals sign so that -1 belongs to --port and cannot be taken for an option
    // of its own.
    row("read --port negative", "read SITE 0 --port=-1");
    row("read --port not a number", "read SITE 0 --port http");
    row("read --host twice", "read SITE 0 --host 127.0.0.1 --host 127.0.0.2");
    row("read unknown option", "read SITE 0 --now");
    // Slot 1 exists in the file but holds no address, so without --host there is nothing to
    // connect to. A port alone, tried further down, does not help either.
    row("read free slot without --host", "read SITE 1");
    // The number of jobs applies to work on several units, so it is refused for a single slot even
    // when the number itself is acceptable.
    row("read one slot with --jobs", "read SITE 0 --jobs 4");
    row("read all --jobs 0", "read SITE all --jobs 0");
    row("read all --jobs 65", "read SITE all --jobs 65");
    row("read all --jobs not a number", "read SITE all --jobs many");
    row("read all --jobs without its value", "read SITE all --jobs");
    row("read free slot with only --port", "read SITE 1 --port 50000");
    // The file is missing and no address is given. The test also checks that the refused command
    // did not create the file.
    row("read new file without --host", "read NEW 0");
    row("write without section", "write SITE 0");
    row("write unknown section", "write SITE 0 names");
    row("write all without section", "write SITE all");
    row("write one slot with --jobs", "write SITE 0 addresses --jobs 2");
    row("write all --jobs 0", "write SITE all addresses --jobs 0");
    // A switch takes no value; silently ignoring the "1" would hide a mistake in the command line.
    // --now= below follows the same rule.
    row("write --no-verify= with a value", "write SITE all addresses --no-verify=1");
    // The computer's time belongs to the clock section, so the option is refused with any section
    // list that has only addresses.
    row("write --now with addresses", "write SITE 0 addresses --now");
    row("write --now= with a value", "write SITE 0 clock --now=yes");
    row("write with --host", "write SITE 0 clock --host 127.0.0.1");
    row("write free slot", "write SITE 1 logger");
    row("erase-log without slot", "erase-log SITE");
    row("erase-log free slot", "erase-log SITE 1");
    row("report with a second file", "report SITE SITE");
    row("report --pdf without a name", "report SITE --pdf");
    row("list without file", "list");
    row("list with --pdf", "list SITE --pdf x.pdf");
    row("scan without addresses", "scan");
    // Both ends count: four blocks of 256 and one more address make 1025, which must be over the
    // limit.
    row("scan too many addresses", "scan 10.0.0.0-10.0.4.0");
    row("scan bad address", "scan 10.0.0.256");
    row("scan a name", "scan jednotka.local");
    // A range running downwards is refused rather than swapped or treated as empty.
    row("scan from above to", "scan 10.0.0.9-10.0.0.1");
    row("scan two ranges", "scan 10.0.0.1 10.0.0.2");
    row("scan --port 0", "scan 10.0.0.1 --port 0");
    row("scan --port above 65535", "scan 10.0.0.1 --port 65536");
    row("scan --add without a name", "scan 10.0.0.1 --add=");
    row("scan with --jobs", "scan 10.0.0.1 --jobs 2");
    row("get without field", "get SITE 0");
    row("get unknown field", "get SITE 0 colour");
    // The gap between the commas is an error; skipping it would read the list as 0 and 1.
    row("get slot list with a gap", "get SITE 0,,1 location");
    // Slot 0 is valid and holds a unit, yet one bad number refuses the whole list, with nothing
    // printed for slot 0.
    row("get slot 64 in a list", "get SITE 0,64 location");
    row("get free slot", "get SITE 1 location");
    row("set without assignment", "set SITE 0");
    row("set not an assignment", "set SITE 0 location");
    row("set without field name", "set SITE 0 =x");
    row("set unknown field", "set SITE all colour=red");
    row("set free slot", "set SITE 1 location=x");
    // The field exists and the slot has a unit, so only the value is at fault; the file must stay
    // byte for byte the same.
    row("set refused value", "set SITE 0 time_zone=UTC+13");
    row("set with --csv", "set SITE 0 location=x --csv x.csv");
    row("export without --csv", "export SITE");
    row("export --csv without a name", "export SITE --csv=");
    row("import without table", "import SITE");
    // Here the missing file is the table to import, not the site: NEW is replaced wherever it
    // stands as a whole argument.
    row("import missing table", "import SITE NEW");
}

void TestCliUsage::usageErrorIsRefused()
{
    QFETCH(QStringList, arguments);
    const QString fresh = dir.filePath(QStringLiteral("new.ccf"));
    // Only whole arguments are replaced, since the folder is known only at run time. "import SITE
    // NEW" becomes import, the path of site.ccf and the path of new.ccf.
    for (QString &argument : arguments) {
        if (argument == u"SITE")
            argument = site;
        else if (argument == u"NEW")
            argument = fresh;
    }
    const QByteArray before = FileBytes(site);

    const CliRun run = RunCli(arguments);
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 2);
    QCOMPARE(run.out, QByteArray());
    QCOMPARE(run.ErrorLines().size(), 1);
    // The prefix shows that the line is the tool's own message and not one that a library printed.
    QVERIFY2(run.ErrorLines()[0].startsWith(QStringLiteral("lumivar-cli: ")), run.err.constData());
    QCOMPARE(FileBytes(site), before);
    QVERIFY(!QFile::exists(fresh));
}

void TestCliUsage::unreadableFileIsRefused_data()
{
    QTest::addColumn<QString>("file");
    // The command's name comes first, then what follows the file; the test puts the path between
    // them.
    QTest::addColumn<QStringList>("command");

    const QString data = QStringLiteral(LUMIVAR_TEST_DATA "/");
    // The address is given on the command line, so the refusal cannot come from a slot without
    // one, only from the file.
    const QStringList read = {QStringLiteral("read"), QStringLiteral("0"), QStringLiteral("--host"),
                              QStringLiteral("127.0.0.1")};
    const QStringList readAll = {QStringLiteral("read"), QStringLiteral("all")};
    const QStringList write = {QStringLiteral("write"), QStringLiteral("0"),
                               QStringLiteral("addresses")};
    const QStringList erase = {QStringLiteral("erase-log"), QStringLiteral("0")};
    const QStringList report = {QStringLiteral("report")};
    const QStringList list = {QStringLiteral("list")};
    const QStringList get = {QStringLiteral("get"), QStringLiteral("all"),
                             QStringLiteral("location")};
    const QStringList set = {QStringLiteral("set"), QStringLiteral("0"),
                             QStringLiteral("location=x")};

    QTest::newRow("write, no such file") << "missing.ccf" << write;
    QTest::newRow("erase-log, no such file") << "missing.ccf" << erase;
    QTest::newRow("report, no such file") << "missing.ccf" << report;
    QTest::newRow("list, no such file") << "missing.ccf" << list;
    QTest::newRow("read, not well-formed") << "not-well-formed.ccf" << read;
    QTest::newRow("read all, not well-formed") << "not-well-formed.ccf" << readAll;
    QTest::newRow("read, another document") << "wrong-root.ccf" << read;
    QTest::newRow("read all, bad number") << "bad-integer.ccf" << readAll;
    QTest::newRow("write, missing element") << "missing-element.ccf" << write;
    QTest::newRow("report, bad number") << "bad-integer.ccf" << report;
    QTest::newRow("list, another document") << "wrong-root.ccf" << list;
    QTest::newRow("read, a folder") << "." << read;
    // Opening a named pipe waited for a writer forever.
    QTest::newRow("list, a named pipe") << "pipe.ccf" << list;
    QTest::newRow("read, a named pipe") << "pipe.ccf" << read;
    QTest::newRow("report, too large") << "oversized.ccf" << report;
    QTest::newRow("get, bad number") << "bad-integer.ccf" << get;
    QTest::newRow("set, no such file") << "missing.ccf" << set;
    QTest::newRow("set, not well-formed") << "not-well-formed.ccf" << set;
    // An account that reads every file, such as root on Unix, is not stopped by permissions, so
    // the row is added only where the refusal can happen.
    if (!ReadsEveryFile())
        QTest::newRow("list, no permission") << "unreadable.ccf" << list;
}

void TestCliUsage::unreadableFileIsRefused()
{
    QFETCH(QString, file);
    QFETCH(QStringList, command);

    // A copy, so that an unwanted save would show.
    QString path = dir.filePath(file);
    const QString source = QStringLiteral(LUMIVAR_TEST_DATA "/") + file;
    // Hides the member of the same name. The oversized and the unreadable file are both made from
    // this one.
    const QString site = QStringLiteral(LUMIVAR_TEST_DATA "/three-units.ccf");
    const bool pipe = file == u"pipe.ccf";
#ifdef Q_OS_WIN
    // Windows keeps named pipes in a namespace of their own and not in ordinary folders, so the
    // case cannot be set up there.
    if (pipe)
        QSKIP(NoNamedPipeInFolder);
#endif
    // Several rows use the same file name in the shared folder, and QFile::copy does not
    // overwrite: without the removal the second row with bad-integer.ccf would fail at the copy.
    QFile::remove(path);
    if (pipe)
        QVERIFY(MakeNamedPipe(path));
    else if (file == u"oversized.ccf")
        QVERIFY(MakeOversizedSite(site, path));
    else if (file == u"unreadable.ccf")
        QVERIFY(MakeUnreadableSite(site, path));
    else if (file != u"missing.ccf" && file != u".")
        QVERIFY(QFile::copy(source, path));
    // The folder's real path, because the message is searched for the last part of the path. For
    // "." that part would be a single dot, which almost any message contains.
    if (file == u".")
        path = dir.path();
    // Reading the pipe here would wait as the tool once did.
    const QByteArray before = pipe ? QByteArray() : FileBytes(path);

    // {"set", "0", "location=x"} becomes set, the path, 0, location=x.
    QStringList arguments = {command[0], path};
    arguments << command.mid(1);
    const CliRun run = RunCli(arguments);
    QCOMPARE(run.exitCode, 2);
    QCOMPARE(run.out, QByteArray());
    QCOMPARE(run.ErrorLines().size(), 1);
    QVERIFY2(run.ErrorLines()[0].contains(QFileInfo(path).fileName()), run.err.constData());
    QCOMPARE(pipe ? QByteArray() : FileBytes(path), before);
    // Qt's XML parser speaks inside the message: in Slovak, as the rest of it.
    if (file == u"not-well-formed.ccf")
        QVERIFY2(run.err.contains("Počet otváracích a uzavieracích značiek nesúhlasí"),
                 run.err.constData());
    if (file == u"missing.ccf")
        QVERIFY(!QFile::exists(path));
}

void TestCliUsage::siteWithoutUnitsIsRefused_data()
{
    QTest::addColumn<QStringList>("command");
    QTest::newRow("read all") << QStringList{QStringLiteral("read"), QStringLiteral("all")};
    QTest::newRow("write all") << QStringList{QStringLiteral("write"), QStringLiteral("all"),
                                              QStringLiteral("clock")};
    QTest::newRow("diff all") << QStringList{QStringLiteral("diff"), QStringLiteral("all")};
    QTest::newRow("get all") << QStringList{QStringLiteral("get"), QStringLiteral("all"),
                                            QStringLiteral("location")};
    QTest::newRow("set all") << QStringList{QStringLiteral("set"), QStringLiteral("all"),
                                            QStringLiteral("location=x")};
}

// "all" over a file without any unit did nothing and said it had succeeded.
void TestCliUsage::siteWithoutUnitsIsRefused()
{
    QFETCH(QStringList, command);
    const QString empty = dir.filePath(QStringLiteral("empty.ccf"));
    // The startup store is saved as it is, without giving any slot an address, so the file is
    // readable and only its lack of units can be the reason for the refusal.
    QVERIFY(SaveSite(*StartupStore(), empty));
    const QByteArray before = FileBytes(empty);
    const CliRun run = RunCli(QStringList{command[0], empty} + command.mid(1));
    QCOMPARE(run.exitCode, 2);
    QCOMPARE(run.out, QByteArray());
    QCOMPARE(run.ErrorLines().size(), 1);
    QVERIFY2(run.ErrorLines()[0].contains("empty.ccf"), run.err.constData());
    QCOMPARE(FileBytes(empty), before);
}

void TestCliUsage::helpOnEveryCommand_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("usage");

    QTest::newRow("program") << QStringList{QStringLiteral("--help")}
                             << "Použitie: lumivar-cli PRÍKAZ";
    // These rows ask with -h, the first and the last row with --help, so both spellings are
    // covered.
    for (const char *command : {"read", "write", "diff", "erase-log", "report", "list", "scan",
                                "get", "set", "export", "import", "map"}) {
        QTest::newRow(command)
            << QStringList{QString::fromLatin1(command), QStringLiteral("-h")}
            << QStringLiteral("Použitie: lumivar-cli %1 ").arg(QString::fromLatin1(command));
    }
    // The request for help comes last, after arguments that would otherwise start a read. No x.ccf
    // is made by this test, so help has to win over opening the file.
    QTest::newRow("after arguments") << QStringList{QStringLiteral("read"), QStringLiteral("x.ccf"),
                                                    QStringLiteral("all"), QStringLiteral("--help")}
                                     << "Použitie: lumivar-cli read ";
}

void TestCliUsage::helpOnEveryCommand()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, usage);

    const CliRun run = RunCli(arguments);
    // Help that was asked for is a success and goes to stdout, unlike a usage error, which gives 2
    // and writes to stderr only.
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, QByteArray());
    const QString help = QString::fromUtf8(run.out);
    QVERIFY2(help.startsWith(usage), run.out.constData());
    // Numbers such as the default port are filled in, none is left as a placeholder.
    QVERIFY2(!help.contains(u'%'), run.out.constData());
}

QTEST_GUILESS_MAIN(TestCliUsage)
#include "TestCliUsage.moc"
