#include "recording/RetryPolicy.h"

#include "access/TableAccess.h"
#include "recording/RecordWriter.h"

namespace recording {

namespace {

std::chrono::milliseconds Pause(int failures, std::mt19937& random) {
    return db::BackOffWait(failures, std::uniform_real_distribution<double>(0.0, 1.0)(random));
}

}  // namespace

bool WriteFailure::passesByItself() const {
    return db::PassesByItself(number);
}

AskingRetryPolicy::AskingRetryPolicy(runtime::Questions* asks, std::uint32_t seed)
    : asks_(asks), random_(seed) {}

void AskingRetryPolicy::decide(const WriteFailure& failure, std::function<void(Decision)> decided) {
    if (failure.failures == 1) backOffs_ = immediateRepeats_ = 0;
    if (failure.whileOpening) return decideOpening(failure, std::move(decided));
    decideWriting(failure, std::move(decided));
}

void AskingRetryPolicy::decideOpening(const WriteFailure& failure,
                                      std::function<void(Decision)> decided) {
    switch (db::ReactionTo(failure.number)) {
        case db::ErrorReaction::RepeatAtOnce:
            if (++immediateRepeats_ <= db::ImmediateRepeatsBeforeQuestion)
                return decided(Decision::RetryNow());
            immediateRepeats_ = 0;
            return askProblemsOpening(failure, std::move(decided));
        case db::ErrorReaction::BackOff:
            if (backOffs_ < db::RetriesBeforeQuestion) return decided(BackOff());
            return ask(db::RetryQuestion(failure.error(), failure.table, failure.status),
                       [this, failure, decided = std::move(decided)](runtime::Answer answer) {
                           if (answer != runtime::Answer::Yes)
                               return askProblemsOpening(failure, decided);
                           backOffs_ = 0;
                           decided(BackOff());
                       });
        case db::ErrorReaction::StartAgain:
        case db::ErrorReaction::AskUser:
            break;
    }
    askProblemsOpening(failure, std::move(decided));
}

// Yes tries again at once; the next such failure asks again.
void AskingRetryPolicy::askProblemsOpening(const WriteFailure& failure,
                                           std::function<void(Decision)> decided) {
    ask(db::ProblemsOpeningQuestion(failure.error(), failure.status),
        [decided = std::move(decided)](runtime::Answer answer) {
            decided(answer == runtime::Answer::Yes ? Decision::RetryNow() : Decision::Stop());
        });
}

void AskingRetryPolicy::decideWriting(const WriteFailure& failure,
                                      std::function<void(Decision)> decided) {
    if (failure.passesByItself() && backOffs_ < db::RetriesBeforeQuestion)
        return decided(BackOff());
    ask(WriteFailureQuestion(failure.error(), failure.table, failure.status),
        [this, decided = std::move(decided)](runtime::Answer answer) {
            if (answer != runtime::Answer::Yes) return decided(Decision::Stop());
            backOffs_ = 0;
            decided(Decision::RetryNow());
        });
}

void AskingRetryPolicy::ask(const runtime::Question& question,
                            std::function<void(runtime::Answer)> answered) {
    runtime::UnattendedQuestions nobody;
    (asks_ ? *asks_ : nobody).askLater(question, std::move(answered));
}

Decision AskingRetryPolicy::BackOff() {
    return Decision::RetryAfter(Pause(++backOffs_, random_));
}

UnattendedRetryPolicy::UnattendedRetryPolicy(std::chrono::milliseconds patience, std::uint32_t seed)
    : patience_(patience), random_(seed) {}

void UnattendedRetryPolicy::decide(const WriteFailure& failure,
                                   std::function<void(Decision)> decided) {
    if (failure.failures == 1) sinceFirstFailure_.start();
    if (sinceFirstFailure_.elapsed() >= patience_.count()) return decided(Decision::Stop());
    decided(Decision::RetryAfter(Pause(failure.failures, random_)));
}

}  // namespace recording
