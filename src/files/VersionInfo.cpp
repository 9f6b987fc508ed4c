#include "VersionInfo.h"

#include "ProgramVersionBlock.h"

#include <QHash>
#include <QStringList>

namespace {

QHash<QString, QString> SubBlocks(const QByteArray &block)
{
    QHash<QString, QString> values;
    const QStringList lines = QString::fromUtf8(block).split(u'\n', Qt::SkipEmptyParts);
    for (const QString &line : lines) {
        const qsizetype equals = line.indexOf(u'=');
        if (equals <= 0)
            continue;
        QString value = line.mid(equals + 1);
        if (value.endsWith(u'\r'))
            value.chop(1);
        values.insert(line.left(equals), value);
    }
    return values;
}

} // namespace

TVersionInfo::TVersionInfo() : TVersionInfo(ProgramVersionBlock())
{}

TVersionInfo::TVersionInfo(const QByteArray &block)
{
    Read(block);
}

void TVersionInfo::Read(const QByteArray &block)
{
    if (block.isEmpty())
        return;
    data = block;
    const QHash<QString, QString> values = SubBlocks(data);

    const auto translations = values.constFind(QStringLiteral("\\VarFileInfo\\Translation"));
    if (translations == values.cend())
        return;
    const QStringList pairs = translations->split(u' ', Qt::SkipEmptyParts);
    if (pairs.isEmpty())
        return;
    bool isHex = false;
    const uint first = pairs.first().toUInt(&isHex, 16);
    if (!isHex || pairs.first().size() != 8)
        return;
    const QString prefix =
        QString::asprintf("\\StringFileInfo\\%04x%04x\\", first >> 16, first & 0xFFFF);

    const auto value = [&](const char *key) { return values.value(prefix + QLatin1String(key)); };
    companyName = value("CompanyName");
    fileDescription = value("FileDescription");
    fileVersion = value("FileVersion");
    internalName = value("InternalName");
    legalCopyright = value("LegalCopyright");
    legalTrademarks = value("LegalTrademarks");
    originalFilename = value("OriginalFilename");
    productName = value("ProductName");
    productVersion = value("ProductVersion");
    comments = value("Comments");
    valid = true;
}
