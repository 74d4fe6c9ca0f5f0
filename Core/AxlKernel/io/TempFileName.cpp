/*
 * Claims a name by creating the file, not by asking whether it is there, so a name that is handed
 * back already belongs to the caller. Both public functions build the name in UTF-16 through
 * MakeName, which numbers the candidates and passes each one to TryCreate. They differ in how they
 * measure a name against capacity and in the encoding of the final copy.
 */
#include "Core/AxlKernel/io/TempFileName.h"

#include "Core/AxlKernel/io/FileStream.h"
#include "Core/AxlKernel/io/FileUtil.h"
#include "Core/AxlKernel/io/PathUtil.h"
#include "Core/AxlKernel/text/TextEncoding.h"
#include "Core/AxlKernel/time/ClockSource.h"

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>

namespace Zo::IO {

namespace {

constexpr int kAttempts = 64;

// Makes the file; retry tells whether another name is worth trying (the name is taken).
bool TryCreate(const std::u16string& name, bool& retry)
{
    // On success the file stays on disk, empty and closed, for the caller to open by name; retry
    // is then left as it was.
    FileStream stream(name.c_str());
    if (stream.Open(kAccessFlagReadWrite, kDispositionCreateNew, kShareRead, 0))
    {
        stream.Close();
        return true;
    }
    // Only a taken name is worth another number; a missing or read-only folder is not.
    retry = stream.GetState() == EEXIST;
    return false;
}

// Tries names until one is made. fits says whether a name can be handed back whole;
// one that cannot ends the call before anything is made.
bool MakeName(std::u16string& result, const std::u16string& directory, const std::u16string& prefix,
              const std::u16string& extension, const std::function<bool(const std::u16string&)>& fits)
{
    // At 1,700,000,000 seconds the default names are temp1700000000.tmp, then temp1699999999.tmp,
    // and so on. The number is unsigned, so counting down past 0 goes on at 4294967295.
    uint32_t n = uint32_t(uint64_t(Zo::Time::Clock().WallTimeMicroseconds() / 1000000));
    for (int attempt = 0; attempt < kAttempts; ++attempt, --n)
    {
        char16_t digits[kDecimalBufferSize];
        result = directory;
        PathJoin(result, prefix.c_str());
        result += UnsignedToDecimal(n, digits);
        result += extension;
        // Tested before creation, so a name too long for the caller never leaves a file behind.
        if (!fits(result))
            return false;
        bool retry = false;
        if (TryCreate(result, retry))
            return true;
        if (!retry)
            return false;
    }
    return false;
}

bool TempDirectory(std::u16string& out)
{
    char16_t temp[4096];
    if (GetTempDirectory(temp, sizeof(temp) / sizeof(temp[0])) < 0)
        return false;
    out = temp;
    return true;
}

} // namespace

bool MakeTempFileName(char16_t* destination, const char16_t* directory, const char16_t* prefix,
                      const char16_t* extension, size_t capacity)
{
    if (!destination)
        return false;
    std::u16string dir;
    if (directory)
        dir = directory;
    else if (!TempDirectory(dir))
        return false;
    std::u16string result;
    // capacity counts 16-bit units here: a name of 259 units needs 260. destination is written
    // only after the file has been made.
    if (!MakeName(result, dir, prefix ? prefix : u"temp", extension ? extension : u".tmp",
                  [capacity](const std::u16string& name) { return name.size() + 1 <= capacity; }))
        return false;
    std::memcpy(destination, result.c_str(), (result.size() + 1) * sizeof(char16_t));
    return true;
}

bool MakeTempFileName(char* destination, const char* directory, const char* prefix, const char* extension,
                      size_t capacity)
{
    if (!destination)
        return false;
    std::u16string dir;
    if (directory)
        dir = ConvertToString16(directory);
    else if (!TempDirectory(dir))
        return false;
    std::u16string result;
    // capacity counts UTF-8 bytes here, so the name is converted before it is measured: é is one
    // 16-bit unit but two bytes.
    if (!MakeName(result, dir, prefix ? ConvertToString16(prefix) : u"temp",
                  extension ? ConvertToString16(extension) : u".tmp",
                  [capacity](const std::u16string& name) { return ConvertToString8(name.c_str()).size() + 1 <= capacity; }))
        return false;
    const std::string utf8 = ConvertToString8(result.c_str());
    std::memcpy(destination, utf8.c_str(), utf8.size() + 1);
    return true;
}

} // namespace Zo::IO
