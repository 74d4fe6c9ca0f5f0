/*
 * Keeps one folder text under a mutex and hands it out by the Windows size convention: 0 when
 * empty, the length when copied, or the length plus the zero when the buffer is null or too small.
 */
#include "windows.h"

#include <mutex>
#include <string>

namespace {

std::mutex gFolderLock;
std::u16string gFolder;

} // namespace

UINT GetWindowsDirectoryW(char16_t* buffer, UINT size)
{
    std::lock_guard lock(gFolderLock);
    if (gFolder.empty())
        return 0;
    const auto length = UINT(gFolder.size());
    if (!buffer || size <= length)
        return length + 1;
    std::copy(gFolder.c_str(), gFolder.c_str() + length + 1, buffer);
    return length;
}

void Win32SetWindowsDirectory(const char16_t* folder)
{
    std::lock_guard lock(gFolderLock);
    gFolder = folder ? folder : u"";
}
