// Fluxmere Lab's window: opening a study from a file or a server address, leaving one with
// unsaved edits, the recent studies.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QMenuBar>
#include <QMessageBox>
#include <QSettings>
#include <QTimer>
#include <QUuid>
#include <functional>

#include "lab/GuideWindow.h"
#include "lab/LabWindow.h"
#include "lab/RecentStudies.h"
#include "lab/SessionTab.h"
#include "lab/Study.h"
#include "lab/TryTab.h"
#include "lab/VersionsTab.h"
#include "tests/support/ExperimentDatabase.h"
#include "tests/support/LabTasks.h"

namespace {

// Settings of the test's own, removed at its end, so that parallel tests keep apart.
class LabWindowTest : public ::testing::Test {
  protected:
    ~LabWindowTest() override {
        QFile::remove(QSettings(QStringLiteral("Fluxmere"), settingsName).fileName());
    }

    // The text of the next message box, answered with the button as soon as it shows.
    static void AnswerNextMessage(QString& text,
                                  QMessageBox::StandardButton button = QMessageBox::Ok) {
        QTimer::singleShot(0, [&text, button] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                text = box->text();
                box->button(button)->click();
            }
        });
    }

    const QString settingsName = QUuid::createUuid().toString(QUuid::WithoutBraces);
    ExperimentDatabase database;
};

TEST_F(LabWindowTest, OpensAStudyFileIntoItsTabsAndRemembersIt) {
    database.addVersion(QStringLiteral("A"));
    lab::LabWindow window(nullptr, settingsName);
    EXPECT_EQ(window.tabs(), nullptr);
    ASSERT_TRUE(window.openStudy(database.path()));
    ASSERT_NE(window.tabs(), nullptr);
    QStringList tabs;
    for (int tab = 0; tab < window.tabs()->count(); ++tab) tabs << window.tabs()->tabText(tab);
    EXPECT_GE(tabs.indexOf(QStringLiteral("&Session")), 0) << tabs.join(' ').toStdString();
    EXPECT_GT(tabs.indexOf(QStringLiteral("&Data")), tabs.indexOf(QStringLiteral("&Session")));
    EXPECT_TRUE(window.windowTitle().endsWith(QStringLiteral(" - Fluxmere Lab")));
    EXPECT_EQ(lab::RecentStudies(settingsName).list(), QStringList{database.path()});
    window.closeStudy();
    EXPECT_EQ(window.tabs(), nullptr);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Fluxmere Lab"));
}

TEST_F(LabWindowTest, LeavingAStudyWithUnsavedEditsAsksAndCancelKeepsItOpen) {
    database.addVersion(QStringLiteral("A"));
    ExperimentDatabase other;
    other.addVersion(QStringLiteral("B"));
    lab::LabWindow window(nullptr, settingsName);
    window.show();
    ASSERT_TRUE(window.openStudy(database.path()));
    auto* versions = qobject_cast<lab::VersionsTab*>(window.tabs()->widget(0));
    ASSERT_NE(versions, nullptr);
    lab::SetupModel& model = versions->model();
    ASSERT_TRUE(
        model.setData(model.index(model.rowOf(QStringLiteral("MaxTrial")), lab::SetupModel::Value),
                      QStringLiteral("19")));
    const QString asked = QStringLiteral("Version 'A' has edits that are not saved. Save them?");

    const struct {
        const char* leaving;
        std::function<bool()> leave;
    } ways[] = {
        {"close the study", [&] { return window.closeStudy(); }},
        {"open another study", [&] { return window.openStudy(other.path()); }},
    };
    for (const auto& way : ways) {
        QString message;
        AnswerNextMessage(message, QMessageBox::Cancel);
        EXPECT_FALSE(way.leave()) << way.leaving;
        EXPECT_EQ(message, asked) << way.leaving;
        EXPECT_EQ(window.study()->location(), database.path()) << way.leaving;
        EXPECT_TRUE(versions->isModified()) << way.leaving;
    }
    QString message;
    AnswerNextMessage(message, QMessageBox::Discard);
    EXPECT_TRUE(window.openStudy(other.path()));
    EXPECT_EQ(message, asked);
    EXPECT_EQ(window.study()->location(), other.path());
}

