#include "core/RunRecord.h"

bool OrdersFallDueOnce(const ExperimentSetupRecord& setup) {
    return setup.IsTimeDriven || setup.OrdersDueOnce;
}

QDateTime Run::Now() const {
    return clock ? clock() : runtime::Now();
}

runtime::TimeValue Run::TimeOfDay() const {
    return runtime::TimeValue{Now().time().msecsSinceStartOfDay() / 1000};
}

runtime::Answer Run::ask(const QString& text, runtime::Buttons buttons, runtime::Icon icon,
                         const QString& title) const {
    return ask(runtime::Question{text, title, buttons, icon});
}

runtime::Answer Run::ask(runtime::Question question) const {
    if (question.title.isEmpty()) question.title = runtime::ApplicationTitle();
    runtime::UnattendedQuestions nobody;
    return (asks ? *asks : nobody).ask(question);
}
