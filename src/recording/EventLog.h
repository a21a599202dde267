#pragma once
#include <QString>

#include "core/RunRecord.h"
#include "recording/Record.h"

namespace recording {
// One row of datExperimentTrials: a snapshot of the run at this event. The caller advances
// EventID first.
Record EventRecord(const Run& run, const QString& eventType);
}  // namespace recording

// Appends that row now.
void RecordEvent(Run& run, const QString& eventType);
