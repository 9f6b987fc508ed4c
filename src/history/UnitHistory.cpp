#include "UnitHistory.h"

#include "HistoryDatabase.h"
#include "IpAddressText.h"
#include "UnitFields.h"

#include <QHash>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QVariant>

namespace {

QString NotRecorded(const QString &reason)
{
    return QStringLiteral("História jednotky nebola zaznamenaná: %1.").arg(reason);
}

QString NotRead(const QString &reason)
{
    return QStringLiteral("Históriu sa nepodarilo prečítať: %1.").arg(reason);
}

qint64 Ms(const QDateTime &moment)
{
    return moment.toMSecsSinceEpoch();
}

QDateTime Moment(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
}

// The editor section of each field, by name.
const QHash<QString, EditorSection> &SectionOfField()
{
    static const QHash<QString, EditorSection> sections = [] {
        QHash<QString, EditorSection> map;
        for (const UnitField &field : UnitFields()) {
            if (const std::optional<EditorSection> section = EditorSectionOf(field))
                map.insert(field.name, *section);
        }
        return map;
    }();
    return sections;
}

int PositionOf(const QString &field)
{
    static const QHash<QString, int> positions = [] {
        QHash<QString, int> map;
        for (int i = 0; i < UnitFields().size(); ++i)
            map.insert(UnitFields()[i].name, i);
        return map;
    }();
    return positions.value(field, -1);
}

// A text as the database keeps it: never NULL.
QString Stored(const QString &text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

} // namespace

class UnitHistory::Private
{
public:
    Private(const QString &path, int busyTimeoutMs) : db(path, busyTimeoutMs) {}

    void RecordIn(const UnitSnapshot &snapshot);
    void CloseUnlessKept()
    {
        if (keptOpen == 0)
            db.Close();
    }

