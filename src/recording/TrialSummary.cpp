#include "recording/TrialSummary.h"

#include "access/TableAccess.h"
#include "core/RunRecord.h"
#include "core/RunValues.h"
#include "recording/RecordWriter.h"
#include "runtime/Clock.h"

namespace {

const QString kTable = QStringLiteral("datTrialSummary");

// An order as the summary records it: the integer 0 when its entry box was empty.
QVariant OrderValue(const QString& boxText, const std::vector<double>& orders, long period) {
    if (boxText.isEmpty()) return QVariant(0);
    return ElementOrZero(orders, period);
}

// The columns written when a period begins. The row is created before CurrentTrial
// advances: the user flows are those of the period that ends, the environment's those of
// the period that begins.
void AddStart(const Run& run, recording::Columns& row, long beginning, const QString& inflowText,
              const QString& outflowText) {
    const ExperimentSetupRecord& setup = run.setup;
    const RunStateRecord& state = run.state;
    const long ending = beginning - 1;
    row.emplace_back(QStringLiteral("Subject"), state.SubjectName);
    row.emplace_back(QStringLiteral("Version"), state.Version);
    row.emplace_back(QStringLiteral("Trial"), static_cast<qint32>(beginning));
    row.emplace_back(QStringLiteral("Date"), run.Today());
    row.emplace_back(QStringLiteral("startTime"), TimeField(state.PeriodStartTime));
    row.emplace_back(QStringLiteral("endTime"), TimeField(state.PeriodEndTime));
    row.emplace_back(QStringLiteral("UserInFlow"),
                     OrderValue(inflowText, state.UserInFlow, ending));
    row.emplace_back(QStringLiteral("UserOutFlow"),
                     OrderValue(outflowText, state.UserOutFlow, ending));
    row.emplace_back(QStringLiteral("EnvInFlow"), ElementOrZero(state.EnvInFlow, beginning));
    row.emplace_back(QStringLiteral("EnvOutFlow"), ElementOrZero(state.EnvOutFlow, beginning));
    AddTankColumns(run, row);
    AddFlowFlags(run, row);
    row.emplace_back(QStringLiteral("TotBonus"), state.TotBonus);
    row.emplace_back(QStringLiteral("LowerBoundFromGoal"), setup.LowerBoundFromGoal);
    row.emplace_back(QStringLiteral("UpperBoundFromGoal"), setup.UpperBoundFromGoal);
}

// The columns overwritten at the end of period CurrentTrial; the amount in model units.
void AddEnd(const Run& run, recording::Columns& row, double amountInTank) {
    const RunStateRecord& state = run.state;
    row.emplace_back(QStringLiteral("AmountInTank"), amountInTank);
    row.emplace_back(QStringLiteral("CurrentBonus"), state.CurrentBonus);
    row.emplace_back(QStringLiteral("TotBonus"), state.TotBonus);
    row.emplace_back(QStringLiteral("CurrentCost"), state.CurrentCost);
    row.emplace_back(QStringLiteral("TotCost"), state.TotCost);
    if (run.setup.IsTimeDriven) AddOrderColumns(run, row);
    AddPipelineColumns(run, row);
}

// A period played again after an interruption starts from a row as a new one is: no end
// values, and false flags (AddStart leaves false flags unassigned).
void AddClearedForNewAttempt(recording::Columns& row) {
    for (const char* column : {"CurrentBonus", "CurrentCost", "TotCost", "BackOrder",
                               "ForwardDischarge", "TotalBackOrder", "TotalForwardDischarge"}) {
        row.emplace_back(QString::fromLatin1(column), QVariant());
    }
    for (const char* flag :
         {"IsUserInFlow", "IsUserOutFlow", "IsEnvInFlow", "IsEnvOutFlow", "graphicalMode"}) {
        row.emplace_back(QString::fromLatin1(flag), 0);
    }
}

// The row of a period of the participant and version. One text for every period: the engine
// prepares it once per connection.
db::Query SummaryRowOf(const Run& run, long trial) {
    return {QStringLiteral(R"("Version"=$1 and "Subject"=$2 and "Trial"=$3)"),
            {run.state.Version, run.state.SubjectName, qlonglong(trial)}};
}

recording::Record SummaryRecord(const Run& run, long trial, const QString& status,
                                recording::Columns changes, recording::Columns whole) {
    return {kTable,
            status,
            std::move(changes),
            SummaryRowOf(run, trial),
            std::move(whole),
            recording::NewWriteKey()};
}

}  // namespace

namespace recording {

Record PeriodBegunRecord(const Run& run, const QString& inflowText, const QString& outflowText) {
    const long beginning = run.state.CurrentTrial + 1L;
    Columns start;
    AddStart(run, start, beginning, inflowText, outflowText);
    Columns restarted;
    AddClearedForNewAttempt(restarted);
    restarted.insert(restarted.end(), start.begin(), start.end());
    return SummaryRecord(run, beginning, QStringLiteral("Recording data"), std::move(restarted),
                         std::move(start));
}

Record PeriodScoredRecord(const Run& run) {
    const double amount = InModelUnits(run, run.state.AmountInTank);
    Columns end;
    AddEnd(run, end, amount);
    // Appended when the row of this period was never created (or was removed): complete, as
    // it would have been created at the start of the period and completed now. The entry
    // boxes of that moment are unknown, so the stored orders are recorded.
    Columns whole;
    AddStart(run, whole, run.state.CurrentTrial, QStringLiteral("0"), QStringLiteral("0"));
    whole.insert(whole.end(), end.begin(), end.end());
    return SummaryRecord(run, run.state.CurrentTrial, QStringLiteral("Recording Amount"),
                         std::move(end), std::move(whole));
}

}  // namespace recording

void RecordTrialSummary(Run& run, const QString& inflowText, const QString& outflowText) {
    recording::StoreNow(run, recording::PeriodBegunRecord(run, inflowText, outflowText));
    run.state.PeriodStartTime = runtime::TimeValue{};
    run.state.PeriodEndTime = runtime::TimeValue{};
}

db::Query TrialSummaryQuery(const Run& run) {
    const db::Query row = SummaryRowOf(run, run.state.CurrentTrial);
    return {QStringLiteral(R"(select * from "datTrialSummary" where )") + row.sql, row.parameters};
}

void UpdateTrialAmount(Run& run) {
    recording::StoreNow(run, recording::PeriodScoredRecord(run));
}

void CompleteRestoredTrialSummary(Run& run) {
    recording::Columns end;
    AddEnd(run, end, run.state.AmountInTank);
    UpdateRecord(run, kTable, SummaryRowOf(run, run.state.CurrentTrial),
                 QStringLiteral("Recording Amount"),
                 [&end](db::TableRow& row) { recording::SetColumns(row, end); });
}
