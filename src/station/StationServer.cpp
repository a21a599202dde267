#include "station/StationServer.h"

#include "db/Engine.h"
#include "db/Location.h"
#include "db/Schema.h"

namespace station {

namespace {

const db::TableDef& StationTable() {
    static const db::TableDef table{
        QLatin1String(kTable),
        false,
        {{QLatin1String(kColumn), db::ColumnType::Text, "the lab server this station records to"}},
        {},
        {}};
    return table;
}

QString QuotedTable() {
    return db::QuoteIdentifier(QLatin1String(kTable));
}

db::Connection OpenStationFile(const QString& stationFile, db::OpenMode mode) {
    return db::Connection(stationFile, db::DatabasePassword(), mode);
}

}  // namespace

QString ServerOf(const QString& stationFile) {
    db::Connection connection = OpenStationFile(stationFile, db::OpenMode::ReadOnly);
    if (!connection.tableExists(QLatin1String(kTable))) return QString();
    db::Statement select =
        connection.prepare(QStringLiteral("SELECT %1 FROM %2")
                               .arg(db::QuoteIdentifier(QLatin1String(kColumn)), QuotedTable()));
    while (select.step()) {
        const QString location = select.value(0).toString().trimmed();
        if (!location.isEmpty()) return location;
    }
    return QString();
}

void PointAt(const QString& stationFile, const QString& serverLocation) {
    if (!db::IsServerLocation(serverLocation)) {
        throw db::Error(db::errors::CannotOpenFile,
                        QStringLiteral("'%1' is not a server's address; a station is pointed at "
                                       "postgresql://user:password@host/database.")
                            .arg(db::LocationForMessages(serverLocation)));
    }
    db::Connection connection = OpenStationFile(stationFile, db::OpenMode::ReadWrite);
    connection.createTable(StationTable());
    db::Transaction transaction(connection);
    connection.execute(QStringLiteral("DELETE FROM %1").arg(QuotedTable()));
    connection.insert(QLatin1String(kTable), {QLatin1String(kColumn)}, {serverLocation});
    transaction.commit();
}

bool Unpoint(const QString& stationFile) {
    db::Connection connection = OpenStationFile(stationFile, db::OpenMode::ReadWrite);
    if (!connection.tableExists(QLatin1String(kTable))) return false;
    connection.execute(QStringLiteral("DELETE FROM %1").arg(QuotedTable()));
    const bool named = connection.changes() > 0;
    connection.changeSchema(QStringLiteral("DROP TABLE %1").arg(QuotedTable()));
    return named;
}

}  // namespace station
