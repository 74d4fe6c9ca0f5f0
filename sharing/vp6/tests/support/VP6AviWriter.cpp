/*
 * Builds an AVI file in memory and moves byte vectors to and from disk. Chunks nest: Open writes a
 * tag and a zero size and returns where that size stands, and Close fills it in once the content
 * is there. Inner chunks therefore have to be closed before the ones around them, and the RIFF
 * chunk last. The frame offsets noted while the movi list is written go into the index after it.
 */
#include "sharing/vp6/tests/support/VP6AviWriter.h"

#include <cstdio>
#include <cstring>

namespace vp6test {
namespace {

// Written byte by byte, lowest first, so the file is little-endian on any host.
void U32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void U16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
// Takes exactly four characters, so a tag must not be shorter.
void Tag(std::vector<uint8_t>& out, const char* tag)
{
    out.insert(out.end(), tag, tag + 4);
}
void Patch(std::vector<uint8_t>& out, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}
// Opens a chunk or list; returns the offset of its size field.
size_t Open(std::vector<uint8_t>& out, const char* tag, const char* listType = nullptr)
{
    Tag(out, tag);
    const size_t at = out.size();
    U32(out, 0);
    if (listType)
        Tag(out, listType);
    return at;
}
// The size leaves out the tag and the size field itself. The padding byte is added after the size
// is stored, so 5 bytes of content record 5 and take up 6, and the next chunk starts at an even
// offset.
void Close(std::vector<uint8_t>& out, size_t at)
{
    Patch(out, at, static_cast<uint32_t>(out.size() - at - 4));
    if (out.size() & 1)
        out.push_back(0);
}

} // namespace

std::vector<uint8_t> WrapInAvi(const std::vector<std::vector<uint8_t>>& frames, uint32_t width, uint32_t height,
                               const std::vector<bool>& keyFrames)
{
    std::vector<uint8_t> out;
    const size_t riff = Open(out, "RIFF", "AVI ");
    const size_t hdrl = Open(out, "LIST", "hdrl");
    const size_t avih = Open(out, "avih");
    U32(out, 40000);  // microseconds per frame
    U32(out, 0);
    U32(out, 0);
    U32(out, 0x10);  // has index
    U32(out, static_cast<uint32_t>(frames.size()));
    U32(out, 0);
    U32(out, 1);
    U32(out, 0);
    U32(out, width);
    U32(out, height);
    for (int i = 0; i < 4; ++i)
        U32(out, 0);
    Close(out, avih);
    const size_t strl = Open(out, "LIST", "strl");
    const size_t strh = Open(out, "strh");
    Tag(out, "vids");
    Tag(out, "VP62");
    U32(out, 0);
    U32(out, 0);
    U32(out, 0);
    U32(out, 1);   // scale
    // 25 / 1 frames per second matches the 40000 microseconds in the main header; change them
    // together.
    U32(out, 25);  // rate
    U32(out, 0);
    U32(out, static_cast<uint32_t>(frames.size()));
    U32(out, 0);
    U32(out, 0xFFFFFFFFu);
    U32(out, 0);
    U16(out, 0);
    U16(out, 0);
    U16(out, width);
    U16(out, height);
    Close(out, strh);
    const size_t strf = Open(out, "strf");
    U32(out, 40);
    U32(out, width);
    U32(out, height);
    U16(out, 1);
    U16(out, 24);
    Tag(out, "VP62");
    U32(out, width * height * 3);
    for (int i = 0; i < 4; ++i)
        U32(out, 0);
    Close(out, strf);
    Close(out, strl);
    Close(out, hdrl);
    const size_t movi = Open(out, "LIST", "movi");
    std::vector<uint32_t> offsets;
    for (const auto& frame : frames)
    {
        // Offsets count from the "movi" type tag, which stands right after the list's size field,
        // so the first frame is at 4.
        offsets.push_back(static_cast<uint32_t>(out.size() - movi - 4));
        const size_t chunk = Open(out, "00dc");
        out.insert(out.end(), frame.begin(), frame.end());
        Close(out, chunk);
    }
    Close(out, movi);
    const size_t idx1 = Open(out, "idx1");
    for (size_t i = 0; i < frames.size(); ++i)
    {
        Tag(out, "00dc");
        // 0x10 marks a key frame. A keyFrames vector shorter than frames leaves the remaining
        // entries unmarked.
        U32(out, i < keyFrames.size() && keyFrames[i] ? 0x10 : 0);
        U32(out, offsets[i]);
        U32(out, static_cast<uint32_t>(frames[i].size()));
    }
    Close(out, idx1);
    Close(out, riff);
    return out;
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose stands first so that the file is closed even after a short write; its own failure,
    // such as a failed flush, also gives false.
    return std::fclose(f) == 0 && ok;
}

// A file that cannot be opened gives an empty vector, the same result as an empty file.
std::vector<uint8_t> ReadFile(const std::string& path)
{
    std::vector<uint8_t> bytes;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return bytes;
    uint8_t buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof(buffer), f)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + n);
    std::fclose(f);
    return bytes;
}

} // namespace vp6test
