/*
 * Replaces unsuitable characters one for one, so a name keeps its length; the wide and the 8-bit
 * versions share one template.
 */
#include "editor/mode/PathSafeName.h"

#include "Core/AxlKernel/io/Path.h"

#include <cstdint>

namespace {

template <typename String>
String MakeSafe(const String& name)
{
    String out = name;
    bool onlyDots = !out.empty();
    for (auto& c : out)
    {
        // Where char is signed, a UTF-8 byte above 0x7F widens to a huge value, so it fails the
        // control-character test and is kept.
        const auto code = static_cast<uint32_t>(c);
        if (c == '/' || c == '\\' || code < 0x20 || code == 0x7F)
            c = '_';
        if (c != '.')
            onlyDots = false;
    }
    // ".." becomes "__", but "..a" stays as it is because one other character clears the flag.
    if (onlyDots)
        for (auto& c : out)
            c = '_';
    return out;
}

} // namespace

std::u16string PathSafeName(const std::u16string& name)
{
    return MakeSafe(name);
}

std::string PathSafeName8(const std::string& name)
{
    return MakeSafe(name);
}

std::u16string PathSafeFileName(const char16_t* name)
{
    char16_t file[Zo::IO::Path::kSplitCapacity] = {};
    Zo::IO::Path::SplitPath(name ? name : u"", nullptr, nullptr, file, nullptr);
    return PathSafeName(file);
}
