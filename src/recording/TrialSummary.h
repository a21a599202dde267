#pragma once
#include <QString>

#include "core/RunRecord.h"
#include "db/Rows.h"
#include "recording/Record.h"

namespace recording {

// The summary row of the period that begins (Trial = CurrentTrial + 1). A period that an
// interrupted attempt had begun already has its row: that row is written afresh instead, so a
// period keeps one row. inflowText and outflowText are the texts of the two entry boxes: an empty
// box records the integer 0 instead of the stored order.
Record PeriodBegunRecord(const Run& run, const QString& inflowText, const QString& outflowText);

// The row of period CurrentTrial completed with the values at the end of the period. When that
// row is missing, a completed row is appended instead, so that no period is lost.
Record PeriodScoredRecord(const Run& run);

}  // namespace recording

// Records PeriodBegunRecord now, then sets PeriodStartTime and PeriodEndTime to zero.
void RecordTrialSummary(Run& run, const QString& inflowText, const QString& outflowText);

// Records PeriodScoredRecord now.
void UpdateTrialAmount(Run& run);

// Completes the row of period CurrentTrial of a continued run from the values restored from
// the event that closed the period (the amount still in model units): the station may
// have stopped between that event and the completion of the row.
void CompleteRestoredTrialSummary(Run& run);

// The query that finds the row of period CurrentTrial of the participant and version.
db::Query TrialSummaryQuery(const Run& run);
