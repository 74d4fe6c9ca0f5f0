/*
 * Checks the shader library's binary form by building records byte by byte, reading them and
 * comparing what is written back. Small builders nest: a header goes into a body, the body and a
 * rule go into a whole record, and two cache sections and trailing text close it. The tests cover
 * the round trip, the accepted versions, lookup by id, reading into a filled library, and the
 * bounds that make a read fail. The order of the builder calls is the format itself, so it must
 * not be rearranged.
 */
#include "graphics/core/materials/ShaderLibrary.h"

#include "graphics/core/materials/CompiledShader.h"
#include "graphics/core/materials/GeneratedShader.h"
#include "graphics/core/materials/tests/MaterialRecordBytes.h"

#include <gtest/gtest.h>

using namespace Materials;
using MaterialTest::cByteStream;
using MaterialTest::cBytes;

namespace {

// The smallest whole shaders: the version token (vs_3_0, ps_2_0) and the end token, as
// little-endian words.
const std::string kVertexCode("\x00\x03\xFE\xFF\xFF\xFF\x00\x00", 8);
// The length 8 has to be given: the literal starts with a zero byte, and without a length the
// string would end there.
const std::string kPixelCode("\x00\x02\xFF\xFF\xFF\xFF\x00\x00", 8);

// The stored header: words second, first, third; vs_3_0 and ps_2_0 tokens; flags.
cBytes Header(uint32_t flags = 0)
{
    return cBytes().U32(0x22).U32(0x11).U32(0x33).U32(0xFFFE0300).U32(0xFFFF0200).U32(flags);
}

// One version-7 rule choosing fragment 5.
cBytes Rule7()
{
    // The three 16-bit words are mArguments, the last 32-bit word, 0x80, is mProvidedBits, 0xFE is
    // mMinimumLevel and 5 is mFragmentId. The values differ from one another, so a field read from
    // the wrong place shows.
    return cBytes().U8(2).U16(0x101).U16(0x102).U16(0x103).U32(0x10).U32(0x20).U32(0x40).U32(0x80).U8(0xFE).U16(5);
}

// The same rule in the version-6 form, with its extra bytes.
cBytes Rule6()
{
    // The extra bytes are one after the first byte and three 16-bit words after the arguments,
    // seven in all. Their marker values would turn up in a field if the reader skipped too few or
    // too many.
    return cBytes()
        .U8(2)
        .U8(0xAA)
        .U16(0x101)
        .U16(0x102)
        .U16(0x103)
        .U16(0xBBBB)
        .U16(0xCCCC)
        .U16(0xDDDD)
        .U32(0x10)
        .U32(0x20)
        .U32(0x40)
        .U32(0x80)
        .U8(0xFE)
        .U16(5);
}

// A body with pass 0 alone: both codes, then the vertex and the pixel bindings, each behind its
// count. The byte 255 in the place of a pass number ends the list.
cBytes CompiledBody()
{
    return Header()
        .U8(0)
        .Text(kVertexCode)
        .Text(kPixelCode)
        .U32(1)
        .U16(6).U16(0x77).U16(4).U16(0).U32(0x99) // vertex binding: id 6, c0-c3
        .U32(0)
        .U8(255);
}

// The second word is the entry count, so this is a section without entries.
cBytes EmptyCache() { return cBytes().U32(0).U32(0); }

// A section with one entry whose key is 3, 7 and zeros up to 32 ids. The code is not a shader at
// all, yet the library is expected to read it and write it back; the code of a pass, in contrast,
// is checked when read.
cBytes OneEntryCache()
{
    cBytes key;
    key.U16(3).U16(7);
    for (int i = 2; i < 32; ++i)
        key.U16(0);
    return cBytes()
        .U32(0)
        .U32(1)
        .Append(key)
        .Text("CODE")
        .U32(1)
        .U16(12).U16(3).U16(2).U16(0).U32(8) // uniform: id 12, change bit 3, 2 registers, mask 8
        .U32(10)                             // first register c10
        .U32(8);
}

// A whole record: compiled shader 0x100, generated shader 0x200 with one vertex rule in pass 3, a
// vertex cache, a pixel cache and two bytes of extra text. The version is just written down, so
// the caller has to pass a rule in the matching form.
cBytes ShaderRecord(uint32_t version, const cBytes& rule)
{
    return cBytes()
        .U32(version)
        .U32(1)
        .U32(0x100)
        .Append(CompiledBody())
        .U32(1)
        .U32(0x200)
        .Append(Header())
        .U8(3)
        .U32(1)
        .Append(rule)
        .U32(0)
        .U8(255)
        .Append(OneEntryCache())
        .Append(EmptyCache())
        .Text("xy");
}

} // namespace

