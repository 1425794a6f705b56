/*
 * Tests three stopwatch classes by swapping their clock sources for fake functions that return
 * globals the tests set by hand. The fixture installs the fakes in SetUp and clears them in
 * TearDown, so tests outside the fixture never read the fake globals. A state table then drives go
 * and reset at given counter values and checks running, count, time and average after each step.
 * Other tests cover a wall clock crossing a second, CPU clock units, counter frequency, naming,
 * and the real clocks.
 */
#include <cstdint>
#include <cstring>
#include <ctime>
#include <string>

#include <gtest/gtest.h>

#include "support/Stopwatch.h"

namespace {

// Fake clocks, set by the tests.
std::int64_t g_counterNow = 0;
std::int64_t fakeCounter()
{
    return g_counterNow;
}

std::int64_t g_wallSeconds = 0;
int g_wallMilliseconds = 0;
void fakeWallClock(std::int64_t& s, int& ms)
{
    s = g_wallSeconds;
    ms = g_wallMilliseconds;
}

std::clock_t g_cpuNow = 0;
std::clock_t fakeCpuClock()
{
    return g_cpuNow;
}

class Stopwatches : public testing::Test {
protected:
    void SetUp() override
    {
        g_counterNow = 0;
        // A frequency of 1000 makes one tick one millisecond, so a counter moving from 100 to 600
        // reads as 0.5 s.
        StopwatchWin32::setCounter(&fakeCounter, 1000);  // milliseconds
        StopwatchGeneric::setClock(&fakeWallClock);
        CPUStopwatchGeneric::setClock(&fakeCpuClock);
    }
    void TearDown() override
    {
        // The hooks are cleared so that later tests not using this fixture, such as the real-clock
        // test, don't read the fake globals.
        StopwatchWin32::setCounter(nullptr, 0);
        StopwatchGeneric::setClock(nullptr);
        CPUStopwatchGeneric::setClock(nullptr);
    }
};

enum class Step { None, Go, Reset };

struct StateRow {
    std::int64_t now;  // counter (ms) when the step runs and the readings are taken
    Step step;
    bool running;
    int count;
    float time;
    // The average is time divided by count; for example, 0.5 s over 2 goes gives 0.25.
    float average;
};

TEST_F(Stopwatches, StateTable)
{
    const StateRow rows[] = {
        {100, Step::None, false, 0, 0.0f, 0.0f},  // never started: reads 0
        {100, Step::Go, true, 1, 0.0f, 0.0f},     // starts at 100
        {600, Step::None, true, 1, 0.5f, 0.5f},
        {600, Step::Go, true, 2, 0.5f, 0.25f},  // a second go only counts; the start stays at 100
        {1100, Step::None, true, 2, 1.0f, 0.5f},
        {1100, Step::Reset, true, 1, 0.0f, 0.0f},  // reset while running restarts at 1100 with count 1
        {1300, Step::None, true, 1, 0.2f, 0.2f},
        {1300, Step::Go, true, 2, 0.2f, 0.1f},
    };
    StopwatchWin32 w("dp");
    for (const StateRow& r : rows) {
        SCOPED_TRACE(testing::Message() << "at " << r.now);
        g_counterNow = r.now;
        if (r.step == Step::Go)
            w.go();
        else if (r.step == Step::Reset)
            w.reset();
        EXPECT_EQ(w.running(), r.running);
        EXPECT_EQ(w.count(), r.count);
        // EXPECT_FLOAT_EQ allows a few ULPs, since time comes back as a float computed from the
        // tick difference.
        EXPECT_FLOAT_EQ(w.time(), r.time);
        EXPECT_FLOAT_EQ(w.averageTime(), r.average);
    }
}

TEST_F(Stopwatches, ResetOnAStoppedStopwatchKeepsItStopped)
{
    StopwatchWin32 w;
    g_counterNow = 5000;
    w.reset();
    EXPECT_FALSE(w.running());
    EXPECT_EQ(w.count(), 0);
    EXPECT_FLOAT_EQ(w.time(), 0.0f);
    EXPECT_FLOAT_EQ(w.averageTime(), 0.0f);
}

TEST_F(Stopwatches, WallClockAcrossASecondBoundary)
{
    StopwatchGeneric w;
    g_wallSeconds = 10;
    g_wallMilliseconds = 900;
    // The clock starts at 10 s 900 ms and is read at 11 s 100 ms, so the millisecond part must
    // borrow from the seconds to give 0.2, not 1.8 or -0.8.
    w.go();
    g_wallSeconds = 11;
    g_wallMilliseconds = 100;
    EXPECT_FLOAT_EQ(w.time(), 0.2f);
    EXPECT_FLOAT_EQ(w.elapsed(), 0.2f);
}

TEST_F(Stopwatches, CpuClockCountsInClocksPerSecond)
{
    CPUStopwatchGeneric w;
    g_cpuNow = 1000;
    w.go();
    // Advancing by CLOCKS_PER_SEC / 2 ticks must read 0.5 s whatever the platform's clock rate is.
    g_cpuNow = 1000 + CLOCKS_PER_SEC / 2;
    EXPECT_FLOAT_EQ(w.time(), 0.5f);
}

TEST_F(Stopwatches, CounterFrequencyScalesTheTicks)
{
    // The frequency is replaced after SetUp: 7,500,000 ticks at 3,000,000 per second gives 2.5 s.
    StopwatchWin32::setCounter(&fakeCounter, 3000000);
    StopwatchWin32 w;
    g_counterNow = 0;
    w.go();
    g_counterNow = 7500000;
    EXPECT_FLOAT_EQ(w.time(), 2.5f);
}

TEST(StopwatchNames, NamesAndDescriptions)
{
    StopwatchGeneric unnamed;
    EXPECT_STREQ(unnamed.name(), "Stopwatch");
    EXPECT_STREQ(unnamed.description(), "Generic wall clock (ftime())");
    EXPECT_STREQ(StopwatchWin32().description(), "Win32 wall clock (QueryPerformanceCounter())");
    EXPECT_STREQ(CPUStopwatchGeneric().description(), "Generic CPU clock (clock())");

    // A 45-character name is cut to 39 characters, while a name of exactly 39 is kept whole.
    const std::string longName(45, 'n');
    CPUStopwatchGeneric cut(longName.c_str());
    EXPECT_EQ(std::string(cut.name()), std::string(39, 'n'));
    const std::string name39(39, 'k');
    cut.setName(name39.c_str());
    EXPECT_EQ(std::string(cut.name()), name39);
    // The integer overload stores the number's decimal text, sign included.
    cut.setName(-42);
    EXPECT_STREQ(cut.name(), "-42");
    cut.setName("backtracking");
    EXPECT_STREQ(cut.name(), "backtracking");
}

TEST(StopwatchRealClocks, ViewClockStartsStoppedAndRealClocksMoveForward)
{
    EXPECT_STREQ(g_viewClock.name(), "Stopwatch");
    EXPECT_STREQ(g_viewClock.description(), "Win32 wall clock (QueryPerformanceCounter())");
    EXPECT_FALSE(g_viewClock.running());

    StopwatchWin32 w;
    CPUStopwatchGeneric c;
    StopwatchGeneric g;
    w.go();
    c.go();
    g.go();
    // The volatile accumulator keeps the loop from being optimised away, so the clocks have real
    // work to measure.
    volatile double sink = 0;
    for (int i = 0; i < 200000; ++i)
        sink = sink + i * 0.5;
    const float t1 = w.time();
    EXPECT_GE(t1, 0.0f);
    EXPECT_GE(w.time(), t1);
    EXPECT_GE(c.time(), 0.0f);
    // A bound of 60 s catches raw clock ticks that were not divided by CLOCKS_PER_SEC.
    EXPECT_LT(c.time(), 60.0f);  // seconds, not thousands of them
    EXPECT_GE(g.time(), 0.0f);
}

}  // namespace
