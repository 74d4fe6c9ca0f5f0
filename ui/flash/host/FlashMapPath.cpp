/*
 * Turns a prefixed movie path into a full path by looking up the folder of the prefix and
 * appending the rest.
 */
#include "ui/flash/host/FlashMapPath.h"

#include "app/kernel/AppDirectories.h"

#include "Core/AxlKernel/text/TextEncoding.h"

#include <cstring>
#include <string>

bool FlashMapPath(const char* text, char16_t* output, size_t capacity)
{
    if (!text || !output || capacity == 0)
        return false;
    uint32_t folderId = 0;
    if (std::strncmp(text, "user:", 5) == 0)
        folderId = kAppDirUserData;
    else if (std::strncmp(text, "data:", 5) == 0)
        folderId = kAppDirData;
    else
        return false;
    std::u16string path;
    if (!FindAppDirectory(folderId, path))
        return false;
    // The prefix and its separator; a shorter text has nothing after them.
    constexpr size_t kPrefixAndSeparator = 6;
    // Of "data:\UI\a.swf" the part from the seventh character on, "UI\a.swf", is appended; nothing
    // is put between it and the folder's own text.
    if (std::strlen(text) > kPrefixAndSeparator)
        path += ConvertToString16(text + kPrefixAndSeparator);
    const size_t length = std::min(path.size(), capacity - 1);
    std::memcpy(output, path.data(), length * sizeof(char16_t));
    output[length] = u'\0';
    return true;
}