TEST(ShaderLibrary, ReadsAndWritesTheRecordByteForByte)
{
    const auto bytes = ShaderRecord(7, Rule7()).mBytes;
    cByteStream in(bytes);
    cShaderLibrary library;
    ASSERT_TRUE(library.Read(in.Get()));
    // Shows that the trailing text was taken too, not left in the stream.
    EXPECT_TRUE(in.AtEnd());

    const cCompiledShader* compiled = library.FindCompiled(0x100);
    ASSERT_NE(compiled, nullptr);
    EXPECT_EQ(compiled->valueA, 0x11u);
    EXPECT_EQ(compiled->valueB, 0x22u);
    EXPECT_EQ(compiled->valueC, 0x33u);
    EXPECT_EQ(compiled->vertexProfile, 0x0300);
    EXPECT_EQ(compiled->pixelProfile, 0x0200);
    EXPECT_EQ(compiled->mPasses[0].mVertexCode, kVertexCode);
    EXPECT_EQ(compiled->mPasses[0].mPixelCode, kPixelCode);
    ASSERT_EQ(compiled->mPasses[0].mVertexBindings.size(), 1u);
    EXPECT_EQ(compiled->mPasses[0].mVertexBindings[0].mShaderDataId, 6);
    EXPECT_EQ(compiled->mPasses[0].mVertexBindings[0].mRegisterCount, 4);

    const cGeneratedShader* generated = library.FindGenerated(0x200);
    ASSERT_NE(generated, nullptr);
    ASSERT_EQ(generated->mPasses[3].mVertexRules.size(), 1u);
    // The record names pass 3 alone, so the other passes stay empty.
    EXPECT_TRUE(generated->mPasses[0].mVertexRules.empty());
    const cShaderRule& rule = generated->mPasses[3].mVertexRules[0];
    EXPECT_EQ(rule.mArguments[2], 0x103);
    EXPECT_EQ(rule.mProvidedBits, 0x80u);
    EXPECT_EQ(rule.mMinimumLevel, 0xFE);
    EXPECT_EQ(rule.mFragmentId, 5);

    ASSERT_EQ(library.mVertexCache.size(), 1u);
    EXPECT_EQ(library.mVertexCache[0].mKey[1], 7);
    EXPECT_EQ(library.mVertexCache[0].mRegisters[0], 10u);
    EXPECT_TRUE(library.mPixelCache.empty());
    EXPECT_EQ(library.mExtra, "xy");

    cByteStream out;
    ASSERT_TRUE(library.Write(out.Get()));
    EXPECT_EQ(out.Bytes(), bytes);
}

TEST(ShaderLibrary, VersionsSixAndSevenDifferOnlyInTheSkippedRuleBytes)
{
    cShaderLibrary six, seven;
    cByteStream sixIn(ShaderRecord(6, Rule6()).mBytes), sevenIn(ShaderRecord(7, Rule7()).mBytes);
    ASSERT_TRUE(six.Read(sixIn.Get()));
    ASSERT_TRUE(seven.Read(sevenIn.Get()));
    cByteStream sixOut, sevenOut;
    ASSERT_TRUE(six.Write(sixOut.Get()));
    ASSERT_TRUE(seven.Write(sevenOut.Get()));
    // Equal output means the extra bytes are dropped and both libraries are written in the same
    // form. As a version-7 record comes back byte for byte, a version-6 one is written as version
    // 7.
    EXPECT_EQ(sixOut.Bytes(), sevenOut.Bytes());

    // Versions 5 and 8 are the direct neighbours of the accepted pair.
    for (uint32_t version : {0u, 5u, 8u})
    {
        cShaderLibrary library;
        cByteStream in(ShaderRecord(version, Rule7()).mBytes);
        EXPECT_FALSE(library.Read(in.Get())) << version;
    }
}

