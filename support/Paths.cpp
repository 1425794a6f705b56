/*
 * Splits paths into folder, name and extension by plain string search after turning backslashes
 * into '/', and finds the program's shipped data files. bundledDataCandidates builds the one list
 * of data folders that bundledDataFolder, locateBundledFile and bundledFileCandidates all search,
 * in the same order. When bundledDataFoldersOverride is filled, it replaces that list entirely.
 * Filesystem calls take an error_code, so a missing or unreadable entry counts as not found
 * instead of throwing.
 */
#include "support/Paths.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>
#include <vector>

bool g_rememberCurrentDirectory = false;
std::string g_dataRootFolder;

namespace {

namespace fs = std::filesystem;

// The folders a bundled data/ folder is looked for in, in order: beside the executable, beside
// its folder, in the install tree's share/quillmor, then the source tree's.
std::vector<fs::path> bundledDataCandidates()
{
    std::vector<fs::path> folders;
    // A filled override replaces everything, including the compiled-in data folder, so no real
    // install is searched.
    if (!bundledDataFoldersOverride().empty()) {
        for (const std::string& f : bundledDataFoldersOverride())
            folders.emplace_back(f);
        return folders;
    }
    std::error_code ec;
    // /proc/self/exe is the Linux link to the running executable; when it cannot be read, only the
    // compiled-in folder (if any) remains.
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        const fs::path dir = exe.parent_path();
        folders = {dir / "data", dir.parent_path() / "data", dir.parent_path() / "share/quillmor/data"};
    }
#ifdef QM_DATA_DIR
    folders.emplace_back(QM_DATA_DIR);
#endif
    return folders;
}

std::string toLower(std::string s)
{
    // Going through unsigned char keeps std::tolower defined for bytes above 127.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

}  // namespace

std::vector<std::string>& bundledDataFoldersOverride()
{
    static std::vector<std::string> folders;
    return folders;
}

std::string toPortablePath(const std::string& path)
{
    std::string p = path;
    std::replace(p.begin(), p.end(), '\\', '/');
    return p;
}

std::string absoluteFilePath(const std::string& path)
{
    std::error_code ec;
    const std::filesystem::path full = std::filesystem::absolute(path, ec);
    // Normalising drops "." and ".." parts, e.g. "/home/u/./a/../b.txt" becomes "/home/u/b.txt".
    return ec ? path : full.lexically_normal().string();
}

std::string getFileName(const std::string& path)
{
    const std::string p = toPortablePath(path);
    const auto slash = p.rfind('/');
    return slash == std::string::npos ? p : p.substr(slash + 1);
}

std::string getFileFolder(const std::string& path)
{
    const std::string p = toPortablePath(path);
    const auto slash = p.rfind('/');
    return slash == std::string::npos ? std::string() : p.substr(0, slash);
}

std::string getFileExtension(const std::string& path)
{
    // The dot search covers the whole path, folders included.
    const std::string p = toPortablePath(path);
    const auto dot = p.rfind('.');
    // "scan/Model.STL" gives "stl"; "v1.2/readme" gives "2/readme", because the dot is found in a
    // folder name.
    return toLower(dot == std::string::npos ? p : p.substr(dot + 1));
}

std::string removeFileExtension(const std::string& path)
{
    const std::string p = toPortablePath(path);
    const auto dot = p.rfind('.');
    // "a/b.txt" gives "a/b"; a path without a dot gives "" rather than itself.
    return dot == std::string::npos ? std::string() : p.substr(0, dot);
}

std::string bundledDataFolder()
{
    std::error_code ec;
    for (const fs::path& candidate : bundledDataCandidates())
        if (fs::is_directory(candidate, ec))
            return candidate.lexically_normal().string();
    // When no candidate exists, falls back to data/ under the current directory, or to plain
    // "data" when that directory cannot be read.
    return (fs::current_path(ec) / "data").string();
}

std::string locateBundledFile(const std::string& firstChoice, const std::string& relative)
{
    std::error_code ec;
    if (fs::is_regular_file(firstChoice, ec))
        return firstChoice;
    const std::string inData = "data/";
    const std::string portable = toPortablePath(relative);
    // Only a relative path under "data/" is searched for. For example, "data\\font.bmp" becomes
    // "data/font.bmp" and is looked up as "font.bmp" in each folder.
    if (portable.compare(0, inData.size(), inData) != 0)
        return firstChoice;
    for (const fs::path& folder : bundledDataCandidates()) {
        const fs::path file = folder / portable.substr(inData.size());
        if (fs::is_regular_file(file, ec))
            return file.lexically_normal().string();
    }
    return firstChoice;
}

std::vector<std::string> bundledFileCandidates(const std::string& firstChoice, const std::string& relative)
{
    std::vector<std::string> places;
    std::error_code ec;
    auto add = [&places, &ec](const fs::path& file) {
        fs::path full = fs::absolute(file, ec);
        if (ec)
            full = file;
        full = full.lexically_normal();
        for (const std::string& seen : places) {
            // Two entries are one place when their strings match or when the filesystem reports
            // the existing path as the same file. This keeps a start folder that is the program's
            // own data folder from being listed twice.
            const bool same = seen == full.string() || (fs::exists(full, ec) && fs::equivalent(seen, full, ec));
            if (same)
                return;
        }
        places.push_back(full.string());
    };
    // An empty firstChoice is skipped, leaving only the data folders.
    if (!firstChoice.empty())
        add(fs::path(toPortablePath(firstChoice)));
    const std::string inData = "data/";
    const std::string portable = toPortablePath(relative);
    if (portable.compare(0, inData.size(), inData) == 0)
        for (const fs::path& folder : bundledDataCandidates())
            add(folder / portable.substr(inData.size()));
    return places;
}
