/*
 * Saves by way of a temporary file beside the target. The constructor creates it, callers write
 * through file(), and commit() closes it and renames it over the target. The destructor removes
 * any temporary that was never committed.
 */
#include "platform/core/ReplacingFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace platform {

ReplacingFile::ReplacingFile(const std::string& path) : m_path(path), m_temp(path + ".XXXXXX")
{
    int fd = mkstemp(m_temp.data());
    if (fd < 0)
        return;
    // mkstemp makes the file private; give it the permissions of a newly created file.
    mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    m_file = fdopen(fd, "w");
    if (!m_file) {
        close(fd);
        std::remove(m_temp.c_str());
    }
}

ReplacingFile::~ReplacingFile()
{
    if (m_file) {
        std::fclose(m_file);
        std::remove(m_temp.c_str());
    }
}

bool ReplacingFile::commit()
{
    if (!m_file)
        return false;
    bool ok = std::ferror(m_file) == 0;
    // The file is closed even after a write error, and m_file is cleared so the destructor does
    // not close it a second time.
    ok = std::fclose(m_file) == 0 && ok;
    m_file = nullptr;
    if (ok)
        ok = std::rename(m_temp.c_str(), m_path.c_str()) == 0;
    if (!ok)
        std::remove(m_temp.c_str());
    return ok;
}

bool writeFileReplacing(const std::string& path, const std::string& content)
{
    ReplacingFile out(path);
    if (!out.file())
        return false;
    if (!content.empty() && std::fwrite(content.data(), 1, content.size(), out.file()) != content.size())
        return false;
    return out.commit();
}

}  // namespace platform
