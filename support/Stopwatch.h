#pragma once
// Named stopwatches on three clocks: the wall clock of the C run time, a monotonic
// high-resolution counter and the processor time of the process.
#include <cstdint>
#include <ctime>

class StopwatchBase {
public:
    explicit StopwatchBase(const char* name = nullptr, const char* description = "Stopwatch virtual base class");
    virtual ~StopwatchBase() = default;
    virtual void start() = 0;          // record the clock's current reading as the start
    virtual float elapsed() const = 0;  // seconds since the recorded start

    void go();
    void reset();
    float time() const;
    float averageTime() const;
    void setName(const char* name);
    void setName(int number);
    const char* name() const { return m_name; }
    const char* description() const { return m_description; }
    int count() const { return m_count; }
    bool running() const { return m_running; }

protected:
    float m_total = 0.0f;
    int m_count = 0;
    char m_name[40];
    const char* m_description;
    bool m_running = false;
};

class StopwatchGeneric : public StopwatchBase {
public:
    // Time of day as whole seconds and milliseconds.
    using Clock = void (*)(std::int64_t& seconds, int& milliseconds);
    // Replaces the clock of every StopwatchGeneric (tests); nullptr restores the real one. Returns the previous.
    static Clock setClock(Clock clock);

    explicit StopwatchGeneric(const char* name = nullptr);
    void start() override;
    float elapsed() const override;

private:
    std::int64_t m_startSeconds = 0;
    int m_startMilliseconds = 0;
};

class StopwatchWin32 : public StopwatchBase {
public:
    // A monotonic counter and its ticks per second.
    using Counter = std::int64_t (*)();
    // Replaces the counter of every StopwatchWin32 (tests); nullptr restores the monotonic clock
    // (nanoseconds, frequency 1e9). One frequency holds for all of them.
    static void setCounter(Counter counter, std::int64_t frequency);

    explicit StopwatchWin32(const char* name = nullptr);
    void start() override;
    float elapsed() const override;

private:
    std::int64_t m_startCounter = 0;
};

class CPUStopwatchGeneric : public StopwatchBase {
public:
    // Processor time in ticks of CLOCKS_PER_SEC.
    using Clock = std::clock_t (*)();
    // Replaces the clock of every CPUStopwatchGeneric (tests); nullptr restores std::clock. Returns the previous.
    static Clock setClock(Clock clock);

    explicit CPUStopwatchGeneric(const char* name = nullptr);
    void start() override;
    float elapsed() const override;

private:
    long m_startTicks = 0;
};

// Shared by the 2D and 3D views; the first view constructed starts it.
extern StopwatchWin32 g_viewClock;
