#include "base/clock.h"

namespace {

class SystemClock final : public Clock {
public:
    QDateTime current_date_time() const override { return QDateTime::currentDateTime(); }
};

} // namespace

const Clock& Clock::system()
{
    static const SystemClock clock;
    return clock;
}
