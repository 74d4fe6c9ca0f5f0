/*
 * Checks the readers and writers of material lists, material references, shader fragments and
 * pipeline records against bytes spelled out by hand. The usual path reads a record, looks at a
 * few fields, writes the result and compares it with the input, so a change to the layout on
 * either side shows up. Broken variants of the same records must be refused, and for lists and
 * fragments the caller's data must then be unchanged.
 */
#include "graphics/core/materials/MaterialRecords.h"

#include "graphics/core/materials/MaterialStreams.h"
#include "graphics/core/materials/PipelineRecord.h"
#include "graphics/core/materials/ShaderFragments.h"
#include "graphics/core/materials/tests/MaterialRecordBytes.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Materials;
using MaterialTest::cByteStream;
using MaterialTest::cBytes;

namespace {

// A block of material 0x1A34E253 with one binding of texture (0x55, 0x66) to state 1,
// render-state index 2; pass 0 uses state 0, pass 2 state 1; states 0 and 1 stored.
cBytes MaterialBlock(uint32_t bindingState = 1)
{
    // The parts in order are id, binding count, bindings of 12 bytes, 16 pairs of state index and
    // enabled flag, and 16 state flags. With one binding that makes 4 + 2 + 12 + 32 + 16 = 66
    // bytes.
    cBytes b;
    b.U32(0x1A34E253).U16(1).U32(0x55).U32(0x66).U16(bindingState).U16(2);
    for (int p = 0; p < 16; ++p)
        b.U8(p == 2 ? 1 : 0).U8(p == 0 || p == 2 ? 1 : 0);
    for (int k = 0; k < 16; ++k)
        b.U8(k < 2 ? 1 : 0);
    return b;
}

// A block without bindings, no passes enabled, no states.
cBytes BareBlock(uint32_t id)
{
    cBytes b;
    b.U32(id).U16(0);
    for (int i = 0; i < 32 + 16; ++i)
        b.U8(0);
    return b;
}

} // namespace

TEST(MaterialList, ReadsAndWritesByteForByte)
{
    // A list has no block count: after the version, blocks follow until an id of 0xFFFFFFFF.
    const auto bytes = cBytes().U32(1).Append(MaterialBlock()).Append(BareBlock(7)).U32(0xFFFFFFFF).mBytes;
    cByteStream in(bytes);
    std::vector<cMaterialBlock> blocks;
    ASSERT_TRUE(ReadMaterialList(in.Get(), blocks));
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0].mId, 0x1A34E253u);
    ASSERT_EQ(blocks[0].mBindings.size(), 1u);
    EXPECT_EQ(blocks[0].mBindings[0].mTextureInstance, 0x55u);
    EXPECT_EQ(blocks[0].mBindings[0].mTextureGroup, 0x66u);
    EXPECT_EQ(blocks[0].mBindings[0].mStateNumber, 1);
    EXPECT_EQ(blocks[0].mBindings[0].mRenderStateIndex, 2);
    EXPECT_EQ(blocks[0].mPasses[2].mStateIndex, 1);
    EXPECT_EQ(blocks[0].mPasses[2].mEnabled, 1);
    EXPECT_EQ(blocks[0].mStateFlags[1], 1);
    EXPECT_EQ(blocks[0].mStateFlags[2], 0);
    EXPECT_TRUE(blocks[1].mBindings.empty());

    cByteStream out;
    ASSERT_TRUE(WriteMaterialList(out.Get(), blocks));
    EXPECT_EQ(out.Bytes(), bytes);
}

TEST(MaterialList, RefusesBadLists)
{
    cBytes enabledPastStates = cBytes().U32(1).U32(9).U16(0);
    // Pass 0 is enabled on state 16, one past the last valid state 15. These two bytes are the
    // first of the 48 that make up the passes and flags, so the filler starts at 2.
    enabledPastStates.U8(16).U8(1);
    for (int i = 2; i < 48; ++i)
        enabledPastStates.U8(0);
    enabledPastStates.U32(0xFFFFFFFF);

    auto whole = cBytes().U32(1).Append(MaterialBlock()).U32(0xFFFFFFFF).mBytes;
    auto truncated = whole;
    truncated.resize(truncated.size() - 4); // no end marker

    const std::pair<const char*, std::vector<uint8_t>> cases[] = {
        {"version 2", cBytes().U32(2).U32(0xFFFFFFFF).mBytes},
        {"no end", truncated},
        {"binding to state 16", cBytes().U32(1).Append(MaterialBlock(16)).U32(0xFFFFFFFF).mBytes},
        {"enabled pass on state 16", enabledPastStates.mBytes},
    };
    for (const auto& [name, bytes] : cases)
    {
        cByteStream in(bytes);
        // Three blocks are put in beforehand to show that a refused read leaves the output as it
        // was, even when some blocks were read before the error.
        std::vector<cMaterialBlock> blocks(3);
        EXPECT_FALSE(ReadMaterialList(in.Get(), blocks)) << name;
        EXPECT_EQ(blocks.size(), 3u) << name;
    }

    cMaterialBlock ender;
    // This id is the end marker, so a block carrying it would cut the list short when read; the
    // writer has to refuse it.
    ender.mId = 0xFFFFFFFF;
    cByteStream out;
    EXPECT_FALSE(WriteMaterialList(out.Get(), {ender}));
}

