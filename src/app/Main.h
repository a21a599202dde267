#pragma once
// The participant program: one run, its start-up (the splash screen, the login, the
// preparation of the run) and its simulation screen, which then lives on its own events.

#include <QString>
#include <memory>

#include "core/RunRecord.h"
#include "recording/BackgroundRecorder.h"
#include "recording/RetryPolicy.h"
#include "screens/common/Dialogs.h"
#include "screens/common/Language.h"
#include "screens/common/Twips.h"

class frmHydrovat;
class frmLogin;

class Program {
  public:
    // Every form and message box of the run draws at the given scale.
    explicit Program(ui::TwipScale scale = {});
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Runs once when the program starts and returns once the simulation screen is shown.
    // Anything that stops the start-up ends the run (raises runtime::ProgramEnded) with a
    // message naming what is wrong.
    void Main();

    // Once the run has ended, however it did: closes its windows, which must go before the
    // application, writes the rows still waiting and gives the run's claim up.
    void CloseSession();

    // How long the splash screen stays up, in milliseconds (tests shorten it).
    void SetSplashMilliseconds(int milliseconds) { splashMilliseconds_ = milliseconds; }

    Run& run() { return run_; }
    // The login form, created on first use.
    frmLogin& LoginForm();
    // The code of the language the screens speak now.
    QString Language() const { return language_.code(); }
    // The simulation screen Main showed, or null.
    frmHydrovat* SimulationScreen() const { return screen_.get(); }
    void CloseSimulationScreen();

  private:
    void ShowSplashAndLoadVersions();
    void LogIn();
    void PrepareRun();
    void FollowStationServer();
    void SpeakTheOfferedLanguage();
    void ShowSimulationScreen();
    void EndAfterRecordingStopped(const recording::WriteFailure& failure);

    // Before the windows, which go first.
    const ui::TwipScale scale_;
    ui::ParticipantLanguage language_;
    ui::RealDialogs dialogs_;
    Run run_;
    int splashMilliseconds_ = 1500;
    std::unique_ptr<frmLogin> login_;
    // The period's rows are written off the window's thread; a failed write asks the person.
    recording::AskingRetryPolicy retryPolicy_{&dialogs_};
    std::unique_ptr<recording::BackgroundRecorder> recorder_;
    std::unique_ptr<frmHydrovat> screen_;
};

// Empty when the experiment database can be opened for writing with the program's key and
// holds the versions table; otherwise a message naming the file and what is wrong.
QString DatabaseProblem(const QString& path);
