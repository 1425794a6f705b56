/*
 * Keeps recent paths most recent first, capped at the size given at construction. add and remove
 * edit the list in memory, readFrom replaces it from the profile, and writeTo writes every slot
 * back.
 */
#include "app/RecentFileList.h"

#include <algorithm>

#include "platform/core/Profile.h"

namespace {
constexpr const char* kSection = "Recent File List";
std::string entryName(int i)
{
    // Slot names are 1-based: index 0 is stored as File1.
    return "File" + std::to_string(i + 1);
}
}  // namespace

void RecentFileList::add(const std::string& path)
{
    if (path.empty())
        return;
    m_entries.erase(std::remove(m_entries.begin(), m_entries.end(), path), m_entries.end());
    m_entries.insert(m_entries.begin(), path);
    if (static_cast<int>(m_entries.size()) > m_size)
        m_entries.resize(static_cast<size_t>(m_size));
}

void RecentFileList::remove(int index)
{
    if (index < 0 || index >= static_cast<int>(m_entries.size()))
        return;
    m_entries.erase(m_entries.begin() + index);
}

void RecentFileList::readFrom(const platform::Profile& profile)
{
    m_entries.clear();
    for (int i = 0; i < m_size; ++i) {
        std::string p = profile.getString(kSection, entryName(i), "");
        // Empty and repeated slots are skipped, so a profile whose File1 and File3 are equal and
        // whose File2 is empty loads as one entry.
        if (!p.empty() && std::find(m_entries.begin(), m_entries.end(), p) == m_entries.end())
            m_entries.push_back(p);
    }
}

void RecentFileList::writeTo(platform::Profile& profile) const
{
    // Slots past the last entry are written empty, which clears entries left from a longer list.
    for (int i = 0; i < m_size; ++i)
        profile.writeString(kSection, entryName(i),
                            i < static_cast<int>(m_entries.size()) ? m_entries[static_cast<size_t>(i)] : "");
}
