#pragma once
// cWebKitFileSystem: the files of the web engine (documents, cookie file, disk cache,
// temporary files) on the program's file streams. Paths are UTF-8 and must lie inside one of
// the roots (by default the App's data, user-data, per-user application-data and temporary
// folders, as they were when the file system was made or the roots last set); a path that
// leaves them, also through "..", or a symbolic link, is refused. Sizes are 64-bit.

#include "compat/webengine/WebEngine.h"

#include <string>
#include <vector>

class cWebKitFileSystem final : public ZoWebKit::IWebFileSystem
{
public:
    cWebKitFileSystem();

    ZoWebKit::WebFile* CreateFileObject() override;
    int32_t DestroyFileObject(ZoWebKit::WebFile* file) override;
    bool OpenFile(ZoWebKit::WebFile* file, const char* path, int32_t flags) override;
    ZoWebKit::WebFile* OpenTempFile(const char* folder, char* pathOut, size_t capacity) override;
    void CloseFile(ZoWebKit::WebFile* file) override;
    int64_t ReadFile(ZoWebKit::WebFile* file, void* buffer, size_t size) override;
    bool WriteFile(ZoWebKit::WebFile* file, const void* buffer, uint64_t size) override;
    bool GetFileSize(const char* path, uint64_t& size) override;
    uint64_t GetFileSize(ZoWebKit::WebFile* file) override;
    int64_t GetFilePosition(ZoWebKit::WebFile* file) override;
    bool FileExists(const char* path) override;
    bool DirectoryExists(const char* path) override;
    bool RemoveFile(const char* path) override;
    bool RemoveDirectory(const char* path) override;
    bool GetModificationTime(const char* path, int64_t& seconds) override;
    bool CreateDirectory(const char* path) override;
    bool GetDocumentsFolder(char* buffer, size_t capacity) override;

    // Replaces the roots (absolute folders).
    void SetRoots(std::vector<std::string> roots);
    // Roots from the App folders.
    void SetRootsFromAppFolders();
    // True when path lies inside a root (the root itself included).
    bool IsInsideRoots(const char* path) const;

private:
    std::vector<std::string> mRoots;
};

// The one file system the host hands the engine.
cWebKitFileSystem& GetWebKitFileSystem();
