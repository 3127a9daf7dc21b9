// Files, folders and documents through the Win32 API.
#include "platform/os/files.h"

#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>
#include <mutex>

namespace os {
namespace {

// The help document opens in the word processor every Windows has, first.
constexpr const char* kWordProcessor = "C:\\Program Files\\Windows NT\\Accessories\\wordpad.exe";

std::mutex overrideMutex;
// At namespace scope (see message_box.cpp).
std::string overrideFolder;
std::string& moduleOverride() { return overrideFolder; }

bool isSeparator(char c) { return c == '\\' || c == '/'; }

std::string withoutTrailingSeparator(std::string path) {
    while (path.size() > 1 && isSeparator(path.back())) path.pop_back();
    return path;
}

std::string joined(const std::string& folder, const std::string& name) {
    if (folder.empty() || isSeparator(folder.back())) return folder + name;
    return folder + "\\" + name;
}

// The module this code is linked into (the plug-in DLL, or a test program).
HMODULE ownModule() {
    HMODULE module = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCSTR>(&ownModule), &module);
    return module;
}

bool launched(HINSTANCE result) { return reinterpret_cast<INT_PTR>(result) > 32; }

} // namespace

std::string moduleFolder() {
    {
        std::lock_guard<std::mutex> guard(overrideMutex);
        if (!moduleOverride().empty()) return moduleOverride();
    }
    char path[MAX_PATH + 1] = {};
    const DWORD length = GetModuleFileNameA(ownModule(), path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return ".\\";
    std::string full(path, length);
    const size_t cut = full.find_last_of("\\/");
    if (cut == std::string::npos) return ".\\";
    return full.substr(0, cut + 1);
}

void overrideModuleFolder(const std::string& folder) {
    std::lock_guard<std::mutex> guard(overrideMutex);
    moduleOverride() = folder;
    if (!folder.empty() && !isSeparator(folder.back())) moduleOverride() += '\\';
}

std::string userDataBase() {
    char path[MAX_PATH] = {};
    // The roaming application-data folder, made when it is missing.
    if (FAILED(SHGetFolderPathA(nullptr, CSIDL_APPDATA | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, path)))
        return std::string();
    return withoutTrailingSeparator(path);
}

std::string userConfigBase() { return userDataBase(); }

bool folderExists(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(withoutTrailingSeparator(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool fileExists(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool makeFolder(const std::string& path) {
    if (CreateDirectoryA(withoutTrailingSeparator(path).c_str(), nullptr)) return true;
    return GetLastError() == ERROR_ALREADY_EXISTS && folderExists(path);
}

bool makeFolders(const std::string& path) {
    if (path.empty()) return false;
    // A drive ("C:") or a share ("\\server\share") is not a folder to make.
    size_t start = 1;
    if (path.size() >= 2 && path[1] == ':') start = 3;
    else if (path.size() >= 2 && isSeparator(path[0]) && isSeparator(path[1])) {
        start = path.find_first_of("\\/", 2);
        start = start == std::string::npos ? path.size() : path.find_first_of("\\/", start + 1);
        if (start == std::string::npos) return folderExists(path);
    }
    for (size_t i = start; i <= path.size(); ++i) {
        if (i == path.size() || isSeparator(path[i])) {
            const std::string part = path.substr(0, i);
            if (!part.empty() && !folderExists(part) && !makeFolder(part)) return false;
        }
    }
    return true;
}

namespace {

// The names in a folder, sorted; only its subfolders when asked.
std::vector<std::string> findEntries(const std::string& path, bool foldersOnly) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA entry{};
    HANDLE search = FindFirstFileA(joined(path, "*.*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        const std::string name = entry.cFileName;
        if (name == "." || name == "..") continue;
        if (!foldersOnly || (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(name);
    } while (FindNextFileA(search, &entry));
    FindClose(search);
    std::sort(names.begin(), names.end());
    return names;
}

// The volume and index that name one file, whatever path leads to it.
bool fileIdentity(const std::string& path, BY_HANDLE_FILE_INFORMATION& info) {
    HANDLE file = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    const bool ok = GetFileInformationByHandle(file, &info) != 0;
    CloseHandle(file);
    return ok;
}

} // namespace

std::vector<std::string> listEntries(const std::string& path) { return findEntries(path, false); }

std::vector<std::string> listFolders(const std::string& path) { return findEntries(path, true); }

bool sameFile(const std::string& a, const std::string& b) {
    BY_HANDLE_FILE_INFORMATION first{}, second{};
    if (!fileIdentity(a, first) || !fileIdentity(b, second)) return false;
    return first.dwVolumeSerialNumber == second.dwVolumeSerialNumber &&
           first.nFileIndexHigh == second.nFileIndexHigh && first.nFileIndexLow == second.nFileIndexLow;
}

bool readFile(const std::string& path, std::vector<uint8_t>& data) {
    // Sharing deletion lets a writer rename its finished file over this one meanwhile.
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    std::vector<uint8_t> bytes;
    uint8_t buffer[65536];
    DWORD n = 0;
    bool ok = true;
    while ((ok = ReadFile(file, buffer, sizeof buffer, &n, nullptr)) && n > 0)
        bytes.insert(bytes.end(), buffer, buffer + n);
    CloseHandle(file);
    if (ok) data.swap(bytes);
    return ok;
}

FileRead readRegularFile(const std::string& path, size_t limit, std::vector<uint8_t>& data) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return FileRead::missing;
        return folderExists(path) ? FileRead::notRegular : FileRead::failed;
    }
    // Pipes and devices (a path naming "CON", say) are not read.
    if (GetFileType(file) != FILE_TYPE_DISK) {
        CloseHandle(file);
        return FileRead::notRegular;
    }
    LARGE_INTEGER size{};
    const size_t expected = GetFileSizeEx(file, &size) && size.QuadPart >= 0
                                ? size_t(std::min<unsigned long long>(limit, (unsigned long long)size.QuadPart))
                                : 0;
    std::vector<uint8_t> bytes(expected);
    size_t got = 0;
    bool ok = true;
    while (got < limit) {
        if (got == bytes.size()) bytes.resize(std::min(limit, got + 65536));
        DWORD n = 0;
        const DWORD chunk = DWORD(std::min<size_t>(bytes.size() - got, 1u << 20));
        if (!ReadFile(file, bytes.data() + got, chunk, &n, nullptr)) ok = false;
        if (!ok || n == 0) break;
        got += n;
    }
    CloseHandle(file);
    if (!ok) return FileRead::failed;
    bytes.resize(got);
    data.swap(bytes);
    return FileRead::ok;
}

bool isReplaceableFile(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
    }
    return !(attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE));
}

namespace {

// Names a writer tries before it gives up; only a folder full of leftovers
// (or of planted names) uses more than the first.
constexpr int kTemporaryAttempts = 64;
// Tries of the final move, the later ones a millisecond apart.
constexpr int kMoveAttempts = 400;

// A new file beside `path` under a name of this process, thread and
// attempt, created only if nothing (not even a link) is there already.
HANDLE createTemporaryBeside(const std::string& path, std::string& name) {
    const std::string prefix =
        path + ".tmp." + std::to_string(GetCurrentProcessId()) + "." + std::to_string(GetCurrentThreadId()) + ".";
    for (int attempt = 0; attempt < kTemporaryAttempts; ++attempt) {
        name = prefix + std::to_string(attempt);
        HANDLE file = CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (file != INVALID_HANDLE_VALUE) return file;
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) return INVALID_HANDLE_VALUE;
    }
    return INVALID_HANDLE_VALUE;
}

// Moves the finished file over `path`. A reader (another instance, a virus
// scanner) holding the old file open refuses the move for a moment; it is
// tried again for up to a few hundred milliseconds.
bool moveOver(const std::string& temporary, const std::string& path) {
    for (int attempt = 0; attempt < kMoveAttempts; ++attempt) {
        if (MoveFileExA(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return true;
        const DWORD error = GetLastError();
        if (error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION) return false;
        Sleep(attempt < kMoveAttempts / 2 ? 0 : 1);
    }
    return false;
}

} // namespace

bool writeFileAtomically(const std::string& path, const void* data, size_t size) {
    // A link, folder or device at the path is the user's and stays.
    if (!isReplaceableFile(path)) return false;
    std::string temporary;
    HANDLE file = createTemporaryBeside(path, temporary);
    if (file == INVALID_HANDLE_VALUE) return false;
    const char* bytes = static_cast<const char*>(data);
    size_t written = 0;
    while (written < size) {
        const DWORD chunk = DWORD(std::min<size_t>(size - written, 1u << 20));
        DWORD n = 0;
        if (!WriteFile(file, bytes + written, chunk, &n, nullptr) || n == 0) break;
        written += n;
    }
    bool ok = written == size && FlushFileBuffers(file);
    ok = CloseHandle(file) && ok;
    if (ok && moveOver(temporary, path)) return true;
    DeleteFileA(temporary.c_str());
    return false;
}

bool openDocument(const std::string& path, const std::string& viewer) {
    // A quote inside the path would end the quoted argument early.
    if (path.empty() || path.find('"') != std::string::npos) return false;
    const std::string quoted = "\"" + path + "\"";
    if (!viewer.empty() && launched(ShellExecuteA(nullptr, "open", viewer.c_str(), quoted.c_str(), "", SW_SHOWNORMAL)))
        return true;
    if (launched(ShellExecuteA(nullptr, "open", kWordProcessor, quoted.c_str(), "", SW_SHOWNORMAL))) return true;
    // The program the system associates with the document.
    return launched(ShellExecuteA(nullptr, "open", path.c_str(), nullptr, "", SW_SHOWNORMAL));
}

} // namespace os
