#pragma once
// Memory that runs out at a chosen moment: this test program's operator new raises
// std::bad_alloc at the n-th allocation once armed, wherever it is made.

namespace synthtest {

// The n-th allocation by operator new from now raises std::bad_alloc (n >= 1), once; 0 disarms.
void failAllocationAfter(long long n);

// While it lives, the standard error stream of the C library is a stream of its own that arms
// failAllocationAfter(n) when a text containing `part` is first written to it: from inside the
// operation that reports its steps there, while it runs. The text itself is dropped.
class FailAllocationAtErrorText {
public:
    FailAllocationAtErrorText(const char* part, long long n);
    ~FailAllocationAtErrorText();
    FailAllocationAtErrorText(const FailAllocationAtErrorText&) = delete;
    FailAllocationAtErrorText& operator=(const FailAllocationAtErrorText&) = delete;
    bool armed() const { return m_armed; }

private:
    const char* m_part;
    long long m_n;
    bool m_armed = false;
    void* m_saved;
    void* m_stream = nullptr;
};

}  // namespace synthtest
