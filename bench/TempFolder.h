#pragma once
// The folder of the files a benchmark program writes, under the system's temporary folder
// ($TMPDIR, else /tmp) as <prefix>XXXXXX, made at the first use. It goes with its files when the
// program ends: at the end of main or at exit(), at an interrupt (SIGINT, SIGTERM, SIGHUP) and at
// an abort (a failed assertion, an uncaught exception). Name every file through file(): the
// removal at a signal unlinks the names recorded there, as a signal handler may, and nothing else.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace benchtemp {

namespace detail {
constexpr int kMaxFiles = 64;
constexpr std::size_t kMaxPath = 4096;
inline char g_folder[kMaxPath];
inline char g_files[kMaxFiles][kMaxPath];
inline volatile sig_atomic_t g_fileCount = 0;
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGABRT};

inline void setAction(int sig, void (*handler)(int))
{
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    sigaction(sig, &action, nullptr);
}

inline void removeAtSignal(int sig)
{
    for (int i = 0; i < g_fileCount; ++i)
        unlink(g_files[i]);
    rmdir(g_folder);
    // The signal's own action (the end of the program) once this handler returns.
    setAction(sig, SIG_DFL);
    raise(sig);
}
}  // namespace detail

class Folder {
public:
    explicit Folder(const char* prefix)
    {
        std::error_code ec;
        std::filesystem::path base = std::filesystem::temp_directory_path(ec);
        if (ec)
            base = "/tmp";
        std::string pattern = (base / (std::string(prefix) + "XXXXXX")).string();
        if (pattern.size() >= detail::kMaxPath || !mkdtemp(pattern.data())) {
            std::fprintf(stderr, "cannot make a temporary folder %s\n", pattern.c_str());
            std::exit(1);
        }
        m_path = pattern;
        pattern.copy(detail::g_folder, pattern.size());
        detail::g_folder[pattern.size()] = '\0';
        for (int sig : detail::kSignals) {
            struct sigaction previous {};
            // A handler the program set itself stays.
            if (sigaction(sig, nullptr, &previous) == 0 && previous.sa_handler == SIG_DFL)
                detail::setAction(sig, detail::removeAtSignal);
        }
    }
    ~Folder()
    {
        for (int sig : detail::kSignals) {
            struct sigaction current {};
            if (sigaction(sig, nullptr, &current) == 0 && current.sa_handler == detail::removeAtSignal)
                detail::setAction(sig, SIG_DFL);
        }
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    const std::string& path() const { return m_path; }

    // The path of `name` (a plain file name) in the folder, recorded for the removal at a signal.
    std::string file(const std::string& name)
    {
        const std::string path = m_path + "/" + name;
        bool known = false;
        for (int i = 0; i < detail::g_fileCount && !known; ++i)
            known = path == detail::g_files[i];
        if (!known) {
            if (detail::g_fileCount >= detail::kMaxFiles || path.size() >= detail::kMaxPath) {
                std::fprintf(stderr, "too many or too long temporary file names: %s\n", path.c_str());
                std::exit(1);
            }
            char* slot = detail::g_files[detail::g_fileCount];
            path.copy(slot, path.size());
            slot[path.size()] = '\0';
            detail::g_fileCount = detail::g_fileCount + 1;  // the name is whole before it counts
        }
        return path;
    }

private:
    std::string m_path;
};

// The program's one folder; the first call names its prefix (e.g. "qm-viewbench-").
inline Folder& folder(const char* prefix)
{
    static Folder dir(prefix);
    return dir;
}

}  // namespace benchtemp
