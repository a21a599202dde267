#include "tool/simulated/PilotSummary.h"

#include <QTextStream>
#include <algorithm>
#include <cmath>

namespace tool {

void PilotSummary::Running::add(double value) {
    ++count_;
    const double delta = value - mean_;
    mean_ += delta / static_cast<double>(count_);
    squares_ += delta * (value - mean_);
    minimum_ = count_ == 1 ? value : std::min(minimum_, value);
    maximum_ = count_ == 1 ? value : std::max(maximum_, value);
}

Summary PilotSummary::Running::summary() const {
    const double spread = count_ > 1 ? std::sqrt(squares_ / static_cast<double>(count_ - 1)) : 0;
    return {mean_, spread, minimum_, maximum_};
}

PilotSummary::PilotSummary(const SimulateOptions& options, std::size_t shown)
    : shown_(shown), pilot_{options.version, options.strategy.name, {}, 0} {
    // Room for every run at once: growing the list would hold up its readers.
    pilot_.runs.reserve(static_cast<std::size_t>(std::max(options.runs, 0)));
}

void PilotSummary::take(PilotRun run, long periods) {
    if (static_cast<std::size_t>(run.number) > shown_) run.path = {};
    const std::vector<double> figures = FiguresOf(run);
    const std::lock_guard lock(mutex_);
    figures_.resize(figures.size());
    for (std::size_t column = 0; column < figures.size(); ++column)
        figures_[column].add(figures[column]);
    // Runs come nearly in order, so the place is found near the end and little moves.
    auto& runs = pilot_.runs;
    const auto place =
        std::upper_bound(runs.begin(), runs.end(), run.number,
                         [](int number, const PilotRun& other) { return number < other.number; });
    runs.insert(place, std::move(run));
    pilot_.periodsPlayed += periods;
}

std::size_t PilotSummary::played() const {
    const std::lock_guard lock(mutex_);
    return pilot_.runs.size();
}

QString PilotSummary::soFar() const {
    const std::lock_guard lock(mutex_);
    std::vector<Summary> summaries;
    for (const Running& figure : figures_) summaries.push_back(figure.summary());
    return text(summaries);
}

QString PilotSummary::whole() const {
    const std::lock_guard lock(mutex_);
    return text(SummariesOf(pilot_));
}

QString PilotSummary::text(const std::vector<Summary>& summaries) const {
    QString text;
    QTextStream out(&text);
    PrintPilot(pilot_, out, shown_, summaries);
    out.flush();
    return text;
}

QImage PilotSummary::plot(QSize size) const {
    // Drawn from a copy, so that the runs' threads and the window never wait for the drawing.
    Pilot first{pilot_.version, pilot_.strategy, {}, 0};
    std::size_t played = 0;
    {
        const std::lock_guard lock(mutex_);
        played = pilot_.runs.size();
        first.runs.assign(pilot_.runs.begin(), pilot_.runs.begin() + static_cast<std::ptrdiff_t>(
                                                                         std::min(shown_, played)));
    }
    return DrawFirstRuns(first, played, size);
}

}  // namespace tool
