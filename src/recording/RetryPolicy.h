#pragma once
// What a recorder does when a record could not be written: a policy decides, now or once a
// person has answered, whether to try again (after a pause) or to stop the run with what it has
// recorded so far kept.

#include <QElapsedTimer>
#include <QString>
#include <chrono>
#include <functional>
#include <random>

#include "runtime/Questions.h"
#include "runtime/RuntimeError.h"

namespace recording {

struct WriteFailure {
    int number = 0;
    QString description;
    QString table;
    QString status;
    int failures = 0;           // the tries of this record that failed, this one included
    bool whileOpening = false;  // opening the database or taking its write lock, not writing

    // A conflict with another station that passes by itself (a lock, a row changed under us).
    bool passesByItself() const;
    runtime::RuntimeError error() const { return {number, description}; }
};

struct Decision {
    enum class Kind { Retry, Stop };
    Kind kind = Kind::Retry;
    std::chrono::milliseconds after{0};

    static Decision RetryAfter(std::chrono::milliseconds pause) { return {Kind::Retry, pause}; }
    static Decision RetryNow() { return {Kind::Retry, std::chrono::milliseconds(0)}; }
    static Decision Stop() { return {Kind::Stop, std::chrono::milliseconds(0)}; }
};

class RetryPolicy {
  public:
    virtual ~RetryPolicy() = default;
    // Called after each failed try, on the recorder's own thread; decided may be called before
    // decide returns or later.
    virtual void decide(const WriteFailure& failure, std::function<void(Decision)> decided) = 0;
};

// A station asks the person as the table access does. While opening (the write lock taken):
// a passing conflict is waited out with growing pauses ten times, then "Error N: status ...
// Retry? (No to quit)" is asked, Yes waiting again and No asking "Problems opening table"; a row
// changed under us is repeated at once; anything else asks "Problems opening table", where Yes
// tries again and No stops. While writing: a passing conflict is waited out ten times, then
// "Problems writing table" is asked, as is anything else at once; Yes tries again, No stops.
class AskingRetryPolicy : public RetryPolicy {
  public:
    // asks: nullptr asks nobody (the question goes to the error stream and is answered No).
    explicit AskingRetryPolicy(runtime::Questions* asks,
                               std::uint32_t seed = std::random_device{}());
    void decide(const WriteFailure& failure, std::function<void(Decision)> decided) override;

  private:
    void decideOpening(const WriteFailure& failure, std::function<void(Decision)> decided);
    void decideWriting(const WriteFailure& failure, std::function<void(Decision)> decided);
    void askProblemsOpening(const WriteFailure& failure, std::function<void(Decision)> decided);
    void ask(const runtime::Question& question, std::function<void(runtime::Answer)> answered);
    Decision BackOff();

    runtime::Questions* asks_;
    std::mt19937 random_;
    int backOffs_ = 0;  // pauses since the record's first failure or the last Yes
    int immediateRepeats_ = 0;
};

// Nobody to ask (simulated participants, a server's runs): a record's failures are retried with
// growing pauses until patience has passed since its first failure, then the run stops.
class UnattendedRetryPolicy : public RetryPolicy {
  public:
    explicit UnattendedRetryPolicy(std::chrono::milliseconds patience,
                                   std::uint32_t seed = std::random_device{}());
    void decide(const WriteFailure& failure, std::function<void(Decision)> decided) override;

  private:
    std::chrono::milliseconds patience_;
    std::mt19937 random_;
    QElapsedTimer sinceFirstFailure_;
};

}  // namespace recording
