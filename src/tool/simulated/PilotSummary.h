#pragma once
// A pilot summarised as its runs come, for a window that shows it while it plays: the figures
// over every run played so far, the first runs listed and plotted. The threads that play the
// runs feed it while the window reads it; a long pilot never builds a table of all its runs.

#include <QImage>
#include <QSize>
#include <QString>
#include <mutex>

#include "tool/simulated/Simulate.h"

namespace tool {

class PilotSummary : public RunSink {
  public:
    // shown: how many runs, the first, the table lists and the plot draws.
    PilotSummary(const SimulateOptions& options, std::size_t shown);

    void take(PilotRun run, long periods) override;

    std::size_t played() const;
    // As fluxmere-db simulate prints it, listing the first runs played so far.
    QString text() const;
    // As fluxmere-db simulate plots it, the first runs; throws ToolError when none of them
    // finished a period.
    QImage plot(QSize size) const;

  private:
    mutable std::mutex mutex_;
    const std::size_t shown_;
    Pilot pilot_;  // runs in their order, the paths of the first only
};

}  // namespace tool