TEST(ShaderLibrary, PrivateIdsAreKeptButNotFound)
{
    // Two compiled shaders without passes: a header followed at once by the end byte.
    const auto record = cBytes()
                            .U32(7)
                            .U32(2)
                            .U32(0x70000001)
                            .Append(Header().U8(255))
                            .U32(0x80000001)
                            .Append(Header().U8(255))
                            .U32(0)
                            .Append(EmptyCache())
                            .Append(EmptyCache())
                            .U32(0);
    cByteStream in(record.mBytes);
    cShaderLibrary library;
    ASSERT_TRUE(library.Read(in.Get()));
    ASSERT_EQ(library.mCompiled.size(), 2u);
    EXPECT_EQ(library.mCompiled[0]->id, 0x70000001u);
    // The lookup refuses 0x70000001 although the object is there, while 0x80000001 is found, so
    // the private range ends somewhere between them.
    EXPECT_EQ(library.FindCompiled(0x70000001), nullptr);
    EXPECT_EQ(library.FindCompiled(0x80000001), library.mCompiled[1].get());
}

TEST(ShaderLibrary, ARecordReadAgainRefillsTheObjectsItKnows)
{
    cShaderLibrary library;
    cByteStream first(ShaderRecord(7, Rule7()).mBytes);
    ASSERT_TRUE(library.Read(first.Get()));
    cCompiledShader* compiled = library.FindCompiled(0x100);
    // The record has no pass 5 here and no pass 7 for the description below, so what happens to
    // these additions shows how each kind treats old contents.
    compiled->mPasses[5].mVertexBindings.resize(1);
    cGeneratedShader* generated = library.FindGenerated(0x200);
    generated->mPasses[7].mPixelRules.resize(2);

    cByteStream second(ShaderRecord(7, Rule7()).mBytes);
    ASSERT_TRUE(library.Read(second.Get()));
    // The object is reused, so a pointer taken before the second read stays valid.
    EXPECT_EQ(library.FindCompiled(0x100), compiled);
    // A compiled shader is emptied first; a description keeps the passes the body lacks.
    EXPECT_TRUE(compiled->mPasses[5].mVertexBindings.empty());
    EXPECT_EQ(library.FindGenerated(0x200), generated);
    EXPECT_EQ(generated->mPasses[7].mPixelRules.size(), 2u);
}

TEST(ShaderLibrary, CacheReadRaisesTheLimit)
{
    cShaderLibrary library;
    library.mCacheLimit = 4;
    cByteStream in(ShaderRecord(7, Rule7()).mBytes);
    ASSERT_TRUE(library.Read(in.Get()));
    // The record holds one cached entry, and reading it takes the limit from 4 to 17.
    EXPECT_EQ(library.mCacheLimit, 17u);

    cShaderLibrary unlimited;
    // Zero means no limit, so a read must leave it alone; raising it would make an unlimited cache
    // start to evict.
    unlimited.mCacheLimit = 0;
    cByteStream again(ShaderRecord(7, Rule7()).mBytes);
    ASSERT_TRUE(unlimited.Read(again.Get()));
    EXPECT_EQ(unlimited.mCacheLimit, 0u);
}

TEST(ShaderLibrary, HeaderTextIsReadAndDropped)
{
    const auto body = Header(kShaderFlagText).Text("note").U8(255);
    cByteStream in(body.mBytes);
    cCompiledShader shader;
    ASSERT_TRUE(shader.Read(in.Get(), 9));
    EXPECT_TRUE(in.AtEnd());
    EXPECT_EQ(shader.mFlags, kShaderFlagText);
    cByteStream out;
    ASSERT_TRUE(shader.Write(out.Get()));
    // The flag survives the read but the text does not, so an empty text is written in its place.
    // Without it a later read would take the following bytes for the text.
    EXPECT_EQ(out.Bytes(), Header(kShaderFlagText).Text("").U8(255).mBytes);
}

