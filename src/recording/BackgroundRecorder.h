#pragma once
// A recorder that writes on a thread of its own, through a connection of its own, so that no
// wait for the database (a neighbour's lock, a slow server) holds up the event loop that runs the
// period cycle, or the other runs on it. Records are written in the order handed; a failed one is
// kept, and the records after it wait, until the retry policy has decided.

#include <QObject>
#include <QString>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "recording/Recorder.h"
#include "recording/RetryPolicy.h"

namespace recording {

class BackgroundRecorder : public QObject, public Recorder {
  public:
    // Records into the database at location. The policy is asked on this object's thread.
    BackgroundRecorder(QString location, RetryPolicy& policy);
    // Writes what still waits (a passing conflict tried a few times more), then ends the thread.
    ~BackgroundRecorder() override;
    BackgroundRecorder(const BackgroundRecorder&) = delete;
    BackgroundRecorder& operator=(const BackgroundRecorder&) = delete;

    void record(Record record) override;
    void whenCommitted(std::function<void()> done) override;
    bool holding() const override { return holding_; }

    // The policy stopped the run: records handed from then on are dropped.
    bool stopped() const { return stopped_; }
    void onStopped(std::function<void(const WriteFailure&)> observer) {
        stopObserver_ = std::move(observer);
    }

    // Records handed and not yet committed before holding() says so.
    static constexpr quint64 kMostWaiting = 256;

  private:
    void writeWhatWaits();
    void writeWhatIsLeft();
    void committed();
    void failed(WriteFailure failure);
    void decided(const Decision& decision, const WriteFailure& failure);
    void resume();
    void updateHolding();

    const QString location_;
    RetryPolicy& policy_;

    // Shared with the writer thread.
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Record> waiting_;
    bool paused_ = false;   // the front record failed: the writer waits for a decision
    bool closing_ = false;  // the recorder goes: the writer writes what is left and ends

    // This object's thread only.
    quint64 handed_ = 0;
    quint64 committed_ = 0;
    std::vector<std::pair<quint64, std::function<void()>>> completions_;
    int failures_ = 0;
    bool stopped_ = false;
    bool holding_ = false;
    std::function<void(const WriteFailure&)> stopObserver_;

    std::thread writer_;  // last: it starts once everything above is made
};

}  // namespace recording
