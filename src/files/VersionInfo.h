#pragma once

#include <QByteArray>
#include <QString>

// The program's version information: the ten texts of the string table of the first
// translation listed in the block. A key the table lacks gives an empty text; a block without a
// translation list leaves every text empty and the object not valid.
class TVersionInfo final
{
public:
    // Reads the running program's own version information.
    TVersionInfo();
    // Reads a block in the form ProgramVersionBlock() returns.
    explicit TVersionInfo(const QByteArray &block);

    bool Valid() const { return valid; }

    const QString &CompanyName() const { return companyName; }
    const QString &FileDescription() const { return fileDescription; }
    const QString &FileVersion() const { return fileVersion; }
    const QString &InternalName() const { return internalName; }
    const QString &LegalCopyright() const { return legalCopyright; }
    const QString &LegalTrademarks() const { return legalTrademarks; }
    const QString &OriginalFilename() const { return originalFilename; }
    const QString &ProductName() const { return productName; }
    const QString &ProductVersion() const { return productVersion; }
    const QString &Comments() const { return comments; }

private:
    void Read(const QByteArray &block);

    QByteArray data;
    bool valid = false;
    QString companyName;
    QString fileDescription;
    QString fileVersion;
    QString internalName;
    QString legalCopyright;
    QString legalTrademarks;
    QString originalFilename;
    QString productName;
    QString productVersion;
    QString comments;
};
