#pragma once
// Folders, files and the places the instrument keeps its data.
#include <cstdint>
#include <string>
#include <vector>

namespace os {

// Folder of the loaded module that holds this code, ending with '/'.
std::string moduleFolder();
// Tests point the module folder elsewhere; an empty path restores the real one.
void overrideModuleFolder(const std::string& folder);

// $XDG_DATA_HOME, else ~/.local/share (no trailing '/'); empty when neither is known.
std::string userDataBase();
// $XDG_CONFIG_HOME, else ~/.config (no trailing '/'); empty when neither is known.
std::string userConfigBase();

bool folderExists(const std::string& path);
// True when both paths lead to one existing file (the same device and
// inode, through links or different spellings of the path).
bool sameFile(const std::string& a, const std::string& b);
bool fileExists(const std::string& path);
// Creates one folder level; true when it exists afterwards.
bool makeFolder(const std::string& path);
// Creates every missing level of path.
bool makeFolders(const std::string& path);
// Names of the sub-folders of path (no "." or ".."), sorted.
std::vector<std::string> listFolders(const std::string& path);
// Names of every entry of path, files and folders (no "." or ".."), sorted.
std::vector<std::string> listEntries(const std::string& path);

bool readFile(const std::string& path, std::vector<uint8_t>& data);

enum class FileRead {
    ok,
    missing,     // nothing at the path
    notRegular,  // a FIFO, device or folder (or a link to one): never opened for reading
    failed,      // there, but it cannot be opened or read
};
// At most `limit` bytes from the start of a regular file (a link is followed
// to one). Never waits on a FIFO or device, and never holds more than
// `limit` bytes however large the file is.
FileRead readRegularFile(const std::string& path, size_t limit, std::vector<uint8_t>& data);

// Writes to a temporary file beside path, created afresh under a name of its
// own (never through a link or file already there), flushes it to the disk
// and renames it over path, so a reader never sees a partial file. An
// existing file's mode is kept. Something at path that is not a regular
// file (a link, FIFO, device or folder) is never replaced: false.
bool writeFileAtomically(const std::string& path, const void* data, size_t size);
// True when writeFileAtomically may replace what is at path: nothing, or a
// regular file that is not a link.
bool isReplaceableFile(const std::string& path);

// Opens a document with the desktop's viewer (argument vector, no shell).
// `viewer` is tried first when not empty. Returns true when a viewer started.
bool openDocument(const std::string& path, const std::string& viewer = "");

} // namespace os
