#pragma once
// Path splitting and the process-wide folder settings.
#include <string>
#include <vector>

// When false (the default), every file dialog is given a start folder; when true, none is given
// and the folder of each chosen file becomes the process's current directory. Never stored.
extern bool g_rememberCurrentDirectory;
// Prefix of every default data folder; empty, so those folders are relative to the current directory.
extern std::string g_dataRootFolder;

// '/' is the folder separator; a '\\' in a path is read as '/' (folder literals such as "view\\").
std::string getFileName(const std::string& path);       // after the last separator, or the whole path
std::string getFileFolder(const std::string& path);     // before the last separator, or ""
std::string getFileExtension(const std::string& path);  // after the last dot, lower case, or the whole path
std::string removeFileExtension(const std::string& path);  // before the last dot, or ""
// Converts backslashes to '/'.
std::string toPortablePath(const std::string& path);
// The full, normalised path of `path` against the current directory as it is now (the path
// itself when it cannot be resolved).
std::string absoluteFilePath(const std::string& path);

// The bundled data/ folder: next to the executable (data/, ../data, ../share/quillmor/data),
// else the source tree's data/ folder.
std::string bundledDataFolder();
// Where a file the program ships is read from: `firstChoice` (the file `relative`, such as
// "data/font.bmp", looked for in the start folder) when it is there, else the same file in the
// program's own data folders (those of bundledDataFolder, in that order), so that the program
// finds it wherever it was started from. `firstChoice` when it is in none of them, for the
// message that says it is missing.
std::string locateBundledFile(const std::string& firstChoice, const std::string& relative);
// Every place a file the program ships is looked for, as full paths in the order they are tried:
// `firstChoice` (made absolute from the current directory), then the file `relative` (which
// starts with "data/") in each of the program's own data folders. A place is listed once, also
// when the start folder is the program's own folder.
std::vector<std::string> bundledFileCandidates(const std::string& firstChoice, const std::string& relative);
// The folders the program's own data/ is looked for in; when not empty, they replace those found
// from the executable (a test runs the program as if it had been installed there).
std::vector<std::string>& bundledDataFoldersOverride();
