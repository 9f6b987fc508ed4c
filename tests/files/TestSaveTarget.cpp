// A save writes a new file and renames it over the old one: only a regular file is replaced so.
// What is at the name and is no regular file (a named pipe, a folder) is refused with the reason
// and left as it was; a symbolic link to a regular file is followed.

#include "SaveWhole.h"
#include "UnusualFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {

enum class Target
{
    RegularFile,
    NamedPipe,
    Folder,
    LinkToFile,
};

QByteArray Contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

class TestSaveTarget final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void saveReplacesOnlyRegularFiles_data();
    void saveReplacesOnlyRegularFiles();
};

void TestSaveTarget::saveReplacesOnlyRegularFiles_data()
{
    QTest::addColumn<Target>("target");
    QTest::addColumn<QString>("refusal"); // empty: saved
    QTest::newRow("regular file") << Target::RegularFile << QString();
    QTest::newRow("named pipe") << Target::NamedPipe << QStringLiteral("nie je to obyčajný súbor");
    QTest::newRow("folder") << Target::Folder << QStringLiteral("je to priečinok");
    QTest::newRow("link to a file") << Target::LinkToFile << QString();
}

void TestSaveTarget::saveReplacesOnlyRegularFiles()
{
    QFETCH(Target, target);
    QFETCH(QString, refusal);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("site.csv"));
    const QString linked = dir.filePath(QStringLiteral("linked.csv"));
    switch (target) {
    case Target::RegularFile:
        QVERIFY(WriteFile(path, "old"));
        break;
    case Target::NamedPipe:
#ifdef Q_OS_WIN
        QSKIP(NoNamedPipeInFolder);
#endif
        QVERIFY(MakeNamedPipe(path));
        break;
    case Target::Folder:
        QVERIFY(QDir().mkdir(path));
        break;
    case Target::LinkToFile:
#ifdef Q_OS_WIN
        QSKIP("Windows makes shortcuts, not symbolic links, from QFile::link");
#endif
        QVERIFY(WriteFile(linked, "old"));
        QVERIFY(QFile::link(linked, path));
        break;
    }

    const FileResult saved =
        SaveFileWhole(path, [](QIODevice &file) { return file.write("new") == 3; });
    if (refusal.isEmpty()) {
        QVERIFY2(saved.ok, qPrintable(saved.error));
        QCOMPARE(Contents(path), QByteArray("new"));
    } else {
        QVERIFY(!saved.ok);
        QVERIFY2(saved.error.contains(refusal), qPrintable(saved.error));
    }
    // Whatever was at the name is still there, of its kind.
    const QFileInfo after(path);
    switch (target) {
    case Target::RegularFile:
        QVERIFY(after.isFile() && !after.isSymLink());
        break;
    case Target::NamedPipe:
        QVERIFY(!after.isFile() && !after.isDir() && after.exists());
        break;
    case Target::Folder:
        QVERIFY(after.isDir());
        break;
    case Target::LinkToFile:
        QVERIFY(after.isSymLink());
        QCOMPARE(Contents(linked), QByteArray("new"));
        break;
    }
}

QTEST_GUILESS_MAIN(TestSaveTarget)
#include "TestSaveTarget.moc"
