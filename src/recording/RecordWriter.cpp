#include "recording/RecordWriter.h"

#include <QTime>
#include <QUuid>

#include "access/TableAccess.h"
#include "core/RunRecord.h"
#include "core/RunValues.h"
#include "core/Shutdown.h"
#include "runtime/Questions.h"
#include "runtime/RuntimeError.h"

namespace {

const QString kLineBreak = QStringLiteral("\r\n");

// The row of table that a write with that key stored, if any.
db::Query WriteKeyQuery(const QString& table, const QString& writeKey) {
    return {QStringLiteral("SELECT %1 FROM %2 WHERE %1 = $1")
                .arg(db::QuoteIdentifier(QLatin1String(db::kWriteKeyColumn)),
                     db::QuoteIdentifier(table)),
            {writeKey}};
}

// Yes returns (the row is written again); No ends the program, saying that the database
// stopped the session.
void AskToWriteAgain(const Run& run, const runtime::RuntimeError& error, const QString& table,
                     const QString& status) {
    if (run.ask(WriteFailureQuestion(error, table, status)) != runtime::Answer::Yes)
        EndAfterDatabaseFailure(run, error, status);
}

// Whether the row of a write is stored: a write whose commit reached the server but whose reply
// was lost is refused as a repeat of its own key when it is tried again.
bool StoredBefore(Run& run, const QString& table, const QString& writeKey, const QString& status) {
    return !ReadRows(run, WriteKeyQuery(table, writeKey), status).atEnd();
}

// A write that cannot take the lock within this time fails instead of freezing the window.
constexpr int CommitWaitMilliseconds = 1000;

// One try of a write: the lock taken (its conflicts waited out as when reading), write run
// and committed.
void TryWrite(Run& run, const QString& table, const QString& status,
              const std::function<void(db::Connection&)>& write) {
    const std::unique_ptr<db::Transaction> transaction = BeginWrite(run, table, status);
    CommitWrite(RunConnection(run), *transaction, table, write);
}

// WriteRecord for a write that may carry the key writeKey: keyed tells, once write has run,
// whether it does.
void StoreRecord(Run& run, const QString& table, const QString& status,
                 const std::function<void(db::Connection&)>& write, const QString& writeKey,
                 const bool& keyed) {
    if (run.session.recordingOff > 0) return;
    db::BackOff backOff;
    for (;;) {
        try {
            TryWrite(run, table, status, write);
            return;
        } catch (const runtime::RuntimeError& error) {
            if (error.number() == db::errors::DuplicateKey) {
                if (keyed && StoredBefore(run, table, writeKey, status)) return;
                throw;
            }
            // Passing conflicts are waited for, as when opening, before the user is asked.
            if (db::PassesByItself(error.number()) && !backOff.spent()) {
                backOff.wait(run);
                continue;
            }
            CloseRunConnection(run);
            backOff.restartAt(0);
            AskToWriteAgain(run, error, table, status);
        }
    }
}

}  // namespace

void CommitWrite(db::Connection& connection, db::Transaction& transaction, const QString& table,
                 const std::function<void(db::Connection&)>& write) {
    connection.setBusyTimeout(CommitWaitMilliseconds);
    try {
        write(connection);
        transaction.commit();
    } catch (const db::Error& error) {
        if (error.number() != db::errors::FileLockRefused) throw;
        // The engine's words say why: another station's lock, or a lost server.
        throw db::Error(
            db::errors::RowLocked,
            QStringLiteral("Could not update table '%1': %2").arg(table, error.description()));
    }
}

QString WriteFailureTitle() {
    return QStringLiteral("Problems writing table");
}

runtime::Question WriteFailureQuestion(const runtime::RuntimeError& error, const QString& table,
                                       const QString& status) {
    return {WriteFailureText(error.number(), error.description(), table, status),
            WriteFailureTitle(), runtime::Buttons::YesNo, runtime::Icon::Question};
}

QString WriteFailureText(int number, const QString& description, const QString& table,
                         const QString& status) {
    return QStringLiteral("Error %1: ").arg(number) + description + kLineBreak +
           QStringLiteral("Table was ") + table + kLineBreak + QStringLiteral("Status was ") +
           status + kLineBreak + QStringLiteral("The row was not recorded.") + kLineBreak +
           QStringLiteral("Retry? (No to quit)");
}

void WriteRecord(Run& run, const QString& table, const QString& status,
                 const std::function<void(db::Connection&)>& write) {
    StoreRecord(run, table, status, write, QString(), false);
}

void InsertRecord(Run& run, const QString& table, const QString& status,
                  const std::function<void(db::TableRow&)>& assign) {
    // One key for every try of this write: a try that finds it stored is done. Registrations
    // carry no key (their own unique key tells two stations apart).
    const QString writeKey = recording::NewWriteKey();
    bool keyed = false;
    StoreRecord(
        run, table, status,
        [&](db::Connection& connection) {
            db::TableRow row(connection, table);
            keyed = row.has(QLatin1String(db::kWriteKeyColumn));
            if (keyed) row.set(QLatin1String(db::kWriteKeyColumn), writeKey);
            assign(row);
            row.insert();
        },
        writeKey, keyed);
}