// An entry is 14 bytes: id, element index, container group, container instance. Group and instance
// words of 0xFFFFFFFF stand for the default key and are kept as they are at this level.
TEST(MaterialReferences, ReadsWritesAndRefusesTwoHundred)
{
    const auto bytes = cBytes()
                           .U32(2)
                           .U32(0x1A34E253).U16(3).U32(0x40212001).U32(0x10)
                           .U32(0xE1408308).U16(0).U32(0xFFFFFFFF).U32(0xFFFFFFFF)
                           .mBytes;
    cByteStream in(bytes);
    std::vector<cMaterialReference> references;
    ASSERT_TRUE(ReadMaterialReferences(in.Get(), references));
    ASSERT_EQ(references.size(), 2u);
    EXPECT_EQ(references[0].mElementIndex, 3);
    EXPECT_EQ(references[0].mContainerGroup, 0x40212001u);
    EXPECT_EQ(references[1].mContainerGroup, kDefaultKeyWord);
    cByteStream out;
    ASSERT_TRUE(WriteMaterialReferences(out.Get(), references));
    EXPECT_EQ(out.Bytes(), bytes);

    // Both lists are complete, so only the count can decide: 199 is the largest accepted and 200
    // is refused. The writer keeps the same limit, so it cannot produce a list the reader would
    // reject.
    for (uint32_t count : {199u, 200u})
    {
        cBytes list;
        list.U32(count);
        for (uint32_t i = 0; i < count; ++i)
            list.U32(i).U16(0).U32(1).U32(2);
        cByteStream listIn(list.mBytes);
        EXPECT_EQ(ReadMaterialReferences(listIn.Get(), references), count == 199) << count;
    }
    cByteStream tooMany;
    EXPECT_FALSE(WriteMaterialReferences(tooMany.Get(), std::vector<cMaterialReference>(200)));
}

namespace {

cBytes EmptyVertexSlot() { return cBytes().U32(0).U32(0).U8(0).U8(0).U8(0).U32(0).Text("").Text("").U32(0); }

// The three address words are present whatever addressCount says, so the slot's size does not
// depend on it.
cBytes EmptyPixelSlot(uint32_t addressCount = 0)
{
    return cBytes()
        .U32(0).U32(0).U8(0).U8(0).U32(0).Text("").Text("").U32(0)
        .U32(0xFFFFFFFF).U32(0xFFFFFFFF)
        .U32(0).U32(0).U32(0)
        .U32(addressCount).U32(0).U32(0).U32(0);
}

// Version 1 with vertex fragment 1 and pixel fragment 1023 filled, the rest empty.
cBytes FragmentRecord(uint32_t version, uint32_t lastAddressCount, uint32_t lastFlags)
{
    cBytes b;
    b.U32(version);
    // Vertex slot 0 is not stored, so the record opens with fragment 1 and holds 1023 vertex
    // slots. Pixel slots do start at 0, which makes 1024 of them.
    b.U32(0x3).U32(0x4).U8(1).U8(2).U8(1).U32(0)
        .Text("OUT.pos = IN.pos;")
        .Text("float4 k;")
        .U32(1)
        .Text("float4x4 gWorld").U16(6).U16(1).U16(4).U16(0).U32(2);
    for (int id = 2; id < 1024; ++id)
        b.Append(EmptyVertexSlot());
    for (int id = 0; id < 1023; ++id)
        b.Append(EmptyPixelSlot());
    // Bits 16 to 23 of the input flags hold a number of their own, here 2, which the test reads
    // back by shifting and masking.
    b.U32(0x20 | (2 << 16)).U32(0x2).U8(1).U8(0).U32(lastFlags)
        .Text("cur.color *= tex2D(s0, IN.t0);")
        .Text("")
        .U32(0)
        .U32(0x1234).U32(0x5678)
        .U32(2).U32(2).U32(0)
        .U32(lastAddressCount).U32(3).U32(1).U32(0);
    // Flag bit 2 announces one more text after the slot. The reader has to consume it, or what
    // follows would be misread.
    if (lastFlags & 2)
        b.Text("dropped");
    return b;
}

} // namespace

