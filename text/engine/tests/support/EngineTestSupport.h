#pragma once
// Shared by the font engine's tests: the allocation hooks (the C library's, set before any
// test runs), fixture files, and a small writer of sfnt files whose tables the tests spell
// out byte by byte.

#include "text/engine/FontEngineHooks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace ZoTextEngineTest {

using Bytes = std::vector<uint8_t>;

inline void InstallHooks() { ZoText::SetFontEngineMemoryHooks(&std::malloc, &std::free, &std::realloc); }

// The file's bytes; empty when it cannot be read.
inline Bytes ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::string FixturePath(const std::string& name)
{
    const char* dir = std::getenv("QM_ENGINE_FIXTURES");
    return std::string(dir ? dir : "fixtures") + "/" + name;
}

// Big-endian pieces.
inline void Put16(Bytes& out, uint32_t v)
{
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v));
}
inline void Put32(Bytes& out, uint32_t v)
{
    Put16(out, v >> 16);
    Put16(out, v & 0xFFFF);
}
inline void Put8(Bytes& out, uint32_t v) { out.push_back(uint8_t(v)); }
inline uint32_t Tag(const char* t)
{
    return uint32_t(uint8_t(t[0])) << 24 | uint32_t(uint8_t(t[1])) << 16 | uint32_t(uint8_t(t[2])) << 8 | uint8_t(t[3]);
}

// An sfnt file of the given tables (in tag order, each 4-byte aligned), no checksums.
inline Bytes BuildSfnt(const std::map<std::string, Bytes>& tables, uint32_t version = 0x00010000)
{
    Bytes out;
    Put32(out, version);
    Put16(out, uint32_t(tables.size()));
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, 0);
    uint32_t offset = uint32_t(12 + 16 * tables.size());
    for (const auto& [tag, data] : tables) {
        Put32(out, Tag(tag.c_str()));
        Put32(out, 0);
        Put32(out, offset);
        Put32(out, uint32_t(data.size()));
        offset += uint32_t((data.size() + 3) & ~size_t(3));
    }
    for (const auto& [tag, data] : tables) {
        out.insert(out.end(), data.begin(), data.end());
        while (out.size() % 4)
            out.push_back(0);
    }
    return out;
}

// A 'head' table of 54 bytes.
inline Bytes HeadTable(uint32_t unitsPerEm, int16_t indexToLocFormat = 0, int16_t glyphDataFormat = 0)
{
    Bytes t;
    Put32(t, 0x00010000);
    Put32(t, 0x00010000);
    Put32(t, 0);
    Put32(t, 0x5F0F3CF5);
    Put16(t, 0);
    Put16(t, unitsPerEm);
    for (int i = 0; i < 4; ++i)
        Put32(t, 0);
    for (int i = 0; i < 4; ++i)
        Put16(t, 0);
    Put16(t, 0);
    Put16(t, 8);
    Put16(t, 2);
    Put16(t, uint16_t(indexToLocFormat));
    Put16(t, uint16_t(glyphDataFormat));
    return t;
}

// A 'maxp' table of version 0x00005000 with numGlyphs.
inline Bytes MaxpTable(uint32_t numGlyphs, uint32_t version = 0x00005000)
{
    Bytes t;
    Put32(t, version);
    Put16(t, numGlyphs);
    if (version == 0x00010000)
        for (int i = 0; i < 13; ++i)
            Put16(t, uint32_t(i + 10));
    return t;
}

// An 'hhea' (or 'vhea') table with the given ascender, descender, line gap, caret and number
// of long metrics.
inline Bytes HheaTable(int16_t ascender, int16_t descender, int16_t lineGap, uint16_t longMetrics, int16_t caretRise = 1,
                       int16_t caretRun = 0)
{
    Bytes t;
    Put32(t, 0x00010000);
    Put16(t, uint16_t(ascender));
    Put16(t, uint16_t(descender));
    Put16(t, uint16_t(lineGap));
    Put16(t, 1000); // advanceMax
    Put16(t, 0);
    Put16(t, 0);
    Put16(t, 0);
    Put16(t, uint16_t(caretRise));
    Put16(t, uint16_t(caretRun));
    for (int i = 0; i < 6; ++i)
        Put16(t, 0);
    Put16(t, longMetrics);
    return t;
}

} // namespace ZoTextEngineTest

#include "text/engine/FontEngineExit.h"
#include "text/engine/FontMemory.h"
#include "text/engine/FontObject.h"
#include "text/engine/FontStream.h"

namespace ZoTextEngineTest {

// A context of its own for each test; Run arms it around a body and reports the code the body
// ended with (after a failure the context is gone).
class EngineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        int error = -1;
        mMem = ZoText::FontMemory_Create(&error, 501);
        ASSERT_EQ(error, 0);
    }
    void TearDown() override { ZoText::FontMemory_Destroy(mMem); }
    void Fresh()
    {
        ZoText::FontMemory_Destroy(mMem);
        EngineTest::SetUp();
    }
    template <class tBody>
    int Run(tBody&& body)
    {
        int error = -1;
        ZoText::FontEngine_ArmedVoid(mMem, &error, body);
        if (error)
            mMem = nullptr;
        return error;
    }
    // A memory stream over bytes the test keeps alive.
    ZoText::FontStream* Stream(const Bytes& bytes)
    {
        return ZoText::FontStream_NewMemory(mMem, bytes.data(), uint32_t(bytes.size()), nullptr);
    }
    // Opens bytes (kept alive by the test) as kind: the font, or null with *error set and the
    // context gone (kept when the test says the failure keeps it).
    ZoText::FontObject* Open(const Bytes& bytes, int16_t kind, int* error, int32_t index = 0, bool keptOnFailure = false)
    {
        mStream = ZoText::FontStream_NewMemory(mMem, bytes.data(), uint32_t(bytes.size()), nullptr);
        ZoText::FontObject* font = ZoText::FontObject_Open(mMem, kind, index, mStream, nullptr, nullptr, error);
        if (*error && !keptOnFailure) {
            mMem = nullptr;
            mStream = nullptr;
        }
        return font;
    }
    void Close(ZoText::FontObject* font)
    {
        ZoText::FontObject_Delete(font, nullptr);
        ZoText::FontStream_Release(mStream, nullptr);
        mStream = nullptr;
    }

    ZoText::FontMemory* mMem = nullptr;
    ZoText::FontStream* mStream = nullptr;
};

} // namespace ZoTextEngineTest
