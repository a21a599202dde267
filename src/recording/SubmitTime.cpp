#include "recording/SubmitTime.h"

#include "core/RunRecord.h"
#include "recording/RecordWriter.h"
#include "runtime/Clock.h"

namespace recording {

Record SubmitTimeRecord(const Run& run) {
    // When the participant paces the periods, PeriodEndTime was set at the press.
    const runtime::TimeValue pressed =
        run.setup.IsTimeDriven ? run.state.SubmitTime : run.state.PeriodEndTime;
    Columns row{{QStringLiteral("Subject"), run.state.SubjectName},
                {QStringLiteral("Version"), run.state.Version},
                {QStringLiteral("Trial"), run.state.CurrentTrial},
                {QStringLiteral("Date"), run.Today()},
                {QStringLiteral("SubmitClickTime"), TimeField(pressed)}};
    return AppendedRecord(QStringLiteral("datUserTimesSummary"), QStringLiteral("Recording data"),
                          std::move(row));
}

}  // namespace recording

void RecordSubmitTime(Run& run) {
    recording::StoreNow(run, recording::SubmitTimeRecord(run));
}
