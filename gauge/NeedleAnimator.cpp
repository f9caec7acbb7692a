#include "gauge/NeedleAnimator.h"

#include <cmath>
#include <ctime>
#include <limits>

namespace gauge {

namespace {

int64_t systemCalendarSeconds()
{
    return static_cast<int64_t>(std::time(nullptr));
}

CalendarClock g_clock = &systemCalendarSeconds;
thread_local uint32_t g_randState = 1;

// Truncation toward zero to a 32-bit integer. Values beyond the range saturate and NaN gives 0, where
// the plain conversion would be undefined.
int32_t truncateToInt32(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= 2147483647.0)
        return std::numeric_limits<int32_t>::max();
    if (value <= -2147483648.0)
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

} // namespace

void SetCalendarClock(CalendarClock clock)
{
    g_clock = clock ? clock : &systemCalendarSeconds;
}

void CrtSrand(uint32_t seed)
{
    g_randState = seed;
}

int CrtRand()
{
    g_randState = g_randState * 214013u + 2531011u;
    return static_cast<int>((g_randState >> 16) & 0x7FFF);
}

} // namespace gauge

CNeedleAnimator::CNeedleAnimator()
{
    m_dStep = 0.5;
    m_dMin = 0;
    m_dMax = 100;
    m_dTarget = 0;
    PickNewTarget();
}

void CNeedleAnimator::PickNewTarget()
{
    m_dCurrent = m_dTarget;
    // Reseeded from the calendar time on every pick: the low 32 bits of the seconds.
    gauge::CrtSrand(static_cast<uint32_t>(static_cast<uint64_t>(gauge::g_clock())));
    const int32_t r = gauge::CrtRand();

    const int64_t lo = gauge::truncateToInt32(m_dMin);
    const int64_t hi = gauge::truncateToInt32(m_dMax);
    const int64_t span = hi - lo;
    // An empty range leaves the target at the range's lower end.
    int64_t amount = 0;
    if (span != 0)
        amount = ((r % span) * ((r % 2) + 1)) % span;

    m_dTarget = m_dMin + static_cast<double>(amount);
    m_bRising = m_dTarget > m_dCurrent ? 1 : 0;
}

void CNeedleAnimator::Advance()
{
    if (m_bRising) {
        m_dCurrent = m_dCurrent + m_dStep;
        if (m_dCurrent > m_dTarget)
            PickNewTarget();
    } else {
        m_dCurrent = m_dCurrent - m_dStep;
        if (m_dCurrent < m_dTarget)
            PickNewTarget();
    }
}
