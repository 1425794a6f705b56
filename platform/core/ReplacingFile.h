#pragma once
// Saving that never leaves a half-written file behind: the content goes to a temporary file in
// the target's folder, which is renamed over the target only when everything was written.
#include <cstdio>
#include <string>

namespace platform {

class ReplacingFile {
public:
    explicit ReplacingFile(const std::string& path);
    ~ReplacingFile();  // without commit(): the temporary file is removed, the target untouched
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // The open temporary file, or null when it could not be created.
    FILE* file() const { return m_file; }
    // Closes and renames; false (and no file left) when anything failed on the way.
    bool commit();

private:
    std::string m_path;
    std::string m_temp;
    FILE* m_file = nullptr;
};

// Writes `content` to `path` through a ReplacingFile.
bool writeFileReplacing(const std::string& path, const std::string& content);

}  // namespace platform
