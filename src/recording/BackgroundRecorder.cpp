#include "recording/BackgroundRecorder.h"

#include <QPointer>
#include <QTimer>
#include <cstdio>
#include <memory>

#include "access/TableAccess.h"
#include "db/Error.h"
#include "recording/RecordWriter.h"

namespace recording {

namespace {

// Tries of a passing conflict while the recorder goes, with nobody left to decide.
constexpr int kTriesWhenClosing = 10;

// A try that failed, and whether it failed opening the database or taking its write lock.
struct FailedTry {
    db::Error error;
    bool whileOpening;
};

// The write lock on the connection, opened now when there is none.
std::unique_ptr<db::Transaction> TakeWriteLock(std::unique_ptr<db::Connection>& connection,
                                               const QString& location) {
    try {
        if (!connection) {
            connection =
                std::make_unique<db::Connection>(location, db::DatabasePassword(),
                                                 db::OpenMode::ReadWrite, db::OpenWaitMilliseconds);
        }
        connection->setBusyTimeout(db::OpenWaitMilliseconds);
        return std::make_unique<db::Transaction>(*connection);
    } catch (const db::Error& error) {
        throw FailedTry{error, true};
    }
}

// A key that cannot be looked for counts as not stored: the duplicate is then asked about.
bool StoredAlready(db::Connection& connection, const Record& record) {
    try {
        return StoredBefore(connection, record);
    } catch (const db::Error&) {
        return false;
    }
}

// One try of a record: the row whole or nothing. A try whose commit reached the engine but whose
// reply was lost finds its own key stored and is done.
void WriteOnce(std::unique_ptr<db::Connection>& connection, const QString& location,
               const Record& record) {
    const std::unique_ptr<db::Transaction> transaction = TakeWriteLock(connection, location);
    try {
        CommitWrite(*connection, *transaction, record.table,
                    [&record](db::Connection& open) { ApplyRecord(open, record); });
    } catch (const db::Error& error) {
        if (error.number() == db::errors::DuplicateKey && StoredAlready(*connection, record))
            return;
        throw FailedTry{error, false};
    }
}

// A failure that may have spoilt the connection lets it go, so that the next try opens afresh.
WriteFailure FailureOf(const FailedTry& failed, const Record& record,
                       std::unique_ptr<db::Connection>& connection) {
    WriteFailure failure{
        failed.error.number(), failed.error.description(), record.table, record.status, 0,
        failed.whileOpening};
    if (!failure.passesByItself()) connection.reset();
    return failure;
}

}  // namespace

BackgroundRecorder::BackgroundRecorder(QString location, RetryPolicy& policy)
    : location_(std::move(location)), policy_(policy), writer_([this] { writeWhatWaits(); }) {}

BackgroundRecorder::~BackgroundRecorder() {
    {
        const std::lock_guard lock(mutex_);
        closing_ = true;
    }
    wake_.notify_one();
    writer_.join();
}

void BackgroundRecorder::record(Record record) {
    if (stopped_) return;
    ++handed_;
    {
        const std::lock_guard lock(mutex_);
        waiting_.push_back(std::move(record));
    }
    wake_.notify_one();
    updateHolding();
}

void BackgroundRecorder::whenCommitted(std::function<void()> done) {
    if (committed_ == handed_) return done();
    completions_.emplace_back(handed_, std::move(done));
}

void BackgroundRecorder::writeWhatWaits() {
    std::unique_ptr<db::Connection> connection;
    for (;;) {
        Record record;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return closing_ || (!paused_ && !waiting_.empty()); });
            if (closing_) break;
            record = waiting_.front();
        }
        try {
            WriteOnce(connection, location_, record);
            {
                const std::lock_guard lock(mutex_);
                waiting_.pop_front();
            }
            QMetaObject::invokeMethod(
                this, [this] { committed(); }, Qt::QueuedConnection);
        } catch (const FailedTry& failedTry) {
            WriteFailure failure = FailureOf(failedTry, record, connection);
            {
                const std::lock_guard lock(mutex_);
                paused_ = true;
            }
            QMetaObject::invokeMethod(
                this, [this, failure] { failed(failure); }, Qt::QueuedConnection);
        }
    }
    writeWhatIsLeft();
}

// Nobody is left to decide: passing conflicts are waited out a while, anything else loses what
// is left, said on the error stream.
void BackgroundRecorder::writeWhatIsLeft() {
    std::unique_ptr<db::Connection> connection;
    std::mt19937 random(std::random_device{}());
    int tries = 0;
    // A stopped run has nothing waiting: the stop dropped it.
    while (!waiting_.empty()) {
        try {
            WriteOnce(connection, location_, waiting_.front());
            waiting_.pop_front();
            tries = 0;
        } catch (const FailedTry& failedTry) {
            const WriteFailure failure = FailureOf(failedTry, waiting_.front(), connection);
            if (!failure.passesByItself() || ++tries > kTriesWhenClosing) {
                std::fprintf(stderr, "%zu records not written to %s: Error %d: %s\n",
                             waiting_.size(), qPrintable(failure.table), failure.number,
                             qPrintable(failure.description));
                return;
            }
            std::this_thread::sleep_for(
                db::BackOffWait(tries, std::uniform_real_distribution<double>(0.0, 1.0)(random)));
        }
    }
}

void BackgroundRecorder::committed() {
    ++committed_;
    failures_ = 0;
    std::vector<std::function<void()>> due;
    for (auto it = completions_.begin(); it != completions_.end();) {
        if (it->first <= committed_) {
            due.push_back(std::move(it->second));
            it = completions_.erase(it);
        } else {
            ++it;
        }
    }
    updateHolding();
    for (const auto& done : due) done();
}

void BackgroundRecorder::failed(WriteFailure failure) {
    failure.failures = ++failures_;
    updateHolding();
    QPointer<BackgroundRecorder> alive(this);
    policy_.decide(failure, [alive, failure](const Decision& decision) {
        if (alive) alive->decided(decision, failure);
    });
}

void BackgroundRecorder::decided(const Decision& decision, const WriteFailure& failure) {
    if (decision.kind == Decision::Kind::Retry) {
        if (decision.after.count() <= 0) return resume();
        QTimer::singleShot(decision.after, this, [this] { resume(); });
        return;
    }
    stopped_ = true;
    completions_.clear();
    {
        const std::lock_guard lock(mutex_);
        waiting_.clear();
    }
    updateHolding();
    if (stopObserver_) stopObserver_(failure);
}

void BackgroundRecorder::resume() {
    {
        const std::lock_guard lock(mutex_);
        paused_ = false;
    }
    wake_.notify_one();
}

void BackgroundRecorder::updateHolding() {
    const bool holding = stopped_ || failures_ > 0 || handed_ - committed_ > kMostWaiting;
    if (holding == holding_) return;
    holding_ = holding;
    tellHolding(holding);
}

}  // namespace recording
