#include "ProgramVersionBlock.h"

#include <QString>

#include <vector>
#include <windows.h>

// Turns the version resource of the running program into the line form TVersionInfo reads, so
// that the first-translation rule and the key list live in one place for every platform.
QByteArray ProgramVersionBlock()
{
    std::vector<wchar_t> path(32768);
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
    if (length == 0 || length >= path.size())
        return {};
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeW(path.data(), &handle);
    if (size == 0)
        return {};
    std::vector<char> data(size);
    if (!GetFileVersionInfoW(path.data(), 0, size, data.data()))
        return {};

    struct Translation
    {
        WORD language;
        WORD codePage;
    };
    void *table = nullptr;
    UINT tableBytes = 0;
    if (!VerQueryValueW(data.data(), L"\\VarFileInfo\\Translation", &table, &tableBytes))
        return {};
    const auto *translations = static_cast<const Translation *>(table);
    const UINT count = tableBytes / sizeof(Translation);

    static const wchar_t *const keys[] = {
        L"CompanyName",    L"FileDescription", L"FileVersion",      L"InternalName",
        L"LegalCopyright", L"LegalTrademarks", L"OriginalFilename", L"ProductName",
        L"ProductVersion", L"Comments"};

    QString lines = QStringLiteral("\\VarFileInfo\\Translation=");
    for (UINT i = 0; i < count; ++i) {
        lines += QString::asprintf("%s%04x%04x", i == 0 ? "" : " ", translations[i].language,
                                   translations[i].codePage);
    }
    lines += u'\n';
    for (UINT i = 0; i < count; ++i) {
        const QString prefix = QString::asprintf(
            "\\StringFileInfo\\%04x%04x\\", translations[i].language, translations[i].codePage);
        for (const wchar_t *key : keys) {
            const QString subBlock = prefix + QString::fromWCharArray(key);
            void *value = nullptr;
            UINT valueLength = 0;
            if (!VerQueryValueW(data.data(), reinterpret_cast<LPCWSTR>(subBlock.utf16()), &value,
                                &valueLength) ||
                valueLength == 0)
                continue;
            QString text = QString::fromWCharArray(static_cast<const wchar_t *>(value));
            text.replace(u'\n', u' ').replace(u'\r', u' ');
            lines += subBlock + u'=' + text + u'\n';
        }
    }
    return lines.toUtf8();
}