TEST(ShaderFragments, ReadsAndWritesTheRecord)
{
    const auto bytes = FragmentRecord(1, 2, 0).mBytes;
    cByteStream in(bytes);
    auto fragments = std::make_unique<cShaderFragments>();
    ASSERT_TRUE(fragments->Read(in.Get()));
    EXPECT_TRUE(in.AtEnd());
    const cVertexFragment& v = fragments->mVertex[1];
    EXPECT_EQ(v.mCode, "OUT.pos = IN.pos;");
    EXPECT_EQ(v.mTexCoordWidth, 2);
    ASSERT_EQ(v.mUniforms.size(), 1u);
    EXPECT_EQ(v.mUniforms[0].mName, "float4x4 gWorld");
    EXPECT_EQ(v.mUniforms[0].mBinding.mRegisterCount, 4);
    const cPixelFragment& p = fragments->mPixel[1023];
    EXPECT_EQ((p.mInputFlags >> 16) & 0xFF, 2u);
    EXPECT_EQ(p.mTextureInstance, 0x1234u);
    EXPECT_EQ(p.mAddressCount, 2);
    EXPECT_EQ(p.mAddress[0], 3u);
    EXPECT_EQ(fragments->mPixel[0].mTextureInstance, kNoTexture);

    cByteStream out;
    ASSERT_TRUE(fragments->Write(out.Get()));
    EXPECT_EQ(out.Bytes(), bytes);
}

// The extra text is read past but not kept. The written record has to agree with itself: if it
// still had the flag but no text, the second read would look for a text beyond the end of this
// last slot.
TEST(ShaderFragments, DropsTheTextAfterAFlaggedPixelSlot)
{
    cByteStream in(FragmentRecord(1, 0, 2).mBytes);
    auto fragments = std::make_unique<cShaderFragments>();
    ASSERT_TRUE(fragments->Read(in.Get()));
    EXPECT_TRUE(in.AtEnd());
    cByteStream out;
    ASSERT_TRUE(fragments->Write(out.Get()));
    auto reread = std::make_unique<cShaderFragments>();
    out->SetPosition(0);
    ASSERT_TRUE(reread->Read(out.Get()));
    EXPECT_EQ(reread->mPixel[1023].mCode, "cur.color *= tex2D(s0, IN.t0);");
}

TEST(ShaderFragments, RefusesBadRecordsAndKeepsTheTables)
{
    auto truncated = FragmentRecord(1, 0, 0).mBytes;
    // The cut falls in the last pixel slot, after all the others have been read. The vertex table
    // must still hold its old code, so tables may only be replaced once the whole record has been
    // accepted.
    truncated.resize(truncated.size() - 3);
    const std::pair<const char*, std::vector<uint8_t>> cases[] = {
        {"version 2", FragmentRecord(2, 0, 0).mBytes},
        {"four address states", FragmentRecord(1, 4, 0).mBytes},
        {"short", truncated},
    };
    for (const auto& [name, bytes] : cases)
    {
        auto fragments = std::make_unique<cShaderFragments>();
        fragments->mVertex[1].mCode = "kept";
        cByteStream in(bytes);
        EXPECT_FALSE(fragments->Read(in.Get())) << name;
        EXPECT_EQ(fragments->mVertex[1].mCode, "kept") << name;
    }
}

// The record is a version of 0, a count, and then an id and a body for each pipeline. Bodies carry
// no length, so the callback has to consume exactly its own bytes, or the next id would be read
// from the wrong place.
TEST(PipelineRecord, FramesEachPipelineWithItsId)
{
    // Two pipelines whose stored form here is one text each.
    const auto bytes = cBytes().U32(0).U32(2).U32(0x51).Text("main").U32(0x52).Text("ui").mBytes;
    std::vector<std::pair<uint32_t, std::string>> read;
    auto reader = [&](uint32_t id, Zo::IO::IStream* stream) {
        std::string name;
        if (!MaterialStreams::ReadText(stream, name))
            return false;
        read.emplace_back(id, name);
        return true;
    };
    cByteStream in(bytes);
    ASSERT_TRUE(ReadPipelineRecord(in.Get(), reader));
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[1], std::make_pair(0x52u, std::string("ui")));

    cByteStream out;
    ASSERT_TRUE(WritePipelineRecord(out.Get(), {0x51, 0x52}, [&](uint32_t id, Zo::IO::IStream* stream) {
        return MaterialStreams::WriteText(stream, id == 0x51 ? "main" : "ui");
    }));
    EXPECT_EQ(out.Bytes(), bytes);

    // The second case promises three pipelines and holds one. In the third the text claims 99
    // bytes that are not there, so the callback fails, and its failure has to fail the whole
    // record.
    const std::pair<const char*, std::vector<uint8_t>> bad[] = {
        {"version 1", cBytes().U32(1).U32(0).mBytes},
        {"count past the record", cBytes().U32(0).U32(3).U32(0x51).Text("main").mBytes},
        {"entry that fails", cBytes().U32(0).U32(1).U32(0x51).U32(99).mBytes},
    };
    for (const auto& [name, record] : bad)
    {
        read.clear();
        cByteStream badIn(record);
        EXPECT_FALSE(ReadPipelineRecord(badIn.Get(), reader)) << name;
    }
}
