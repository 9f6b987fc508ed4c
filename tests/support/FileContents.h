#pragma once

// What the window's file commands wrote, as tests look at it.

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>

#ifdef Q_OS_WIN
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#endif

inline QByteArray Contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

#ifdef Q_OS_WIN
// Under Wine the host's pdftotext runs as well, through the drive Wine gives the root folder. Wine
// neither waits for a Linux program nor hands it our pipes: it reads and writes files in the
// host's /tmp, and the text is there once the host's shell has renamed it into place.
inline QString HostPdfText(const QString &path)
{
    QTemporaryDir folder(QStringLiteral("Z:/tmp/pdftext-XXXXXX"));
    const QString pdf = folder.filePath(QStringLiteral("sheets.pdf"));
    const QString text = folder.filePath(QStringLiteral("sheets.txt"));
    if (!folder.isValid() || !QFile::copy(path, pdf))
        return QString();
    const auto host = [](const QString &zPath) { return zPath.mid(2); }; // Z:/tmp/x is /tmp/x
    const QString script = QStringLiteral("/usr/bin/pdftotext -layout -enc UTF-8 $1 $2.part && "
                                          "/bin/mv $2.part $2");
    if (!QProcess::startDetached(
            QStringLiteral("Z:/bin/sh"),
            {QStringLiteral("-c"), script, QStringLiteral("sh"), host(pdf), host(text)}) ||
        !QTest::qWaitFor([&] { return QFile::exists(text); }, 30000))
        return QString();
    return QString::fromUtf8(Contents(text));
}
#endif

// The text of a PDF laid out as printed, pages separated by form feeds (pdftotext).
inline QString PdfText(const QString &path)
{
#ifdef Q_OS_WIN
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty() &&
        QFile::exists(QStringLiteral("Z:/usr/bin/pdftotext")))
        return HostPdfText(path);
#endif
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"),
                    {QStringLiteral("-layout"), path, QStringLiteral("-")});
    if (!pdftotext.waitForFinished(30000))
        return QString();
    return QString::fromUtf8(pdftotext.readAllStandardOutput());
}