// A version copied or deleted in the Versions tab is in the Try tab's list at once, also when
// the Try tab was busy: it lists the versions once its task has ended.
TEST_F(LabWindowTest, TryListsTheVersionsAsTheVersionsTabChangesThem) {
    database.addVersion(QStringLiteral("A"));
    lab::LabWindow window(nullptr, settingsName);
    ASSERT_TRUE(window.openStudy(database.path()));
    auto* versions = window.findChild<lab::VersionsTab*>();
    auto* tryTab = window.findChild<lab::TryTab*>();
    ASSERT_TRUE(versions && tryTab);
    FinishTask(tryTab->runner());
    EXPECT_EQ(tryTab->versions(), QStringList{"A"});

    versions->showVersion(QStringLiteral("A"));
    ASSERT_TRUE(versions->copyVersion(QStringLiteral("B"))) << versions->told().toStdString();
    FinishTask(tryTab->runner());
    EXPECT_EQ(tryTab->versions(), QStringList({"A", "B"}));

    tryTab->pilot(QStringLiteral("A"), QStringLiteral("random"), 2000);
    ASSERT_TRUE(versions->copyVersion(QStringLiteral("C"))) << versions->told().toStdString();
    versions->showVersion(QStringLiteral("A"));
    ASSERT_TRUE(versions->deleteVersion()) << versions->told().toStdString();
    FinishTask(tryTab->runner());  // the pilot
    FinishTask(tryTab->runner());  // the versions listed again
    EXPECT_EQ(tryTab->versions(), QStringList({"B", "C"}));
}

// Help shows the guide, with its pictures, in a window of its own; asked again, the same one.
TEST_F(LabWindowTest, HelpShowsTheGuideWithItsPictures) {
    lab::LabWindow window(nullptr, settingsName);
    window.show();
    QAction* guide = nullptr;
    for (QAction* menu : window.menuBar()->actions()) {
        if (menu->text() != QStringLiteral("&Help")) continue;
        for (QAction* action : menu->menu()->actions())
            if (action->shortcut() == QKeySequence(QKeySequence::HelpContents)) guide = action;
    }
    ASSERT_NE(guide, nullptr);
    guide->trigger();
    const lab::GuideWindow* shown = window.guide();
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->isVisible());
    EXPECT_TRUE(shown->toPlainText().contains("Fluxmere Lab: a session in a window"));
    EXPECT_FALSE(shown->document()
                     ->resource(QTextDocument::ImageResource, QUrl("lab-data.png"))
                     .value<QImage>()
                     .isNull());
    guide->trigger();
    EXPECT_EQ(window.guide(), shown);
}

TEST_F(LabWindowTest, AStudyThatCannotBeOpenedIsNamedAndNothingChanges) {
    lab::LabWindow window(nullptr, settingsName);
    window.show();
    QString message;
    AnswerNextMessage(message);
    EXPECT_FALSE(window.openStudy(QStringLiteral("/nonexistent/Study.mdb")));
    EXPECT_EQ(message, QStringLiteral("/nonexistent/Study.mdb: no such file"));
    EXPECT_EQ(window.tabs(), nullptr);
    EXPECT_FALSE(window.study().has_value());
    EXPECT_TRUE(lab::RecentStudies(settingsName).list().isEmpty());
}

TEST_F(LabWindowTest, RecentStudiesKeepTheNewestFirstWithoutRepeats) {
    lab::RecentStudies recent(settingsName);
    for (int i = 1; i <= lab::RecentStudies::kKept + 2; ++i)
        recent.add(QStringLiteral("/studies/%1.mdb").arg(i));
    recent.add(QStringLiteral("/studies/5.mdb"));
    const QStringList list = recent.list();
    ASSERT_EQ(list.size(), lab::RecentStudies::kKept);
    EXPECT_EQ(list.front(), QStringLiteral("/studies/5.mdb"));
    EXPECT_EQ(list[1], QStringLiteral("/studies/10.mdb"));
    EXPECT_EQ(list.count(QStringLiteral("/studies/5.mdb")), 1);
    EXPECT_FALSE(list.contains(QStringLiteral("/studies/1.mdb")));
}

TEST(StudyTest, AServerPasswordIsAddedForConnectionsAndNeverShown) {
    const struct {
        const char* location;
        bool lacksPassword;
    } cases[] = {
        {"/data/Hydrovat.mdb", false},
        {"postgresql://fluxmere_lab@lab.example.org/fluxmere", true},
        {"postgresql://fluxmere_lab@lab.example.org/fluxmere?sslmode=require", true},
        {"postgresql://fluxmere_lab:secret@lab.example.org/fluxmere", false},
        {"postgresql://fluxmere_lab@lab.example.org/fluxmere?password=secret", false},
    };
    for (const auto& c : cases) {
        const QString location = QString::fromUtf8(c.location);
        EXPECT_EQ(lab::LacksPassword(location), c.lacksPassword) << c.location;
        if (!c.lacksPassword) continue;
        const lab::Study study(lab::WithPassword(location, QStringLiteral("p&ss word")));
        EXPECT_TRUE(study.location().contains(QStringLiteral("password=p%26ss%20word")))
            << study.location().toStdString();
        EXPECT_EQ(study.shownLocation(), location);
        EXPECT_FALSE(lab::LacksPassword(study.location()));
    }
}

}  // namespace