TEST(ShaderLibrary, RefusesBodiesOutsideTheTables)
{
    struct Case
    {
        const char* name;
        cBytes body;
        // Chooses the reader: cGeneratedShader when true, cCompiledShader when false.
        bool generated;
    };
    // A binding is id, change bit, register count, first register and mask. Two registers from
    // c255 would reach c256, and one at c224 is already past the pixel file's c223. Counts and
    // lengths larger than the bytes that follow must be refused as well.
    const Case cases[] = {
        {"pass 16", Header().U8(16).Text("").Text("").U32(0).U32(0).U8(255), false},
        {"vertex binding past c255",
         Header().U8(0).Text(kVertexCode).Text("").U32(1).U16(1).U16(0).U16(2).U16(255).U32(0).U32(0).U8(255), false},
        {"pixel binding past c223",
         Header().U8(0).Text(kVertexCode).Text("").U32(0).U32(1).U16(1).U16(0).U16(1).U16(224).U32(0).U8(255), false},
        {"vertex code without its end token", Header().U8(0).Text(kVertexCode.substr(0, 4)).Text("").U32(0).U32(0).U8(255), false},
        {"pixel code in the vertex slot", Header().U8(0).Text(kPixelCode).Text("").U32(0).U32(0).U8(255), false},
        {"code of odd length", Header().U8(0).Text(kVertexCode + "x").Text("").U32(0).U32(0).U8(255), false},
        {"code longer than the record", Header().U8(0).U32(1000).Raw("abc"), false},
        {"binding count past the record", Header().U8(0).Text(kVertexCode).Text("").U32(0x10000000), false},
        {"no pass end", Header().U8(0).Text(kVertexCode).Text("").U32(0).U32(0), false},
        {"rule slot 16", Header().U8(16).U32(0).U32(0).U8(255), true},
        {"rule count past the record", Header().U8(0).U32(2).U8(0).U16(0), true},
        {"fragment 1024",
         Header().U8(0).U32(1).U8(1).U16(0).U16(0).U16(0).U32(0).U32(0).U32(0).U32(0).U8(0).U16(1024).U32(0).U8(255),
         true},
        {"header text past the record", Header(kShaderFlagText).U32(50).Raw("x"), true},
    };
    for (const Case& c : cases)
    {
        cByteStream in(c.body.mBytes);
        if (c.generated)
        {
            cGeneratedShader shader;
            EXPECT_FALSE(shader.Read(in.Get(), 1, 7)) << c.name;
        }
        else
        {
            cCompiledShader shader;
            // Contents from before the read, in a pass the bodies do not name. A successful read
            // would empty them, so finding all three afterwards shows that a refused body leaves
            // the object as it was.
            shader.mPasses[1].mPixelBindings.resize(3);
            EXPECT_FALSE(shader.Read(in.Get(), 1)) << c.name;
            EXPECT_EQ(shader.mPasses[1].mPixelBindings.size(), 3u) << c.name;
        }
    }
}

TEST(ShaderLibrary, RefusesCacheEntriesOutsideTheTables)
{
    // Builds a section with one entry, varying the first and last id of the key, the number of
    // bindings and the register given to all of them.
    auto entry = [](uint16_t first, uint16_t last, uint32_t bindings, uint32_t reg) {
        cBytes b;
        b.U32(0).U32(1).U16(first);
        for (int i = 1; i < 31; ++i)
            b.U16(0);
        // The last of the 32 ids has to be zero. With 9 here the key is refused, even though zeros
        // stand before it.
        b.U16(last).Text("");
        b.U32(bindings);
        for (uint32_t i = 0; i < bindings; ++i)
            b.U16(1).U16(0).U16(1).U16(0).U32(0);
        // The registers follow as a run of their own after all the bindings, not one beside each.
        for (uint32_t i = 0; i < bindings; ++i)
            b.U32(reg);
        return b.U32(0);
    };
    struct Case
    {
        const char* name;
        cBytes section;
        // The size of the register file the entry is checked against: c224 is too high for the
        // pixel file, while c255 still fits the vertex file.
        uint32_t limit;
        bool ok;
    };
    // Both sides of a bound are tried where possible: 32 bindings pass and 33 fail, c223 passes
    // and c224 fails. A count of 0xFFFFFFFF is refused as negative.
    const Case cases[] = {
        {"plain", entry(3, 0, 1, 223), kPixelRegisters, true},
        {"fragment 1024", entry(1024, 0, 0, 0), kVertexRegisters, false},
        {"no end", entry(3, 9, 0, 0), kVertexRegisters, false},
        {"33 bindings", entry(3, 0, 33, 0), kVertexRegisters, false},
        {"32 bindings", entry(3, 0, 32, 0), kVertexRegisters, true},
        {"register past c223", entry(3, 0, 1, 224), kPixelRegisters, false},
        {"register c255 of the vertex file", entry(3, 0, 1, 255), kVertexRegisters, true},
        {"negative count", cBytes().U32(0).U32(0xFFFFFFFF), kVertexRegisters, false},
    };
    for (const Case& c : cases)
    {
        cByteStream in(c.section.mBytes);
        std::vector<cShaderCacheEntry> entries;
        EXPECT_EQ(ReadShaderCacheSection(in.Get(), entries, c.limit), c.ok) << c.name;
        // An accepted section must also be written back unchanged; a refused one has nothing to
        // write.
        if (c.ok)
        {
            cByteStream out;
            ASSERT_TRUE(WriteShaderCacheSection(out.Get(), entries));
            EXPECT_EQ(out.Bytes(), c.section.mBytes) << c.name;
        }
    }
}
