// Recording behind an interface: the background recorder stores what the run stores directly,
// in order, off the event loop's thread; a failed write goes to a retry policy whose decision may
// come later; a run paced by its participant waits for it, a clock-paced run runs on; and two runs
// on one event loop keep their clocks while the database is locked.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <QTimer>
#include <algorithm>
#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "access/TableAccess.h"
#include "core/RunRecord.h"
#include "db/Engine.h"
#include "db/Error.h"
#include "db/Schema.h"
#include "recording/BackgroundRecorder.h"
#include "recording/RecordWriter.h"
#include "recording/RetryPolicy.h"
#include "runtime/Questions.h"
#include "task/HeadlessPlayer.h"
#include "task/PeriodCycle.h"
#include "tests/support/ExperimentDatabase.h"
#include "tests/support/SameRows.h"

namespace {

using namespace std::chrono_literals;
using period::Step;
using recording::Decision;
using recording::WriteFailure;

// Questions the test answers when it chooses: an asked question waits.
class LaterQuestions : public runtime::Questions {
  public:
    runtime::Answer ask(const runtime::Question& question) override {
        ADD_FAILURE() << "asked and waited for: " << question.title.toStdString();
        return runtime::Answer::No;
    }
    void askLater(const runtime::Question& question,
                  std::function<void(runtime::Answer)> answered) override {
        asked.push_back(question);
        pending_ = std::move(answered);
    }
    bool waiting() const { return static_cast<bool>(pending_); }
    void answer(runtime::Answer answer) { std::exchange(pending_, nullptr)(answer); }

    std::vector<runtime::Question> asked;

  private:
    std::function<void(runtime::Answer)> pending_;
};

// Runs the event loop until done() holds or the limit has passed.
bool SpinUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 20s) {
    QTimer wake;  // waiting for events never blocks for long
    wake.start(5);
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < limit.count()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return done();
}

void SpinFor(std::chrono::milliseconds time) {
    SpinUntil([] { return false; }, time);
}

// Columns that differ between two recordings of the same run: its name and each write's key.
const QStringList kOwnColumns = {"Subject", db::kWriteKeyColumn};
const char* const kTables[] = {"datExperimentTrials", "datTrialSummary", "datUserTimesSummary"};

class RecorderTest : public ::testing::Test {
  protected:
    // A discrete run of four periods: amount and goal 20, an inflow delay of 1, an outflow
    // delay of 2, an environment that fills and empties.
    void Prepare(::Run& run, const QString& subject, bool timeDriven, int pauseMs = 1,
                 int periods = kPeriods) {
        run = ::Run{};
        run.session.databasePath = database.path();
        ExperimentSetupRecord& setup = run.setup;
        RunStateRecord& state = run.state;
        state.SubjectName = subject;
        state.Version = QStringLiteral("V1");
        setup.IsTimeDriven = timeDriven;
        setup.YUnits = QStringLiteral("People");
        setup.MaxTrial = periods;
        setup.MaxNumberOfAScenarioType = static_cast<std::int16_t>(periods);
        setup.AfterEveryNTrials = 1;
        setup.simTimeForTP = 1;
        setup.numMarks = 10;
        setup.GoalLinePosition = setup.InitialAmountInTank = 20;
        setup.LowerBoundFromGoal = setup.UpperBoundFromGoal = 2;
        setup.BonusAmount = 0.5;
        setup.userDelay = setup.UsrMv = setup.envDelay = setup.EnvMv = pauseMs;
        // The clock leaves room for a period's four pauses.
        setup.TimeBetweenEnvTries = 6 * pauseMs;
        state.UserInflowTP = 1;
        state.UserOutflowTP = 2;
        for (auto* values : {&state.UserInFlow, &state.UserOutFlow, &state.BackOrder,
                             &state.ForwardDischarge, &state.EnvInFlow, &state.EnvOutFlow}) {
            SizeArray(*values, periods + 1);
        }
        for (int trial = 1; trial <= periods; ++trial) {
            state.EnvInFlow[trial] = trial % 2 ? 3 : 0;
            state.EnvOutFlow[trial] = trial % 2 ? 0 : 2;
        }
    }

