#include "tool/simulated/PilotSummary.h"

#include <QTextStream>
#include <algorithm>

namespace tool {

PilotSummary::PilotSummary(const SimulateOptions& options, std::size_t shown)
    : shown_(shown), pilot_{options.version, options.strategy.name, {}, 0} {
    // Room for every run at once: growing the list would hold up its readers.
    pilot_.runs.reserve(static_cast<std::size_t>(std::max(options.runs, 0)));
}

void PilotSummary::take(PilotRun run, long periods) {
    if (static_cast<std::size_t>(run.number) > shown_) run.path = {};
    const std::lock_guard lock(mutex_);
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

QString PilotSummary::text() const {
    QString text;
    QTextStream out(&text);
    {
        const std::lock_guard lock(mutex_);
        PrintPilot(pilot_, out, shown_);
    }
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
