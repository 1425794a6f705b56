#include "tests/fuzz/FuzzSupport.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <iostream>

namespace qmfuzz {

namespace {

class NullBuffer final : public std::streambuf {
protected:
    int overflow(int c) override { return traits_type::not_eof(c); }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

NullBuffer g_nullBuffer;

std::FILE* nullFile()
{
    static std::FILE* file = std::fopen("/dev/null", "w");
    return file;
}

}  // namespace

// glibc's stdout and stderr are plain variables: the readers' printf and fprintf(stderr, ...)
// follow them, while libFuzzer and the sanitizers keep the descriptors they already hold.
QuietConsole::QuietConsole()
    : m_stdout(stdout), m_stderr(stderr), m_cout(std::cout.rdbuf(&g_nullBuffer)),
      m_cerr(std::cerr.rdbuf(&g_nullBuffer)), m_clog(std::clog.rdbuf(&g_nullBuffer))
{
    if (std::FILE* sink = nullFile()) {
        stdout = sink;
        stderr = sink;
    }
}

QuietConsole::~QuietConsole()
{
    std::fflush(stdout);
    stdout = m_stdout;
    stderr = m_stderr;
    std::cout.rdbuf(m_cout);
    std::cerr.rdbuf(m_cerr);
    std::clog.rdbuf(m_clog);
}

void broken(const char* what)
{
    const char* head = "broken promise of the reader: ";
    (void)!::write(STDERR_FILENO, head, std::strlen(head));
    (void)!::write(STDERR_FILENO, what, std::strlen(what));
    (void)!::write(STDERR_FILENO, "\n", 1);
    std::abort();
}

}  // namespace qmfuzz
