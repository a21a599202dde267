#include "recording/EventLog.h"

#include "core/RunRecord.h"
#include "core/RunValues.h"
#include "recording/RecordWriter.h"
#include "runtime/Clock.h"

namespace recording {

Record EventRecord(const Run& run, const QString& eventType) {
    const ExperimentSetupRecord& setup = run.setup;
    const RunStateRecord& state = run.state;
    const long trial = state.CurrentTrial;
    Columns row;
    row.reserve(48);
    row.emplace_back(QStringLiteral("Subject"), state.SubjectName);
    row.emplace_back(QStringLiteral("Version"), state.Version);
    row.emplace_back(QStringLiteral("eventType"), eventType);
    row.emplace_back(QStringLiteral("EventID"), state.EventID);
    row.emplace_back(QStringLiteral("Trial"), state.CurrentTrial);
    row.emplace_back(QStringLiteral("Date"), run.Today());
    row.emplace_back(QStringLiteral("Time"), run.TimeText());
    row.emplace_back(QStringLiteral("CurrentCost"), state.CurrentCost);
    row.emplace_back(QStringLiteral("TotCost"), state.TotCost);
    AddOrderColumns(run, row);
    row.emplace_back(QStringLiteral("EnvInFlow"), ElementOrZero(state.EnvInFlow, trial));
    row.emplace_back(QStringLiteral("EnvOutFlow"), ElementOrZero(state.EnvOutFlow, trial));
    AddPipelineColumns(run, row);
    AddTankColumns(run, row);
    row.emplace_back(QStringLiteral("AfterEveryNTrials"), setup.AfterEveryNTrials);
    AddFlowFlags(run, row);
    row.emplace_back(QStringLiteral("BonusAmount"), setup.BonusAmount);
    row.emplace_back(QStringLiteral("CurrentBonus"), state.CurrentBonus);
    row.emplace_back(QStringLiteral("TotBonus"), state.TotBonus);
    row.emplace_back(QStringLiteral("LowerBoundFromGoal"), setup.LowerBoundFromGoal);
    row.emplace_back(QStringLiteral("UpperBoundFromGoal"), setup.UpperBoundFromGoal);
    row.emplace_back(QStringLiteral("ExperimentTimeForInstructions"),
                     setup.ExperimentTimeForInstructions);
    row.emplace_back(QStringLiteral("MaxNumberOfAScenarioType"), setup.MaxNumberOfAScenarioType);
    AddFlag(row, QStringLiteral("IsTimeDriven"), setup.IsTimeDriven);
    AddFlag(row, QStringLiteral("IsBonusOnTimeGap"), setup.IsBonusOnTimeGap);
    row.emplace_back(QStringLiteral("TimeBetweenEnvTries"), setup.TimeBetweenEnvTries);
    row.emplace_back(QStringLiteral("deltaTmeBetweenEnvUsr"), setup.deltaTmeBetweenEnvUsr);
    return AppendedRecord(QStringLiteral("datExperimentTrials"), QStringLiteral("Recording data"),
                          std::move(row));
}

}  // namespace recording

void RecordEvent(Run& run, const QString& eventType) {
    recording::StoreNow(run, recording::EventRecord(run, eventType));
}
