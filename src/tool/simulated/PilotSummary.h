#pragma once
// A pilot summarised as its runs come, for a window that shows it while it plays: the figures
// over every run played so far, the first runs listed and plotted. The threads that play the
// runs feed it while the window reads it; a long pilot never builds a table of all its runs,
// and what the window reads while it plays costs the same however many runs were played.

#include <QImage>
#include <QSize>
#include <QString>
#include <mutex>
#include <vector>

#include "tool/simulated/Simulate.h"

namespace tool {

class PilotSummary : public RunSink {
  public:
    // shown: how many runs, the first, the table lists and the plot draws.
    PilotSummary(const SimulateOptions& options, std::size_t shown);

    void take(PilotRun run, long periods) override;

    std::size_t played() const;
    // As fluxmere-db simulate prints it, listing the first runs played so far, with figures
    // kept as the runs came.
    QString soFar() const;
    // The same, with the figures summed over every run in their order as fluxmere-db simulate
    // sums them; it reads every run, so it belongs after the last one, off the window's thread.
    QString whole() const;
    // As fluxmere-db simulate plots it, the first runs; throws ToolError when none of them
    // finished a period.
    QImage plot(QSize size) const;

  private:
    // A figure's mean and spread as its values come (Welford's way), its least and largest.
    class Running {
      public:
        void add(double value);
        Summary summary() const;

      private:
        long long count_ = 0;
        double mean_ = 0, squares_ = 0, minimum_ = 0, maximum_ = 0;
    };

    QString text(const std::vector<Summary>& summaries) const;

    mutable std::mutex mutex_;
    const std::size_t shown_;
    Pilot pilot_;                   // runs in their order, the paths of the first only
    std::vector<Running> figures_;  // a column each
};

}  // namespace tool
