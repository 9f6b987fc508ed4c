#include "CcfElements.h"
#include "ConfigurationFile.h"
#include "FileErrorReason.h"
#include "SaveWhole.h"

#include <QXmlStreamWriter>

namespace {

QString ElementName(std::u16string_view name)
{
    return QString::fromRawData(reinterpret_cast<const QChar *>(name.data()),
                                qsizetype(name.size()));
}

// XML 1.0 cannot carry most control characters or halves of surrogate pairs, not even as
// references; a unit's name that holds one must not make every later save fail, so such
// characters become U+FFFD.
QString XmlText(QStringView value)
{
    QString text = value.toString();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const char16_t u = c.unicode();
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ++i;
        } else if ((u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r') || u == 0xFFFE ||
                   u == 0xFFFF || c.isSurrogate()) {
            text[i] = QChar::ReplacementCharacter;
        }
    }
    return text;
}

void WriteText(QXmlStreamWriter &xml, const QString &name, QStringView value)
{
    if (value.isEmpty()) {
        xml.writeEmptyElement(name);
        return;
    }
    // A carriage return written as it is would come back as a line feed (XML readers normalise
    // line ends); as a character reference it comes back as it was.
    const QString text = XmlText(value);
    xml.writeStartElement(name);
    qsizetype from = 0;
    for (qsizetype cr = text.indexOf(u'\r'); cr >= 0; cr = text.indexOf(u'\r', from)) {
        xml.writeCharacters(text.mid(from, cr - from));
        xml.writeEntityReference(QStringLiteral("#13"));
        from = cr + 1;
    }
    xml.writeCharacters(text.mid(from));
    xml.writeEndElement();
}

// Writes the rows under `row` (-1: the unit's own) for element `item` of the table they are in.
void WriteChildren(QXmlStreamWriter &xml, const ControllerRecord &record, int row, int item)
{
    const QString index = QStringLiteral("index");
    for (const int child : CcfChildren{row}) {
        const CcfElement &e = CcfUnitElements[child];
        const QString name = ElementName(e.Name());
        switch (e.kind) {
        case CcfKind::Integer:
        case CcfKind::Address:
            xml.writeTextElement(name,
                                 QString::number((e.saved ? e.saved : e.number)(record, item)));
            break;
        case CcfKind::Text:
            WriteText(xml, name, e.text(record));
            break;
        case CcfKind::Group:
            xml.writeStartElement(name);
            WriteChildren(xml, record, child, item);
            xml.writeEndElement();
            break;
        case CcfKind::RecordTable:
        case CcfKind::NumberTable:
            xml.writeStartElement(name);
            for (int k = 0; k < e.count; ++k) {
                xml.writeStartElement(ElementName(e.item));
                xml.writeAttribute(index, QString::number(k));
                if (e.kind == CcfKind::RecordTable)
                    WriteChildren(xml, record, child, k);
                else
                    xml.writeCharacters(QString::number((e.saved ? e.saved : e.number)(record, k)));
                xml.writeEndElement();
            }
            xml.writeEndElement();
            break;
        }
    }
}

void WriteUnit(QXmlStreamWriter &xml, const ControllerRecord &record, int slot)
{
    xml.writeStartElement(QStringLiteral("controller"));
    xml.writeAttribute(QStringLiteral("index"), QString::number(slot));
    WriteChildren(xml, record, -1, 0);
    if (!record.identity.isNull()) {
        xml.writeTextElement(CcfIdentityElement.toString(),
                             record.identity.toString(QUuid::WithoutBraces));
    }
    xml.writeEndElement();
}

} // namespace

FileResult WriteConfiguration(const TControllersConfig &store, QIODevice &device,
                              const QString &versionText, const QDateTime &created)
{
    QXmlStreamWriter xml(&device);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(2);
    xml.writeStartDocument();
    xml.writeStartElement(ConfigurationRootName.toString());
    xml.writeAttribute(QStringLiteral("version"), versionText);
    const QDate date = created.date();
    const QTime time = created.time();
    xml.writeAttribute(QStringLiteral("created"),
                       QString::asprintf("%2d.%2d.%4d  %02d:%02d:%02d", date.day(), date.month(),
                                         date.year(), time.hour(), time.minute(), time.second()));
    for (int slot = 0; slot < TControllersConfig::SlotCount; ++slot)
        WriteUnit(xml, store.Record(slot), slot);
    xml.writeEndDocument();

    FileResult result;
    if (xml.hasError()) {
        // A file's reason comes in Slovak; a device of another kind words its own.
        const auto *file = qobject_cast<const QFileDevice *>(&device);
        result.ok = false;
        result.error = QStringLiteral("Konfiguráciu sa nepodarilo zapísať: %1.")
                           .arg(file ? FileErrorReason(*file) : device.errorString());
    }
    return result;
}

FileResult WriteConfiguration(const TControllersConfig &store, const QString &path,
                              const QString &versionText, const QDateTime &created)
{
    return SaveFileWhole(path, [&](QIODevice &file) {
        return WriteConfiguration(store, file, versionText, created).ok;
    });
}
