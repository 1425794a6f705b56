#pragma once
// The recent-file list: most recent first, at most `size` entries, kept in the profile section
// "Recent File List" as "File1".."FileN".
#include <string>
#include <vector>

namespace platform {
class Profile;
}

class RecentFileList {
public:
    explicit RecentFileList(int size = 10) : m_size(size) {}

    // Puts `path` first (moving it up when it is already listed).
    void add(const std::string& path);
    // Removes the entry at `index` (0-based); out-of-range indices are ignored.
    void remove(int index);
    const std::vector<std::string>& entries() const { return m_entries; }
    int size() const { return m_size; }

    void readFrom(const platform::Profile& profile);
    void writeTo(platform::Profile& profile) const;

private:
    int m_size;
    std::vector<std::string> m_entries;
};