    // Plays the run headless: a paced run orders 2 in and 1 out in every period, a clock-paced
    // one orders nothing. Returns once the earnings are due, every record committed.
    static void Play(const ::Run& run, period::HeadlessPlayer& player) {
        while (!run.setup.IsTimeDriven && run.state.CurrentTrial < run.setup.MaxTrial) {
            player.playUntil([&] { return player.submitOffered(); });
            if (!player.submitOffered()) break;
            player.type(QStringLiteral("2"), QStringLiteral("1"));
            player.submit();
        }
        player.playToEnd();
        EXPECT_TRUE(SpinUntil([&] { return player.ended(); })) << "the run never ended";
    }

    void PlayDirect(const QString& subject, bool timeDriven, int pauseMs = 1) {
        ::Run run;
        Prepare(run, subject, timeDriven, pauseMs);
        period::HeadlessPlayer player(run, kStart);
        Play(run, player);
    }

    std::vector<ExperimentDatabase::Row> Recorded(const char* table, const QString& subject) const {
        return database.storedRows(QStringLiteral("select * from %1 where Subject=%2")
                                       .arg(QLatin1String(table), Literal(subject)));
    }

    // Both subjects' rows equal, column by column, but for the subject and the write keys.
    void ExpectSameRowsOf(const QString& one, const QString& other) const {
        for (const char* table : kTables)
            ExpectSameRows(Recorded(table, one), Recorded(table, other), kOwnColumns, table);
    }

    static constexpr int kPeriods = 4;
    const QDateTime kStart{QDate(2026, 3, 2), QTime(9, 0)};
    ExperimentDatabase database;
};

TEST_F(RecorderTest, TheBackgroundRecorderStoresWhatTheRunStoresDirectly) {
    for (const bool timeDriven : {false, true}) {
        SCOPED_TRACE(timeDriven ? "time-driven" : "participant-paced");
        const QString direct = timeDriven ? QStringLiteral("DirectT") : QStringLiteral("DirectP");
        const QString background = direct + QStringLiteral("Background");
        PlayDirect(direct, timeDriven);
        recording::UnattendedRetryPolicy policy(10s);
        ::Run run;
        Prepare(run, background, timeDriven);
        {
            recording::BackgroundRecorder recorder(run.session.databasePath, policy);
            period::HeadlessPlayer player(run, kStart, &recorder);
            Play(run, player);
        }
        ASSERT_FALSE(Recorded("datExperimentTrials", direct).empty());
        ExpectSameRowsOf(direct, background);
    }
}

// The questions of a station, as the table access asks them: a passing conflict is waited out
// ten times before the first question; an answer may lead to a second question, or to ten more
// waits; any other failure is asked at once.
struct AskingCase {
    const char* name;
    int number;
    bool whileOpening;
    int waitsBeforeQuestion;
    std::vector<std::pair<const char*, runtime::Answer>> questions;  // titles and answers
    Decision::Kind decided;
    int waitsAfterRetry;  // before the next failure asks again
};

std::ostream& operator<<(std::ostream& out, const AskingCase& c) {
    return out << c.name;
}

class AskingPolicyTest : public ::testing::TestWithParam<AskingCase> {};

