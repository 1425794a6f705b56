#include "support/Paths.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

bool g_rememberCurrentDirectory = false;
std::string g_dataRootFolder;

namespace {

std::string toLower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

}  // namespace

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
    return toLower(dot == std::string::npos ? p : p.substr(dot + 1));
}

std::string removeFileExtension(const std::string& path)
{
    const std::string p = toPortablePath(path);
    const auto dot = p.rfind('.');
    return dot == std::string::npos ? std::string() : p.substr(0, dot);
}
