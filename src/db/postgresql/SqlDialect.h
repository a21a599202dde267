#pragma once
// What the server engine writes in the server's own SQL: the tables, their columns' types and
// the objects every experiment database needs. The program's own SQL texts reach the server
// as they are: names quoted in their stored spelling ("GoalLinePoisition"), parameters "$N".

#include <libpq-fe.h>

#include <QHash>
#include <QString>
#include <vector>

#include "db/Engine.h"
#include "db/Schema.h"

namespace db::postgresql {

// The name of the row key every table keeps: a whole number from a sequence, rising in the
// order rows are stored. Queries see it only where they name it.
inline constexpr char kRowKey[] = "fluxmere_row";
// The channel on which the recorded tables' triggers tell of rows committed.
inline constexpr char kRecordedChannel[] = "fluxmere_recorded";

// What the database holds: its tables and their columns, by lower-case name, and the types
// its domains are made of.
struct Catalog {
    struct Table {
        QString name;
        std::vector<ColumnInfo> columns;  // the row key is not among them
    };
    QHash<QString, Table> tables;  // lower-case table name -> table
    QHash<Oid, Oid> domainBase;    // domain type -> the type it is made of
};

// The SQL that makes what every experiment database needs beside its tables: the collation
// that compares text without regard to letter case, the yes/no type, and the functions a
// station's login asks.
QString DatabaseObjectsSql();
// CREATE TABLE and CREATE INDEX for a table, unless they exist.
QString CreateTableSql(const TableDef& table);
// ALTER TABLE that adds a column to a table made before the column existed.
QString AddColumnSql(const QString& table, const ColumnDef& column);

// The column type the program describes for a server type (by its name).
ColumnType ColumnTypeOf(const QString& serverType);

}  // namespace db::postgresql
