#pragma once
#include "core/RunRecord.h"
#include "recording/Record.h"

namespace recording {
// The row of datUserTimesSummary for the Submit just pressed.
Record SubmitTimeRecord(const Run& run);
}  // namespace recording

// Appends that row now.
void RecordSubmitTime(Run& run);
