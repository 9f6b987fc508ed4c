#include "UiFont.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QStringList>

namespace {

constexpr int PixelSize = 11;

QFont Sized(const QString &family)
{
    QFont font;
    if (!family.isEmpty())
        font.setFamilies({family});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(PixelSize);
    return font;
}

// Some stand-ins for Tahoma (Wine's) keep its widths but are too short for Slovak: the accents of
// capitals would stand above the line and be cut off at the top of a label.
bool HoldsAccentedCapitals(const QFont &font)
{
    const QFontMetrics metrics(font);
    for (const QChar capital : QStringView(u"ČŠŽĽĎŤŇÁÉÍÓÚÝ")) {
        if (-metrics.boundingRect(capital).top() > metrics.ascent())
            return false;
    }
    return true;
}

QString ChosenFamily()
{
    // Where Tahoma is missing, PT Sans is nowhere wider, with the same digits and line height.
    const QString designed[] = {QStringLiteral("Tahoma"), QStringLiteral("PT Sans")};
    const auto usable = [](const QString &family) {
        const QFont font = Sized(family);
        return QFontInfo(font).family() == family && HoldsAccentedCapitals(font);
    };
    if (!usable(designed[1])) {
        // Where Debian's fonts-paratype puts it, for a start that does not see the system's
        // font configuration.
        for (const char *file : {"/usr/share/fonts/truetype/paratype/PTS55F.ttf",
                                 "/usr/share/fonts/truetype/paratype/PTS75F.ttf"})
            QFontDatabase::addApplicationFont(QString::fromLatin1(file));
    }
    for (const QString &family : designed) {
        if (usable(family))
            return family;
    }
    return QString();
}

} // namespace

QFont UiFont()
{
    static const QString family = ChosenFamily(); // the platform's sans-serif when empty
    return Sized(family);
}
