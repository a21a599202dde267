// fluxmere-db monitor: the session in a window, refreshed live, without writing.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>

#include "core/RunRecord.h"
#include "monitor/SessionMonitor.h"
#include "tests/support/ExperimentDatabase.h"
#include "tests/support/LabSession.h"
#include "tests/support/TestServer.h"

namespace {

class SessionMonitorTest : public ::testing::Test {
  protected:
    // Lets the monitor's timers run until the condition holds or five seconds have passed.
    static bool Within5s(const std::function<bool()>& condition) {
        QElapsedTimer clock;
        clock.start();
        while (!condition() && clock.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return condition();
    }

    static int RowOf(const tool::SessionMonitor& monitor, const QString& subject) {
        for (int row = 0; row < monitor.table().rowCount(); ++row)
            if (monitor.table().item(row, 1)->text() == subject) return row;
        return -1;
    }

    static QString Cell(const tool::SessionMonitor& monitor, int row, int column) {
        return monitor.table().item(row, column)->text();
    }

    QByteArray FileHash() const {
        QFile file(database.path());
        file.open(QIODevice::ReadOnly);
        return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
    }

    ExperimentDatabase database;
    LabSession lab{database};
};

TEST_F(SessionMonitorTest, ShowsEachStationInItsStateAndMarksThoseThatNeedTheExperimenter) {
    lab.playThreeStations();
    tool::SessionMonitor monitor(database.path(), QDateTime(LabSession::kDay, QTime(0, 0)), 20);
    monitor.setClock([] { return LabSession::kNow; });
    monitor.show();
    ASSERT_TRUE(Within5s([&] { return monitor.table().rowCount() == 3; }));
    const int state = monitor.table().columnCount() - 2;
    const struct {
        const char* subject;
        const char* station;
        const char* state;
        bool standsOut;
    } expected[] = {{"done-heuristic-1", "lab-01", "finished", true},
                    {"busy-heuristic-1", "lab-02", "running", false},
                    {"gone-heuristic-1", "lab-03", "stalled", true}};
    for (const auto& e : expected) {
        const int row = RowOf(monitor, QString::fromLatin1(e.subject));
        ASSERT_GE(row, 0) << e.subject;
        EXPECT_EQ(Cell(monitor, row, 0), e.station);
        EXPECT_EQ(Cell(monitor, row, state), e.state);
        const QTableWidgetItem& item = *monitor.table().item(row, state);
        EXPECT_EQ(item.font().bold(), e.standsOut) << e.subject;
        EXPECT_EQ(item.background().style() != Qt::NoBrush, e.standsOut) << e.subject;
        const QPixmap path =
            monitor.table().item(row, state + 1)->data(Qt::DecorationRole).value<QPixmap>();
        EXPECT_FALSE(path.isNull()) << e.subject;
    }
    EXPECT_TRUE(monitor.statusLine().text().startsWith("3 participants at 10:05:03"))
        << monitor.statusLine().text().toStdString();
}

TEST_F(SessionMonitorTest, FollowsTheStationsLiveAndNeverWrites) {
    lab.playThreeStations();
    tool::SessionMonitor monitor(database.path(), QDateTime(LabSession::kDay, QTime(0, 0)), 20);
    monitor.setClock([] { return LabSession::kNow; });
    ASSERT_TRUE(Within5s([&] { return monitor.table().rowCount() == 3; }));
    const QByteArray before = FileHash();
    ASSERT_TRUE(Within5s([&] { return monitor.statusLine().text().contains("10:05:03"); }));
    EXPECT_EQ(FileHash(), before) << "the monitor changed the file";

    // lab-02 scores period 2 while the monitor watches; the clock moves on.
    database.addEvent("busy-heuristic-1", "Paced", 1000, 2,
                      {{"Date", "'2026-03-02'"}, {"Time", "'10:05:20'"}, {"AmountInTank", "31"}});
    monitor.setClock([] { return LabSession::kNow.addSecs(20); });
    const int row = RowOf(monitor, "busy-heuristic-1");
    const int state = monitor.table().columnCount() - 2;
    EXPECT_TRUE(Within5s([&] {
        return Cell(monitor, RowOf(monitor, "busy-heuristic-1"), state) ==
               "waiting for the participant";
    })) << Cell(monitor, row, state).toStdString();
    EXPECT_EQ(Cell(monitor, RowOf(monitor, "busy-heuristic-1"), 4), "31");
}

TEST_F(SessionMonitorTest, AFileThatCannotBeReadIsNamedAndTriedAgain) {
    const QString missing = database.path() + QStringLiteral(".not-there");
    tool::SessionMonitor monitor(missing, QDateTime(LabSession::kDay, QTime(0, 0)), 20);
    ASSERT_TRUE(Within5s([&] { return monitor.statusLine().text().contains("trying again"); }));
    EXPECT_TRUE(monitor.statusLine().text().contains(missing))
        << monitor.statusLine().text().toStdString();
    EXPECT_FALSE(QFile::exists(missing)) << "the monitor created the file";
    ASSERT_TRUE(QFile::copy(database.path(), missing));
    EXPECT_TRUE(Within5s([&] { return monitor.statusLine().text().startsWith("0 participants"); }))
        << monitor.statusLine().text().toStdString();
    QFile::remove(missing);
}

// A lab server tells the monitor of each recorded row: it shows long before the next poll.
TEST_F(SessionMonitorTest, ALabServerTellsOfARecordedRowAtOnce) {
    const TempServerDatabase server(TempServerDatabase::Contents::EveryTable);
    constexpr int kHourMs = 3600 * 1000;
    tool::SessionMonitor monitor(server.location(), QDateTime(QDate(2000, 1, 1), QTime(0, 0)),
                                 kHourMs);
    ASSERT_TRUE(Within5s([&] { return monitor.statusLine().text().startsWith("0 participants"); }))
        << monitor.statusLine().text().toStdString();
    server.execute(
        QStringLiteral("INSERT INTO \"datSubject\" (\"Subject\", \"Version\", \"Date\", \"Time\", "
                       "\"Station\") VALUES ('Ann', 'Paced', '2026-01-02', '10:00:00', 'lab-01')"));
    EXPECT_TRUE(Within5s([&] { return monitor.table().rowCount() == 1; }))
        << monitor.statusLine().text().toStdString();
}

// A server's password never shows, neither in the title nor in what went wrong.
TEST_F(SessionMonitorTest, AServersPasswordIsNeverShown) {
    tool::SessionMonitor monitor(QStringLiteral("postgresql://lab:s3cret@127.0.0.1:1/session"),
                                 QDateTime(LabSession::kDay, QTime(0, 0)), 20);
    ASSERT_TRUE(Within5s([&] { return monitor.statusLine().text().contains("trying again"); }));
    EXPECT_TRUE(monitor.windowTitle().contains("postgresql://lab@127.0.0.1:1/session"))
        << monitor.windowTitle().toStdString();
    EXPECT_FALSE(monitor.statusLine().text().contains("s3cret"))
        << monitor.statusLine().text().toStdString();
}

// fluxmere-db monitor becomes the window program beside it: it runs until it is stopped.
TEST_F(SessionMonitorTest, TheToolOpensTheWindow) {
    QProcess tool;
    tool.start(QStringLiteral(FLUXMERE_DB), {QStringLiteral("monitor"), database.path(),
                                             QStringLiteral("--interval"), QStringLiteral("50")});
    ASSERT_TRUE(tool.waitForStarted());
    EXPECT_FALSE(tool.waitForFinished(1500)) << tool.readAllStandardError().toStdString();
    tool.kill();
    tool.waitForFinished();

    tool.start(QStringLiteral(FLUXMERE_DB), {QStringLiteral("monitor"), database.path(),
                                             QStringLiteral("--interval"), QStringLiteral("5")});
    ASSERT_TRUE(tool.waitForFinished());
    EXPECT_EQ(tool.exitCode(), 2);
    EXPECT_TRUE(tool.readAllStandardError().contains("--interval needs a number from 20 to 60000"));
}

}  // namespace