    HistoryDatabase db;
    int keptOpen = 0; // KeptOpen objects alive
};

UnitHistory::KeptOpen::KeptOpen(UnitHistory &history) : history(history)
{
    ++history.d->keptOpen;
}

UnitHistory::KeptOpen::~KeptOpen()
{
    --history.d->keptOpen;
    history.d->CloseUnlessKept();
}

void UnitHistory::Private::RecordIn(const UnitSnapshot &snapshot)
{
    const qint64 now =
        Ms(snapshot.taken.isValid() ? snapshot.taken : QDateTime::currentDateTimeUtc());

    QSqlQuery unitQuery =
        db.Prepared(QStringLiteral("SELECT id, seen_at, seen_sections FROM units "
                                   "WHERE host = ? AND port = ? AND identity = ?"));
    unitQuery.addBindValue(Stored(CanonicalIpText(snapshot.host)));
    unitQuery.addBindValue(int(snapshot.port));
    unitQuery.addBindValue(Stored(snapshot.identity));
    HistoryDatabase::Run(unitQuery);
    qint64 unit = 0;
    qint64 seenAt = 0;
    SectionSet seenSections = 0;
    if (unitQuery.next()) {
        unit = unitQuery.value(0).toLongLong();
        seenAt = unitQuery.value(1).toLongLong();
        seenSections = SectionSet(unitQuery.value(2).toUInt());
    } else {
        QSqlQuery insert = db.Prepared(
            QStringLiteral("INSERT INTO units (host, port, identity) VALUES (?, ?, ?)"));
        insert.addBindValue(Stored(CanonicalIpText(snapshot.host)));
        insert.addBindValue(int(snapshot.port));
        insert.addBindValue(Stored(snapshot.identity));
        HistoryDatabase::Run(insert);
        unit = insert.lastInsertId().toLongLong();
    }
    unitQuery.finish();

    // What the history holds of the unit in the snapshot's sections: each section's fields from
    // the newest version that has it.
    QHash<QString, QString> known;
    qint64 newest = 0;
    QString newestFirmware;
    {
        QSqlQuery latest = db.Prepared(QStringLiteral(
            "SELECT id, sections, firmware FROM versions WHERE unit = ? ORDER BY id DESC"));
        latest.addBindValue(unit);
        HistoryDatabase::Run(latest);
        SectionSet wanted = snapshot.sections;
        QList<std::pair<qint64, SectionSet>> sources;
        while (wanted != 0 && latest.next()) {
            const qint64 id = latest.value(0).toLongLong();
            if (newest == 0) {
                newest = id;
                newestFirmware = latest.value(2).toString();
            }
            const SectionSet has = SectionSet(latest.value(1).toUInt()) & wanted;
            if (has != 0) {
                sources.append({id, has});
                wanted &= ~has;
            }
        }
        latest.finish();
        QSqlQuery fields =
            db.Prepared(QStringLiteral("SELECT name, value FROM fields WHERE version = ?"));
        for (const auto &[id, has] : sources) {
            fields.addBindValue(id);
            HistoryDatabase::Run(fields);
            while (fields.next()) {
                const QString name = fields.value(0).toString();
                const auto section = SectionOfField().constFind(name);
                if (section != SectionOfField().cend() && (has & SectionBit(*section)) != 0)
                    known.insert(name, fields.value(1).toString());
            }
        }
    }

    int changed = 0;
    for (const SnapshotField &field : snapshot.fields) {
        const auto held = known.constFind(field.name);
        if (held == known.cend() || *held != field.value)
            ++changed;
    }
    const bool firmwareSame = snapshot.firmware.isEmpty() || snapshot.firmware == newestFirmware;

    if (newest != 0 && changed == 0 && firmwareSame) {
        QSqlQuery touch =
            db.Prepared(QStringLiteral("UPDATE versions SET last_seen = ? WHERE id = ?"));
        touch.addBindValue(now);
        touch.addBindValue(newest);
        HistoryDatabase::Run(touch);
    } else {
        QSqlQuery insert = db.Prepared(QStringLiteral(
            "INSERT INTO versions (unit, taken, last_seen, kind, sections, changed, own_address, "
            "name, firmware, site_file) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        insert.addBindValue(unit);
        insert.addBindValue(now);
        insert.addBindValue(now);
        insert.addBindValue(int(snapshot.kind));
        insert.addBindValue(snapshot.sections);
        insert.addBindValue(changed);
        insert.addBindValue(Stored(snapshot.ownAddress));
        insert.addBindValue(Stored(snapshot.name));
        insert.addBindValue(
            Stored(snapshot.firmware.isEmpty() ? newestFirmware : snapshot.firmware));
        insert.addBindValue(Stored(snapshot.siteFile));
        HistoryDatabase::Run(insert);
        const qint64 version = insert.lastInsertId().toLongLong();
        QSqlQuery field = db.Prepared(QStringLiteral(
            "INSERT INTO fields (version, position, name, value) VALUES (?, ?, ?, ?)"));
        for (int i = 0; i < snapshot.fields.size(); ++i) {
            const SnapshotField &f = snapshot.fields[i];
            const int position = PositionOf(f.name);
            field.bindValue(0, version);
            field.bindValue(1, position < 0 ? UnitFields().size() + i : position);
            field.bindValue(2, f.name);
            field.bindValue(3, Stored(f.value));
            HistoryDatabase::Run(field);
        }
    }

    // Sections recorded in a chain of contacts close together all count as known.
    const bool chained = seenAt != 0 && now - seenAt <= KnownForMs && now >= seenAt;
    QSqlQuery seen =
        db.Prepared(QStringLiteral("UPDATE units SET seen_at = ?, seen_sections = ? WHERE id = ?"));
    seen.addBindValue(now);
    seen.addBindValue((chained ? seenSections : 0u) | snapshot.sections);
    seen.addBindValue(unit);
    HistoryDatabase::Run(seen);
}

UnitHistory::UnitHistory(const QString &path, int busyTimeoutMs)
    : d(std::make_unique<Private>(path, busyTimeoutMs))
{}

UnitHistory::~UnitHistory() = default;

QString UnitHistory::DefaultPath()
{
    const QString overridden = qEnvironmentVariable("LUMIVAR_HISTORY");
    if (!overridden.isEmpty())
        return overridden;
    // The generic folder, not the application's: the window and lumivar-cli are two programs
    // that keep one history.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/lumivar/history.sqlite");
}

const QString &UnitHistory::Path() const
{
    return d->db.Path();
}

HistoryResult UnitHistory::Record(const UnitSnapshot &snapshot)
{
    return RecordAll({snapshot});
}

HistoryResult UnitHistory::RecordAll(const QList<UnitSnapshot> &snapshots)
{
    // No connection stays open between calls: SQLite's locks belong to the process and any
    // close of the file in it (a file dialog listing the folder) drops them, after which
    // another program takes the journal for abandoned and removes it.
    HistoryDatabase &db = d->db;
    const auto closeAfter = qScopeGuard([this] { d->CloseUnlessKept(); });
    HistoryResult result;
    const auto withNotice = [&db](const QString &message) {
        const QString notice = db.TakeNotice();
        return notice.isEmpty() ? message : message.isEmpty() ? notice : notice + u' ' + message;
    };
    const QString reason = db.Open();
    if (!reason.isEmpty()) {
        result.message = withNotice(NotRecorded(reason));
        return result;
    }
    bool reopened = false;
    for (qsizetype next = 0; next < snapshots.size();) {
        try {
            db.Exec(QStringLiteral("BEGIN IMMEDIATE"));
            try {
                d->RecordIn(snapshots[next]);
                db.Exec(QStringLiteral("COMMIT"));
            } catch (const HistoryFailure &) {
                db.Rollback();
                throw;
            }
            ++next;
        } catch (const HistoryFailure &failure) {
            // Damage found only now: set the file aside and record into a new one, once.
            if (!reopened && HistoryDatabase::IsDamage(failure.error)) {
                reopened = true;
                const QString reason = db.ReopenDamaged();
                if (reason.isEmpty())
                    continue;
                result.message = withNotice(NotRecorded(reason));
                return result;
            }
            // After one failure the rest would only wait out the same lock again.
            result.message = withNotice(NotRecorded(HistoryDatabase::Reason(failure.error)));
            return result;
        }
    }
    result.recorded = true;
    result.message = withNotice(QString());
    return result;
}

bool UnitHistory::HoldsCurrent(const QString &host, quint16 port, const QString &identity,
                               SectionSet sections)
{
    HistoryDatabase &db = d->db;
    const auto closeAfter = qScopeGuard([this] { d->CloseUnlessKept(); });
    if (!db.Open().isEmpty())
        return false;
    try {
        QSqlQuery query =
            db.Prepared(QStringLiteral("SELECT seen_at, seen_sections FROM units "
                                       "WHERE host = ? AND port = ? AND identity = ?"));
        query.addBindValue(Stored(CanonicalIpText(host)));
        query.addBindValue(int(port));
        query.addBindValue(Stored(identity));
        HistoryDatabase::Run(query);
        if (!query.next())
            return false;
        const qint64 since = QDateTime::currentMSecsSinceEpoch() - query.value(0).toLongLong();
        const SectionSet seen = SectionSet(query.value(1).toUInt());
        return since >= 0 && since <= KnownForMs && (sections & ~seen) == 0;
    } catch (const HistoryFailure &) {
        return false;
    }
}

QList<HistoryVersion> UnitHistory::Versions(const QString &host, quint16 port, QString *error)
{
    HistoryDatabase &db = d->db;
    const auto closeAfter = qScopeGuard([this] { d->CloseUnlessKept(); });
    QList<HistoryVersion> versions;
    const QString reason = db.Open();
    const QString notice = db.TakeNotice();
    if (error)
        *error = notice;
    if (!reason.isEmpty()) {
        if (error)
            *error = (notice.isEmpty() ? QString() : notice + u' ') + NotRead(reason);
        return versions;
    }
    try {
        QSqlQuery query = db.Prepared(QStringLiteral(
            "SELECT v.id, v.taken, v.last_seen, v.kind, v.sections, v.changed, v.own_address, "
            "v.name, v.firmware, v.site_file, u.identity FROM versions v "
            "JOIN units u ON u.id = v.unit WHERE u.host = ? AND u.port = ? ORDER BY v.id DESC"));
        query.setForwardOnly(true);
        query.addBindValue(Stored(CanonicalIpText(host)));
        query.addBindValue(int(port));
        HistoryDatabase::Run(query);
        while (query.next()) {
            HistoryVersion version;
            version.id = query.value(0).toLongLong();
            version.taken = Moment(query.value(1).toLongLong());
            version.lastSeen = Moment(query.value(2).toLongLong());
            version.kind = SnapshotKind(query.value(3).toInt());
            version.sections = SectionSet(query.value(4).toUInt());
            version.changed = query.value(5).toInt();
            version.ownAddress = query.value(6).toString();
            version.name = query.value(7).toString();
            version.firmware = query.value(8).toString();
            version.siteFile = query.value(9).toString();
            version.identity = query.value(10).toString();
            versions.append(version);
        }
    } catch (const HistoryFailure &failure) {
        if (error)
            *error = NotRead(HistoryDatabase::Reason(failure.error));
        versions.clear();
    }
    return versions;
}

std::optional<UnitSnapshot> UnitHistory::Version(qint64 id, QString *error)
{
    HistoryDatabase &db = d->db;
    const auto closeAfter = qScopeGuard([this] { d->CloseUnlessKept(); });
    const QString reason = db.Open();
    db.TakeNotice();
    if (!reason.isEmpty()) {
        if (error)
            *error = NotRead(reason);
        return std::nullopt;
    }
    try {
        QSqlQuery query = db.Prepared(QStringLiteral(
            "SELECT u.host, u.port, v.taken, v.kind, v.sections, v.own_address, v.name, "
            "v.firmware, v.site_file, u.identity FROM versions v JOIN units u ON u.id = v.unit "
            "WHERE v.id = ?"));
        query.addBindValue(id);
        HistoryDatabase::Run(query);
        if (!query.next()) {
            if (error)
                *error = QStringLiteral("V histórii nie je verzia %1.").arg(id);
            return std::nullopt;
        }
        UnitSnapshot snapshot;
        snapshot.host = query.value(0).toString();
        snapshot.port = quint16(query.value(1).toUInt());
        snapshot.taken = Moment(query.value(2).toLongLong());
        snapshot.kind = SnapshotKind(query.value(3).toInt());
        snapshot.sections = SectionSet(query.value(4).toUInt()) & AllSections;
        snapshot.ownAddress = query.value(5).toString();
        snapshot.name = query.value(6).toString();
        snapshot.firmware = query.value(7).toString();
        snapshot.siteFile = query.value(8).toString();
        snapshot.identity = query.value(9).toString();
        query.finish();
        QSqlQuery fields = db.Prepared(
            QStringLiteral("SELECT name, value FROM fields WHERE version = ? ORDER BY position"));
        fields.setForwardOnly(true);
        fields.addBindValue(id);
        HistoryDatabase::Run(fields);
        while (fields.next()) {
            QString value = fields.value(1).toString();
            if (value.isNull())
                value = QStringLiteral("");
            snapshot.fields.append({fields.value(0).toString(), value});
        }
        return snapshot;
    } catch (const HistoryFailure &failure) {
        if (error)
            *error = NotRead(HistoryDatabase::Reason(failure.error));
        return std::nullopt;
    }
}
