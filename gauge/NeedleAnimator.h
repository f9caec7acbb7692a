#pragma once

// The common needle value of the gauge panel and its walk toward random targets.

#include <cstdint>

class CNeedleAnimator {
public:
    CNeedleAnimator();

    // Makes the old target the current value and draws a new target.
    void PickNewTarget();
    // One tick of the walk; afterwards m_dCurrent is the value to show.
    void Advance();

    double m_dCurrent = 0;
    double m_dTarget = 0;
    double m_dStep = 0;
    double m_dMin = 0;
    double m_dMax = 0;
    int32_t m_bRising = 0;
};

namespace gauge {

// The calendar time in whole seconds since 1970, which seeds every pick. Tests put their own clock in.
using CalendarClock = int64_t (*)();
void SetCalendarClock(CalendarClock clock);

// The run-time library's linear congruential generator, whose state belongs to the thread.
void CrtSrand(uint32_t seed);
int CrtRand();

} // namespace gauge
