#pragma once

#include <QDateTime>

// Where generation takes "now" from. The program uses the system's clock;
// tests hand in a clock that stands still at a time of their choosing.
class Clock {
public:
    virtual ~Clock() = default;

    // The current local date and time.
    virtual QDateTime current_date_time() const = 0;

    // The system's clock; lives as long as the program.
    static const Clock& system();
};

// A clock that always tells the time it was given.
class FixedClock final : public Clock {
public:
    explicit FixedClock(QDateTime time) : time_(std::move(time)) {}

    QDateTime current_date_time() const override { return time_; }
    void set(QDateTime time) { time_ = std::move(time); }

private:
    QDateTime time_;
};