bool UpdateRecord(Run& run, const QString& table, const db::Query& condition, const QString& status,
                  const std::function<void(db::TableRow&)>& assign) {
    bool found = false;
    WriteRecord(run, table, status, [&](db::Connection& connection) {
        db::TableRow row(connection, table);
        assign(row);
        found = row.updateFirst(condition.sql, condition.parameters);
    });
    return found;
}

namespace recording {

QString NewWriteKey() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

Record AppendedRecord(const QString& table, const QString& status, Columns columns) {
    return {table, status, std::move(columns), std::nullopt, {}, NewWriteKey()};
}

void SetColumns(db::TableRow& row, const Columns& columns) {
    for (const auto& [column, value] : columns) row.set(column, value);
}

namespace {

void AppendRow(db::Connection& connection, const Record& record, const Columns& columns) {
    db::TableRow row(connection, record.table);
    if (row.has(QLatin1String(db::kWriteKeyColumn)))
        row.set(QLatin1String(db::kWriteKeyColumn), record.writeKey);
    SetColumns(row, columns);
    row.insert();
}

}  // namespace

void ApplyRecord(db::Connection& connection, const Record& record) {
    if (!record.existingRow) return AppendRow(connection, record, record.columns);
    db::TableRow row(connection, record.table);
    SetColumns(row, record.columns);
    if (!row.updateFirst(record.existingRow->sql, record.existingRow->parameters))
        AppendRow(connection, record, record.columnsIfAppended);
}

bool StoredBefore(db::Connection& connection, const Record& record) {
    if (!db::TableRow(connection, record.table).has(QLatin1String(db::kWriteKeyColumn)))
        return false;
    return !db::Rows(connection, WriteKeyQuery(record.table, record.writeKey)).atEnd();
}

void StoreNow(Run& run, const Record& record) {
    bool keyed = false;
    StoreRecord(
        run, record.table, record.status,
        [&](db::Connection& connection) {
            keyed = db::TableRow(connection, record.table).has(QLatin1String(db::kWriteKeyColumn));
            ApplyRecord(connection, record);
        },
        record.writeKey, keyed);
}

}  // namespace recording

ScopedRecordingOff::ScopedRecordingOff(Run& run) : run_(run) {
    ++run_.session.recordingOff;
}

ScopedRecordingOff::~ScopedRecordingOff() {
    --run_.session.recordingOff;
}

void SetFlag(db::TableRow& record, const QString& column, bool value) {
    if (value) record.set(column, 1);
}

void AddFlag(recording::Columns& columns, const QString& column, bool value) {
    if (value) columns.emplace_back(column, 1);
}

QVariant TimeField(runtime::TimeValue time) {
    return QTime(0, 0).addSecs(time.seconds);
}

void AddTankColumns(const Run& run, recording::Columns& columns) {
    columns.emplace_back(QStringLiteral("AmountInTank"), InModelUnits(run, run.state.AmountInTank));
    columns.emplace_back(QStringLiteral("GoalAmount"),
                         InModelUnits(run, run.setup.GoalLinePosition));
    columns.emplace_back(QStringLiteral("SimulationTime"), run.setup.simTimeForTP);
    columns.emplace_back(QStringLiteral("BaseMoney"), run.setup.BaseMoney);
    columns.emplace_back(QStringLiteral("UserInflowTP"), run.state.UserInflowTP);
    columns.emplace_back(QStringLiteral("UserOutflowTP"), run.state.UserOutflowTP);
}

void AddFlowFlags(const Run& run, recording::Columns& columns) {
    AddFlag(columns, QStringLiteral("IsUserInFlow"), run.state.IsUserInFlow);
    AddFlag(columns, QStringLiteral("IsUserOutFlow"), run.state.IsUserOutFlow);
    AddFlag(columns, QStringLiteral("IsEnvInFlow"), run.state.IsEnvInFlow);
    AddFlag(columns, QStringLiteral("IsEnvOutFlow"), run.state.IsEnvOutFlow);
    AddFlag(columns, QStringLiteral("graphicalMode"), run.setup.graphicalMode);
}

void AddOrderColumns(const Run& run, recording::Columns& columns) {
    const long trial = run.state.CurrentTrial;
    columns.emplace_back(QStringLiteral("UserInFlow"), ElementOrZero(run.state.UserInFlow, trial));
    columns.emplace_back(QStringLiteral("UserOutFlow"),
                         ElementOrZero(run.state.UserOutFlow, trial));
}

void AddPipelineColumns(const Run& run, recording::Columns& columns) {
    const long trial = run.state.CurrentTrial;
    columns.emplace_back(QStringLiteral("BackOrder"), ElementOrZero(run.state.BackOrder, trial));
    columns.emplace_back(QStringLiteral("ForwardDischarge"),
                         ElementOrZero(run.state.ForwardDischarge, trial));
    columns.emplace_back(QStringLiteral("TotalBackOrder"), run.state.TotalBackOrder);
    columns.emplace_back(QStringLiteral("TotalForwardDischarge"), run.state.TotalForwardDischarge);
}
