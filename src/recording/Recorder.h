#pragma once
// Where a run's records go. The period cycle hands each record over as it is made; a recorder
// stores them in the order handed, tells when what was handed so far is committed, and says when
// it is holding (a record waits for a retry or a decision, or too many wait), so that a run paced
// by its participant waits with it.

#include <QString>
#include <chrono>
#include <functional>

#include "core/RunRecord.h"
#include "recording/Record.h"

namespace recording {

class Recorder {
  public:
    virtual ~Recorder() = default;

    virtual void record(Record record) = 0;
    // False while whatever is handed would be dropped unseen: nothing need be made for it.
    virtual bool keepsRecords() const { return true; }
    // Calls done once every record handed so far is committed: at once when none waits.
    virtual void whenCommitted(std::function<void()> done) = 0;
    virtual bool holding() const = 0;

    // Told each time holding() changes.
    void onHoldingChanged(std::function<void(bool holding)> observer) {
        holdingObserver_ = std::move(observer);
    }

  protected:
    void tellHolding(bool holding) const {
        if (holdingObserver_) holdingObserver_(holding);
    }

  private:
    std::function<void(bool)> holdingObserver_;
};

// Stores each record at once on the run's own connection, before record() returns: the
// headless player, simulated participants and a single-run test, where nothing else waits.
// A failure goes to the table access's retries and questions.
class DirectRecorder : public Recorder {
  public:
    explicit DirectRecorder(Run& run) : run_(run) {}

    void record(Record record) override { StoreNow(run_, record); }
    // A run only measured (ScopedRecordingOff) stores nothing.
    bool keepsRecords() const override { return run_.session.recordingOff == 0; }
    void whenCommitted(std::function<void()> done) override { done(); }
    bool holding() const override { return false; }

  private:
    Run& run_;
};

}  // namespace recording
