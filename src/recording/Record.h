#pragma once
// What a run records, as values: each record holds its row as the run stood when it was made, so
// that it can be written at once, later, again after a failure, or on another thread, and still
// say what it said when it was made.

#include <QString>
#include <QVariant>
#include <optional>
#include <utility>
#include <vector>

#include "db/Engine.h"
#include "db/Rows.h"

struct Run;

namespace recording {

// A row's values in the order they are set.
using Columns = std::vector<std::pair<QString, QVariant>>;

struct Record {
    QString table;
    QString status;  // what the work is called in a question about it
    // The row appended; or, with existingRow, the changes of the row it selects.
    Columns columns;
    // A row changed when it exists, else appended holding columnsIfAppended.
    std::optional<db::Query> existingRow;
    Columns columnsIfAppended;
    // The same for every try of this record: a try that finds it stored is done.
    QString writeKey;
};

// The key that tells a record's tries apart from every other write.
QString NewWriteKey();

// A record that appends one row of table holding columns.
Record AppendedRecord(const QString& table, const QString& status, Columns columns);

// Sets the row's columns to the values, in their order.
void SetColumns(db::TableRow& row, const Columns& columns);

// Writes the record on the connection inside the caller's transaction; a failure raises
// db::Error and leaves the rollback to the transaction.
void ApplyRecord(db::Connection& connection, const Record& record);

// Whether a record with that key is stored already: a try whose commit reached the engine but
// whose reply was lost is refused as a repeat of its own key when it is tried again.
bool StoredBefore(db::Connection& connection, const Record& record);

// Writes the record now, through the run's own connection, with the table access's retries and
// questions.
void StoreNow(Run& run, const Record& record);

}  // namespace recording
