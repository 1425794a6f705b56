#pragma once
// The open and save dialogs shared by every subsystem: they build the filter from an extension,
// choose the start folder, log the chosen file on the console ("#Loading from: ", "#Saving into: ")
// and obey g_rememberCurrentDirectory. All file streams they open work in the classic locale.
#include <fstream>
#include <string>
#include <vector>

#include "support/Paths.h"

// Owner windows are opaque here (a QWidget* in the application); may be null.
using DialogOwner = void*;

bool openFileDialog(std::string& path, const std::string& extension, const std::string& title,
                    const std::string& folder, DialogOwner owner = nullptr);
bool saveFileDialog(std::string& path, const std::string& extension, const std::string& title,
                    const std::string& folder, DialogOwner owner = nullptr);
void openFileStream(std::ifstream& stream, const std::string& extension, const std::string& title,
                    const std::string& folder, DialogOwner owner = nullptr);
void saveFileStream(std::ofstream& stream, const std::string& extension, const std::string& title,
                    const std::string& folder, DialogOwner owner = nullptr);
bool openFileDialogMultiExt(std::string& path, const std::vector<std::string>& extensions, const std::string& title,
                            const std::string& folder);
void openFileStreamMultiExt(std::ifstream& stream, const std::vector<std::string>& extensions,
                            const std::string& title, const std::string& folder);

// Replaces `list` with the full paths of the folder's entries whose extension is exactly `extension`.
void listFilesWithExtension(const std::string& folder, const std::string& extension, std::vector<std::string>& list);

// The folder chooser's start folder.
void setBrowseFolderStart(const std::string& folder);
const std::string& browseFolderStart();
// Shows the folder chooser in the start folder; true and the chosen folder in `folder`, false on cancel.
bool browseForFolder(std::string& folder, const std::string& title);

// The folder every dialog above starts in while g_rememberCurrentDirectory is false (a save or an
// open given a folder of the user's own files, such as the open document's, starts there): a
// setting whose default is the bundled data/ folder.
// An empty folder restores the default. The setting is read from and written to platform::profile()
// (section "Settings", entry "Data Folder") when one is installed.
const std::string& openDialogDataFolder();
void setOpenDialogDataFolder(const std::string& folder);

// Restores every process-wide setting of the path and dialog helpers to its start value:
// g_rememberCurrentDirectory, g_dataRootFolder, the open-dialog data folder and the browse start folder.
void resetFileDialogDefaults();
