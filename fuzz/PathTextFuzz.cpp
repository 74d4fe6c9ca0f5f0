// Path texts from data: splitting, editing, resolving, canonical form and wildcard
// matching must never read or write out of bounds, and resolved paths must stay within
// the fixed buffer. The input is split at its first zero byte pair into a path and a
// pattern (both UTF-16, little-endian).
#include "Core/AxlKernel/text/PatternMatch.h"
#include "Core/AxlKernel/io/Path.h"
#include "Core/AxlKernel/io/PathUtil.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::u16string units;
    for (size_t i = 0; i + 1 < size; i += 2)
        units.push_back(char16_t(data[i] | (data[i + 1] << 8)));
    const size_t zero = units.find(u'\0');
    const std::u16string path = units.substr(0, zero);
    const std::u16string pattern = zero == std::u16string::npos ? std::u16string(u"*") : units.substr(zero + 1);

    using Zo::IO::Path;
    char16_t buffer[Path::kCapacity];
    Path::GetDirectory(path.c_str(), buffer, Path::kCapacity);
    Path::GetFileBaseName(path.c_str(), buffer, Path::kCapacity);
    Path::GetExtension(path.c_str(), buffer, Path::kCapacity);
    char16_t a[Path::kSplitCapacity], b[Path::kSplitCapacity], c[Path::kSplitCapacity], d[Path::kSplitCapacity];
    Path::SplitPath(path.c_str(), a, b, c, d);
    Path::IsWithin(pattern.c_str(), path.c_str());

    Path resolved;
    if (Path::Resolve(resolved, path.c_str(), pattern.c_str()) && resolved.Length() > Path::kMaxLength)
        std::abort();
    Path edited;
    if (edited.Assign(path.c_str()))
    {
        Path::Join(edited, pattern.c_str(), (size & 1) != 0);
        Path::SetFileBaseName(edited, pattern.c_str());
        Path::InsertDirectory(edited, pattern.c_str());
        Path::RemoveLastDirectory(edited);
        Path::Truncate(edited, int32_t(size % 40));
        if (edited.Length() > Path::kMaxLength)
            std::abort();
    }
    Path entries[4];
    Path::SplitDirectories(path.c_str(), entries, 4);

    std::u16string canonical = path;
    PathJoinCanonical(canonical, pattern.c_str(), nullptr, (size & 2) != 0);
    PatternMatch(pattern.c_str(), path.c_str(), int32_t(size & 0x7F));
    return 0;
}
