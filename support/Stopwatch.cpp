/*
 * Implements named stopwatches on three swappable clock sources: a wall clock split into seconds
 * and milliseconds, a monotonic tick counter with one shared frequency, and processor time. Each
 * derived class supplies start(), which records the clock's reading, and elapsed(), which reads
 * the clock again. StopwatchBase builds go, reset, time and averageTime on those two. The clocks
 * sit in file-level pointers shared by every instance of a class, so setClock or setCounter
 * changes every stopwatch of that kind at once, running ones included.
 */
#include "support/Stopwatch.h"

#include <chrono>
#include <cstdio>
#include <cstring>

namespace {

// Splits milliseconds since the epoch into whole seconds and the remainder: 5,250 ms gives 5 s and
// 250 ms.
void systemTimeOfDay(std::int64_t& seconds, int& milliseconds)
{
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    seconds = static_cast<std::int64_t>(ms / 1000);
    milliseconds = static_cast<int>(ms % 1000);
}

std::int64_t monotonicNanoseconds()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Ticks per second of monotonicNanoseconds; it is kept with g_counter so that elapsed() divides
// nanoseconds by 1e9.
constexpr std::int64_t kMonotonicFrequency = 1000000000;

StopwatchGeneric::Clock g_wallClock = &systemTimeOfDay;
StopwatchWin32::Counter g_counter = &monotonicNanoseconds;
std::int64_t g_counterFrequency = kMonotonicFrequency;
CPUStopwatchGeneric::Clock g_cpuClock = &std::clock;

}  // namespace

// Constructed during static initialisation; the constructor only sets the name, so it is not
// running until go() is called.
StopwatchWin32 g_viewClock;

// ---------------------------------------------------------------------------------------------
StopwatchBase::StopwatchBase(const char* name, const char* description) : m_description(description)
{
    // A null name becomes "Stopwatch"; at most 39 bytes are copied and the buffer is always
    // terminated.
    setName(name);
}

void StopwatchBase::go()
{
    // Every go counts one more lap, even while running; only the first go of a run records the
    // start, so a repeated go does not restart the interval.
    ++m_count;
    if (!m_running) {
        m_running = true;
        start();
    }
}

void StopwatchBase::reset()
{
    // A running stopwatch restarts its interval and counts as one lap in progress, so averageTime
    // keeps dividing by at least 1; a stopped one returns to zero laps.
    if (m_running) {
        start();
        m_count = 1;
    } else {
        m_count = 0;
    }
    m_total = 0.0f;
}

float StopwatchBase::time() const
{
    return m_running ? m_total + elapsed() : m_total;
}

float StopwatchBase::averageTime() const
{
    // Zero laps gives 0 instead of a division by zero. Example: total 3.0 s, 1.0 s running and
    // count 4 give 1.0 s.
    if (m_count == 0)
        return 0.0f;
    return (m_running ? m_total + elapsed() : m_total) / static_cast<float>(m_count);
}

void StopwatchBase::setName(const char* name)
{
    const char* n = name ? name : "Stopwatch";
    std::strncpy(m_name, n, sizeof m_name - 1);
    m_name[sizeof m_name - 1] = '\0';
}

void StopwatchBase::setName(int number)
{
    std::snprintf(m_name, sizeof m_name, "%d", number);
}

// ---------------------------------------------------------------------------------------------
StopwatchGeneric::Clock StopwatchGeneric::setClock(Clock clock)
{
    Clock previous = g_wallClock;
    // Null restores systemTimeOfDay, so g_wallClock is never null when start or elapsed call it.
    g_wallClock = clock ? clock : &systemTimeOfDay;
    return previous;
}

StopwatchGeneric::StopwatchGeneric(const char* name) : StopwatchBase(name, "Generic wall clock (ftime())") {}

void StopwatchGeneric::start()
{
    g_wallClock(m_startSeconds, m_startMilliseconds);
}

float StopwatchGeneric::elapsed() const
{
    std::int64_t seconds = 0;
    int milliseconds = 0;
    g_wallClock(seconds, milliseconds);
    // Seconds and milliseconds are subtracted separately and a negative millisecond part borrows
    // through the sum: a start of 5 s 900 ms and a reading of 7 s 100 ms give 2 - 0.8 = 1.2 s.
    return static_cast<float>(static_cast<double>(seconds - m_startSeconds) +
                              static_cast<double>(milliseconds - m_startMilliseconds) / 1000.0);
}

// ---------------------------------------------------------------------------------------------
void StopwatchWin32::setCounter(Counter counter, std::int64_t frequency)
{
    // A null counter or a non-positive frequency restores both values together, so elapsed() never
    // divides by zero and the frequency always matches the counter.
    if (counter && frequency > 0) {
        g_counter = counter;
        g_counterFrequency = frequency;
    } else {
        g_counter = &monotonicNanoseconds;
        g_counterFrequency = kMonotonicFrequency;
    }
}

StopwatchWin32::StopwatchWin32(const char* name) : StopwatchBase(name, "Win32 wall clock (QueryPerformanceCounter())")
{
}

void StopwatchWin32::start()
{
    m_startCounter = g_counter();
}

float StopwatchWin32::elapsed() const
{
    // The tick difference is taken in 64 bits before the division: 2,500,000,000 ticks at 1e9 per
    // second give 2.5 s.
    return static_cast<float>(static_cast<double>(g_counter() - m_startCounter) /
                              static_cast<double>(g_counterFrequency));
}

// ---------------------------------------------------------------------------------------------
CPUStopwatchGeneric::Clock CPUStopwatchGeneric::setClock(Clock clock)
{
    Clock previous = g_cpuClock;
    // Null restores std::clock, so g_cpuClock is never null.
    g_cpuClock = clock ? clock : &std::clock;
    return previous;
}

CPUStopwatchGeneric::CPUStopwatchGeneric(const char* name) : StopwatchBase(name, "Generic CPU clock (clock())") {}

void CPUStopwatchGeneric::start()
{
    m_startTicks = static_cast<long>(g_cpuClock());
}

float CPUStopwatchGeneric::elapsed() const
{
    // Ticks of CLOCKS_PER_SEC (1,000,000 here, not 1000).
    return static_cast<float>(static_cast<double>(static_cast<long>(g_cpuClock()) - m_startTicks) /
                              static_cast<double>(CLOCKS_PER_SEC));
}
