// Fluxmere Lab's whole window answers while its long work runs on a large scale: its thread
// never goes 100 ms without handling its events, Cancel stays offered and ends the work
// within a second.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QSettings>
#include <QTimer>
#include <QUuid>
#include <algorithm>

#include "lab/DataTab.h"
#include "lab/LabWindow.h"
#include "lab/TryTab.h"
#include "tests/support/LabTasks.h"
#include "tests/support/ToolFixtures.h"

namespace {

constexpr qint64 kAnswersWithinMs = 100;
constexpr qint64 kCancelledWithinMs = 1000;
// The most runs the Try tab takes.
constexpr int kLargestPilot = 99999;
// Events that make the demo a study whose check reads for a few seconds.
constexpr int kLargeEventLog = 1000000;

// How long the window's thread went at most without handling a timer event, and whether the
// runner offered Cancel all the while it was busy.
class WindowProbe {
  public:
    explicit WindowProbe(lab::TaskRunner& runner) : runner_(runner) {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
        since_.start();
        timer_.start();
    }

    qint64 longestGapMs() const { return std::max(longest_, since_.elapsed()); }
    bool cancelAlwaysOffered() const { return cancelOffered_; }

  private:
    void tick() {
        longest_ = std::max(longest_, since_.restart());
        if (runner_.busy() && !runner_.cancelButton().isEnabled()) cancelOffered_ = false;
    }

    lab::TaskRunner& runner_;
    QTimer timer_;
    QElapsedTimer since_;
    qint64 longest_ = 0;
    bool cancelOffered_ = true;
};

class LabResponsivenessTest : public ::testing::Test {
  protected:
    ~LabResponsivenessTest() override {
        QFile::remove(QSettings(QStringLiteral("Fluxmere"), settingsName).fileName());
    }

    // The study opened in the window, and the tab with its first task (listing what it
    // shows) done.
    template <typename Tab>
    Tab& open() {
        window.show();
        if (!window.openStudy(demo.path())) throw std::runtime_error("the study did not open");
        Tab* tab = window.findChild<Tab*>();
        if (!tab) throw std::runtime_error("the window shows no such tab");
        FinishTask(tab->runner());
        // The window drawn and every tab's first task done before anything is measured.
        QEventLoop settling;
        QTimer::singleShot(300, &settling, &QEventLoop::quit);
        settling.exec();
        return *tab;
    }

    struct Cancelling {
        QString said;   // by the status line as Cancel was pressed
        qint64 tookMs;  // from Cancel to the task's end
    };

    // Presses Cancel once the task has run for a while.
    static Cancelling CancelLater(lab::TaskRunner& runner, int afterMs) {
        QElapsedTimer cancelled;
        Cancelling cancelling{{}, -1};
        QTimer::singleShot(afterMs, [&] {
            EXPECT_TRUE(runner.busy()) << "the task ended before Cancel";
            cancelling.said = runner.statusLine().text();
            cancelled.start();
            runner.cancelButton().click();
        });
        EXPECT_EQ(FinishTask(runner).toStdString(), "cancelled; nothing was written");
        if (cancelled.isValid()) cancelling.tookMs = cancelled.elapsed();
        return cancelling;
    }

    const QString settingsName = QUuid::createUuid().toString(QUuid::WithoutBraces);
    DemoDatabase demo;
    lab::LabWindow window{nullptr, settingsName};
};

TEST_F(LabResponsivenessTest, TheLargestPilotNeverStopsTheWindowAndIsSummarisedAsItPlays) {
    lab::TryTab& tryTab = open<lab::TryTab>();
    const WindowProbe probe(tryTab.runner());
    tryTab.pilot(QStringLiteral("TankP"), QStringLiteral("random"), kLargestPilot);
    bool summarisedWhilePlaying = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (tryTab.runner().busy() && !tryTab.pilotStatistics().isEmpty())
            summarisedWhilePlaying = true;
    });
    watch.start(50);
    EXPECT_EQ(FinishTask(tryTab.runner()).toStdString(), "99999 runs of version 'TankP' played");

    EXPECT_LT(probe.longestGapMs(), kAnswersWithinMs);
    EXPECT_TRUE(probe.cancelAlwaysOffered());
    EXPECT_TRUE(summarisedWhilePlaying);
    EXPECT_TRUE(tryTab.pilotStatistics().startsWith("version TankP, strategy random, 99999 runs"));
    EXPECT_TRUE(tryTab.pilotStatistics().contains("the first 100 runs listed; below, all 99999"));
    EXPECT_FALSE(tryTab.pilotPlot().isNull());
}

TEST_F(LabResponsivenessTest, CancellingTheLargestPilotEndsItWithinASecond) {
    lab::TryTab& tryTab = open<lab::TryTab>();
    const WindowProbe probe(tryTab.runner());
    tryTab.pilot(QStringLiteral("TankP"), QStringLiteral("random"), kLargestPilot);
    const Cancelling cancelling = CancelLater(tryTab.runner(), 500);
    EXPECT_GE(cancelling.tookMs, 0);
    EXPECT_LT(cancelling.tookMs, kCancelledWithinMs);
    EXPECT_LT(probe.longestGapMs(), kAnswersWithinMs);
    EXPECT_TRUE(tryTab.pilotStatistics().isEmpty());
}

// The check's longest step, reading every page, stops within a second of Cancel too.
TEST_F(LabResponsivenessTest, CancellingTheCheckOfALargeStudyEndsItWithinASecond) {
    RecordEvents(demo.path(), kLargeEventLog);
    lab::DataTab& data = open<lab::DataTab>();
    const WindowProbe probe(data.runner());
    data.check();
    const Cancelling cancelling = CancelLater(data.runner(), 400);
    EXPECT_EQ(cancelling.said.toStdString(), "Check: reading every page of the file for damage …");
    EXPECT_GE(cancelling.tookMs, 0);
    EXPECT_LT(cancelling.tookMs, kCancelledWithinMs);
    EXPECT_LT(probe.longestGapMs(), kAnswersWithinMs);
    EXPECT_TRUE(data.results().isEmpty());

    // Not cancelled, the same check reads the whole file to its end.
    data.check();
    EXPECT_TRUE(FinishTask(data.runner()).startsWith("no problems found"));
}

}  // namespace
