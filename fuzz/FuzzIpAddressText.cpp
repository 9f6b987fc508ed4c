// The dotted-address check and PackedIp on arbitrary texts, the input read once as UTF-8 and
// once as UTF-16. The check is compared with a plain reading of the dotted form; every text it
// accepts packs to the address's octets in text order, and where no group has leading zeros
// Qt's own address parser agrees on the address.

#include "FuzzSupport.h"

#include <QHostAddress>
#include <QList>
#include <QString>
#include <QStringView>
#include <QtEndian>

#include <IpAddressText.h>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace {

struct DottedAddress
{
    std::array<quint32, 4> octets{};
    bool leadingZeros = false;
};

// Four groups of one or more ASCII digits, each at most 255, in at most 15 characters.
std::optional<DottedAddress> ReadDotted(QStringView text)
{
    if (text.size() > 15)
        return std::nullopt;
    const QList<QStringView> groups = text.split(u'.');
    if (groups.size() != 4)
        return std::nullopt;
    DottedAddress address;
    for (qsizetype g = 0; g < groups.size(); ++g) {
        const QStringView group = groups[g];
        if (group.isEmpty())
            return std::nullopt;
        quint32 value = 0;
        for (QChar c : group) {
            if (c < u'0' || c > u'9')
                return std::nullopt;
            value = value * 10 + (c.unicode() - u'0');
            if (value > 255)
                return std::nullopt;
        }
        address.octets[std::size_t(g)] = value;
        address.leadingZeros = address.leadingZeros || (group.size() > 1 && group[0] == u'0');
    }
    return address;
}

void Check(QStringView text)
{
    const quint32 packed = PackedIp(text);
    const bool valid = IsValidIpText(text);
    const std::optional<DottedAddress> dotted = ReadDotted(text);
    Require(valid == (text.isEmpty() || dotted.has_value()),
            "the check accepts the empty text and four groups of digits up to 255, nothing else");
    if (text.isEmpty())
        Require(packed == 0, "the empty text packs to 0");
    if (!dotted)
        return;

    const auto &o = dotted->octets;
    Require(packed == (o[0] | o[1] << 8 | o[2] << 16 | o[3] << 24),
            "a valid address packs to its octets, the first in the lowest byte");
    if (dotted->leadingZeros)
        return;
    QHostAddress address;
    Require(address.setAddress(text.toString()) &&
                address.protocol() == QAbstractSocket::IPv4Protocol,
            "Qt reads a valid address");
    Require(qbswap(address.toIPv4Address()) == packed, "Qt reads the same octets");
    Require(address.toString() == text, "a valid address without leading zeros is canonical");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    Check(QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size)));
    std::vector<char16_t> units(size / 2);
    for (std::size_t i = 0; i < units.size(); ++i)
        units[i] = char16_t(data[2 * i] | data[2 * i + 1] << 8);
    Check(QStringView(units.data(), qsizetype(units.size())));
    return 0;
}