TEST_P(AskingPolicyTest, AsksAsTheTableAccessAsks) {
    const AskingCase& c = GetParam();
    LaterQuestions questions;
    recording::AskingRetryPolicy policy(&questions, 7);
    std::optional<Decision> decision;
    const WriteFailure failure{c.number,
                               QStringLiteral("what the engine said"),
                               QStringLiteral("datTrialSummary"),
                               QStringLiteral("Recording data"),
                               0,
                               c.whileOpening};
    const auto fail = [&](int failures) {
        decision.reset();
        WriteFailure again = failure;
        again.failures = failures;
        policy.decide(again, [&](const Decision& made) { decision = made; });
    };
    for (int failures = 1; failures <= c.waitsBeforeQuestion; ++failures) {
        fail(failures);
        ASSERT_TRUE(decision) << "failure " << failures;
        EXPECT_EQ(decision->kind, Decision::Kind::Retry);
        EXPECT_GT(decision->after.count(), 0) << "a growing pause";
    }
    fail(c.waitsBeforeQuestion + 1);
    for (const auto& [title, answer] : c.questions) {
        ASSERT_TRUE(questions.waiting()) << title;
        EXPECT_FALSE(decision) << "decided before the answer";
        EXPECT_EQ(questions.asked.back().title.toStdString(), title);
        questions.answer(answer);
    }
    ASSERT_TRUE(decision);
    EXPECT_EQ(decision->kind, c.decided);
    EXPECT_FALSE(questions.waiting());
    if (c.decided != Decision::Kind::Retry) return;
    const std::size_t asked = questions.asked.size();
    int failures = c.waitsBeforeQuestion + 1;
    for (int wait = 1; wait <= c.waitsAfterRetry; ++wait) {
        fail(++failures);
        EXPECT_EQ(questions.asked.size(), asked) << "wait " << wait;
    }
    fail(++failures);
    EXPECT_TRUE(questions.waiting()) << "asked again";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AskingPolicyTest,
    ::testing::Values(AskingCase{"LockWhileOpeningYes",
                                 db::errors::FileLockRefused,
                                 true,
                                 10,
                                 {{"Error 3050: Recording data", runtime::Answer::Yes}},
                                 Decision::Kind::Retry,
                                 9},
                      AskingCase{"LockWhileOpeningNoNo",
                                 db::errors::FileLockRefused,
                                 true,
                                 10,
                                 {{"Error 3050: Recording data", runtime::Answer::No},
                                  {"Problems opening table", runtime::Answer::No}},
                                 Decision::Kind::Stop,
                                 0},
                      AskingCase{"LockWhileOpeningNoYes",
                                 db::errors::FileLockRefused,
                                 true,
                                 10,
                                 {{"Error 3050: Recording data", runtime::Answer::No},
                                  {"Problems opening table", runtime::Answer::Yes}},
                                 Decision::Kind::Retry,
                                 0},
                      AskingCase{"MissingTableWhileOpening",
                                 db::errors::TableNotFound,
                                 true,
                                 0,
                                 {{"Problems opening table", runtime::Answer::No}},
                                 Decision::Kind::Stop,
                                 0},
                      AskingCase{"LockWhileWritingYes",
                                 db::errors::RowLocked,
                                 false,
                                 10,
                                 {{"Problems writing table", runtime::Answer::Yes}},
                                 Decision::Kind::Retry,
                                 10},
                      AskingCase{"DiskFullWhileWriting",
                                 db::errors::DiskFull,
                                 false,
                                 0,
                                 {{"Problems writing table", runtime::Answer::No}},
                                 Decision::Kind::Stop,
                                 0}),
    [](const auto& info) { return std::string(info.param.name); });

// A write that fails is asked about, and the answer comes later. Meanwhile a participant-paced
// run waits at its Submit; a clock-paced run's clock runs on with its records waiting in order.
// Yes then stores every row as a run without the failure would; No stops the run with what was
// committed kept and nothing written after.
struct FailedWriteCase {
    const char* name;
    bool timeDriven;
    const char* missingTable;  // the table the first failing write needs
    runtime::Answer answer;
};

class FailedWriteTest : public RecorderTest,
                        public ::testing::WithParamInterface<FailedWriteCase> {};

