#pragma once
// The auto-refresh countdown (the window's Timer1). Arming it again is cheap
// and safe: giving it the interval it already has, or starting it while it
// runs, leaves the countdown alone, so a load that ends while the timer runs
// does not postpone the tick. A new interval, or a start from stopped, begins
// a full countdown. A plain QTimer restarts in both cases.

#include <QObject>
#include <QTimer>
#include <cstdint>

namespace marlox {

class AutoRefreshTimer : public QObject {
    Q_OBJECT
public:
    static constexpr int kMinMinutes = 1;
    // minutes * 60000 must fit a signed 32-bit millisecond interval.
    static constexpr int kMaxMinutes = 35791;
    static constexpr int kDefaultMinutes = 5;

    static int ClampMinutes(int minutes);
    // Milliseconds of a period of `minutes`, clamped first.
    static int IntervalForMinutes(int minutes);

    // Stopped, with the default period.
    explicit AutoRefreshTimer(QObject* parent = nullptr);

    void setIntervalMinutes(int minutes);
    void start();
    void stop();
    void setRunning(bool run);
    // The end of every load: the period from the minutes box, running if and
    // only if auto refresh is ticked.
    void arm(int minutes, bool run);

    bool isActive() const { return timer_.isActive(); }
    int interval() const { return timer_.interval(); }
    int remainingTime() const { return timer_.remainingTime(); }
    // How many full countdowns have begun; tells a re-arm that restarted the
    // countdown from one that left it alone.
    std::uint64_t countdownsStarted() const { return countdownsStarted_; }

Q_SIGNALS:
    void timeout();

private:
    QTimer timer_;
    std::uint64_t countdownsStarted_ = 0;
};

}  // namespace marlox