TEST_P(FailedWriteTest, IsAskedLaterWhileThePacingDecidesWhetherTheRunWaits) {
    const FailedWriteCase& c = GetParam();
    const QString subject = QString::fromLatin1(c.name);
    const QString table = QString::fromLatin1(c.missingTable);
    LaterQuestions questions;
    recording::AskingRetryPolicy policy(&questions);
    ::Run run;
    Prepare(run, subject, c.timeDriven, 20);
    std::optional<WriteFailure> stoppedBy;
    {
        recording::BackgroundRecorder recorder(run.session.databasePath, policy);
        recorder.onStopped([&](const WriteFailure& failure) { stoppedBy = failure; });
        database.execute(QStringLiteral("ALTER TABLE %1 RENAME TO heldaside").arg(table));
        period::HeadlessPlayer player(run, kStart, &recorder);
        if (!c.timeDriven) {
            player.type(QStringLiteral("2"), QStringLiteral("1"));
            player.submit();
        }
        player.playUntil([&] { return run.state.CurrentTrial == 1; });
        ASSERT_TRUE(SpinUntil([&] { return questions.waiting(); }));
        EXPECT_EQ(questions.asked.front().title, WriteFailureTitle());
        EXPECT_TRUE(questions.asked.front().text.contains(table));
        EXPECT_TRUE(recorder.holding());
        // Under the question: the paced run holds its steps, the clock runs on.
        const int eventsBefore = run.state.EventID;
        player.playUntil([&] { return run.state.CurrentTrial == 3; });
        EXPECT_EQ(run.state.CurrentTrial == 3, c.timeDriven);
        EXPECT_EQ(run.state.EventID == eventsBefore, !c.timeDriven);
        database.execute(QStringLiteral("ALTER TABLE heldaside RENAME TO %1").arg(table));
        questions.answer(c.answer);
        if (c.answer == runtime::Answer::Yes) {
            EXPECT_TRUE(SpinUntil([&] { return !recorder.holding(); }));
            Play(run, player);
            EXPECT_EQ(questions.asked.size(), 1U);
            EXPECT_FALSE(stoppedBy);
        } else {
            ASSERT_TRUE(stoppedBy);
            EXPECT_EQ(stoppedBy->table, table);
            player.playToEnd();
            SpinFor(100ms);
            EXPECT_FALSE(player.ended()) << "no earnings after the run stopped";
        }
    }
    if (c.answer == runtime::Answer::Yes) {
        const QString direct = subject + QStringLiteral("Direct");
        PlayDirect(direct, c.timeDriven, 20);
        ExpectSameRowsOf(direct, subject);
    } else {
        // The run's first row failed and stopped it: nothing after it was written.
        for (const char* recorded : kTables) EXPECT_TRUE(Recorded(recorded, subject).empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FailedWriteTest,
    ::testing::Values(FailedWriteCase{"PacedYes", false, "datUserTimesSummary",
                                      runtime::Answer::Yes},
                      FailedWriteCase{"PacedNo", false, "datUserTimesSummary", runtime::Answer::No},
                      FailedWriteCase{"ClockYes", true, "datTrialSummary", runtime::Answer::Yes},
                      FailedWriteCase{"ClockNo", true, "datTrialSummary", runtime::Answer::No}),
    [](const auto& info) { return std::string(info.param.name); });

// Nobody to ask: a lock that outlasts the patience stops the run, naming what failed.
TEST_F(RecorderTest, UnattendedRecordingStopsOnceItsPatienceIsSpent) {
    db::Connection holder(database.path(), db::DatabasePassword(), db::OpenMode::ReadWrite);
    auto lock = std::make_unique<db::Transaction>(holder);
    recording::UnattendedRetryPolicy policy(400ms);
    ::Run run;
    Prepare(run, QStringLiteral("Unattended"), false);
    std::optional<WriteFailure> stoppedBy;
    recording::BackgroundRecorder recorder(run.session.databasePath, policy);
    recorder.onStopped([&](const WriteFailure& failure) { stoppedBy = failure; });
    period::HeadlessPlayer player(run, kStart, &recorder);
    player.submit();
    ASSERT_TRUE(SpinUntil([&] { return stoppedBy.has_value(); }));
    EXPECT_TRUE(stoppedBy->passesByItself()) << stoppedBy->number;
    EXPECT_EQ(stoppedBy->table, QStringLiteral("datUserTimesSummary"));
    EXPECT_GT(stoppedBy->failures, 1);
    EXPECT_TRUE(recorder.stopped());
    lock.reset();
}

// The steps' timers on the event loop, noting how late each fires.
class MeasuredTimers : public period::StepTimers {
  public:
    explicit MeasuredTimers(std::function<void(Step)> fire) {
        for (const Step step : period::kAllSteps) {
            QTimer& timer = timers_[Index(step)];
            timer.setSingleShot(true);
            timer.setTimerType(Qt::PreciseTimer);
            QObject::connect(&timer, &QTimer::timeout, [this, step, fire] {
                const qint64 late = clock_.elapsed() - due_[Index(step)];
                latest = std::max(latest, late);
                fire(step);
            });
        }
        clock_.start();
    }
    void arm(Step step, int milliseconds) override {
        due_[Index(step)] = clock_.elapsed() + milliseconds;
        timers_[Index(step)].start(milliseconds);
    }
    void stop(Step step) override { timers_[Index(step)].stop(); }

    qint64 latest = 0;  // the latest a timer fired after its time, in milliseconds

  private:
    static std::size_t Index(Step step) { return static_cast<std::size_t>(step); }
    std::array<QTimer, std::size(period::kAllSteps)> timers_;
    std::array<qint64, std::size(period::kAllSteps)> due_{};
    QElapsedTimer clock_;
};

// A run on real timers that shows nothing: its entry boxes hold "1" and "0".
class QuietRun : private period::CycleView {
  public:
    QuietRun(::Run& run, recording::Recorder& recorder)
        : timers_([this](Step step) { cycle_.Fire(step); }), cycle_(run, *this, timers_, recorder) {
        cycle_.Begin();
    }
    bool ended() const { return ended_; }
    qint64 latest() const { return timers_.latest; }

  private:
    QString entryText(period::Entry box) const override {
        return box == period::Entry::Inflow ? QStringLiteral("1") : QStringLiteral("0");
    }
    void setEntryText(period::Entry, const QString&) override {}
    void setEntryEnabled(bool) override {}
    void setSubmitEnabled(bool) override {}
    void showPeriodNumber() override {}
    void showUserFlowsDue(const period::DueFlow&, const period::DueFlow&) override {}
    void showUserFlowsApplied(const period::DueFlow&, const period::DueFlow&) override {}
    void clearUserDoors() override {}
    void showEnvironmentEffect(const period::EnvironmentEffect&) override {}
    void clearEnvironmentAmounts() override {}
    void clearEnvironmentDoors() override {}
    void showEnvironmentRates(const QString&, const QString&) override {}
    void showDueOrders(const QString&, const QString&) override {}
    void showPanel() override {}
    void showScore(const period::Score&) override {}
    void finishExperiment() override { ended_ = true; }

    MeasuredTimers timers_;
    period::Cycle cycle_;
    bool ended_ = false;
};

// Two clock-paced runs interleaved on one event loop record into one database while another
// connection holds its write lock for a second: the runs' timers keep firing on time, and once
// the lock is gone both runs' rows are whole.
TEST_F(RecorderTest, TwoRunsOnOneEventLoopKeepTheirClocksWhileTheDatabaseIsLocked) {
    recording::UnattendedRetryPolicy policy(30s);
    std::array<::Run, 2> runs;
    std::vector<std::unique_ptr<recording::BackgroundRecorder>> recorders;
    std::vector<std::unique_ptr<QuietRun>> players;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        Prepare(runs[i], QStringLiteral("Loop%1").arg(i), true, 20, 12);
        recorders.push_back(
            std::make_unique<recording::BackgroundRecorder>(database.path(), policy));
        players.push_back(std::make_unique<QuietRun>(runs[i], *recorders[i]));
    }
    // Another program holds the write lock for a second, from a thread of its own, so that
    // taking it holds up nothing on the runs' event loop.
    std::atomic<bool> released = false;
    std::thread holder([&] {
        std::this_thread::sleep_for(300ms);
        db::Connection connection(database.path(), db::DatabasePassword(), db::OpenMode::ReadWrite,
                                  2000);
        const db::Transaction lock(connection);
        std::this_thread::sleep_for(1s);
        released = true;
    });
    bool metTheLock = false;
    const bool ended = SpinUntil(
        [&] {
            metTheLock = metTheLock || recorders[0]->holding() || recorders[1]->holding();
            return players[0]->ended() && players[1]->ended();
        },
        60s);
    holder.join();
    ASSERT_TRUE(ended);
    EXPECT_TRUE(metTheLock);
    EXPECT_TRUE(released) << "the runs ended before the lock was let go";
    for (std::size_t i = 0; i < runs.size(); ++i) {
        EXPECT_LE(players[i]->latest(), 50) << "run " << i;
        const QString subject = runs[i].state.SubjectName;
        const auto events = Recorded("datExperimentTrials", subject);
        ASSERT_EQ(events.size(), static_cast<std::size_t>(runs[i].state.EventID))
            << subject.toStdString();
        for (std::size_t row = 0; row < events.size(); ++row)
            EXPECT_EQ(events[row].at(QStringLiteral("EventID")).toLongLong(), qint64(row) + 1);
        const auto summaries = Recorded("datTrialSummary", subject);
        ASSERT_EQ(summaries.size(), 12U) << subject.toStdString();
        for (const auto& summary : summaries)
            EXPECT_FALSE(summary.at(QStringLiteral("TotCost")).isNull()) << subject.toStdString();
    }
}

}  // namespace
