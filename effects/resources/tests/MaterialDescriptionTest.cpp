/*
 * Checks material records built by hand: each kind of parameter is read, written back byte for
 * byte and cleared, and records with impossible counts are refused. The last test puts a
 * description in a collection, runs the create hook through a registrar that logs ids, and then
 * sends the collection through a stream and back.
 */
#include "effects/resources/MaterialDescription.h"

#include "effects/ComponentRegistry.h"
#include "effects/core/EffectCollection.h"
#include "effects/core/EffectDescriptionParser.h"

#include "Core/AxlKernel/io/MemoryStream.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Plexa;

namespace
{

// Every integer goes out high byte first, each width built from two of the next smaller one.
struct Bytes
{
    std::vector<uint8_t> mData;
    void U8(uint8_t v) { mData.push_back(v); }
    void U16(uint16_t v) { U8(uint8_t(v >> 8)), U8(uint8_t(v)); }
    void U32(uint32_t v) { U16(uint16_t(v >> 16)), U16(uint16_t(v)); }
    void U64(uint64_t v) { U32(uint32_t(v >> 32)), U32(uint32_t(v)); }
};

// A successful read must leave no bytes over, while a failed one may stop anywhere. The caller
// owns the result.
cDescription* Read(const std::vector<uint8_t>& bytes)
{
    Zo::IO::MemoryStream stream(const_cast<uint8_t*>(bytes.data()), uint32_t(bytes.size()), true, false);
    cStreamReader in(stream);
    cDescription* d = ReadMaterialDescription(in, 0);
    EXPECT_TRUE(d == nullptr || in.Left() == 0);
    return d;
}

} // namespace

TEST(MaterialDescription, EveryKindReadsItsValue)
{
    Bytes b;
    b.U64(0x1111);
    b.U64(0x2222);
    b.U32(6);
    // The comma operator runs left to right, so the fields go out in the order written.
    b.U64(1), b.U8(0), b.U32(0x3F800000);     // a word
    b.U64(2), b.U8(2), b.U8(1);               // a boolean byte
    b.U64(3), b.U8(3), b.U16(0);              // kind 3 with count 0: an empty block, nothing read
    b.U64(4), b.U8(4), b.U16(2), b.U32(7), b.U32(8);
    b.U64(5), b.U8(5), b.U16(3), b.U8(1), b.U8(0), b.U8(1);
    b.U64(6), b.U8(8);                         // kind 8: only the id and the kind
    cDescription* d = Read(b.mData);
    ASSERT_NE(d, nullptr);
    auto& m = static_cast<MaterialDescription&>(*d);
    EXPECT_EQ(m.mMaterialId, 0x1111u);
    EXPECT_EQ(m.GetResourceId(), 0x1111u);
    EXPECT_EQ(m.mShaderId, 0x2222u);
    ASSERT_EQ(m.mParams.size(), 6u);
    EXPECT_EQ(m.mParams[0].mValue, 0x3F800000u);
    EXPECT_EQ(m.mParams[1].mValue, 1u);
    EXPECT_EQ(m.mParams[2].mCount, 0);
    EXPECT_TRUE(m.mParams[2].mArray.empty());
    EXPECT_EQ(m.mParams[3].mCount, 2);
    EXPECT_EQ(m.ArrayWord(m.mParams[3], 1), 8u);
    EXPECT_EQ(m.mParams[4].mArray, (std::vector<uint8_t>{1, 0, 1}));
    // Kind 8 is outside the named kinds but is kept as read, so the writer can give back the same
    // nine bytes.
    EXPECT_EQ(m.mParams[5].mKind, 8);

    // The mirror writer gives the same bytes.
    cStreamWriter counter(nullptr);
    // A writer without a stream only counts, which gives the exact size for the buffer of the
    // second pass: 20 bytes of header and 76 of parameters, 96 in all.
    ASSERT_TRUE(WriteMaterialDescription(m, counter));
    std::vector<uint8_t> written(size_t(counter.Written()));
    Zo::IO::MemoryStream out(written.data(), uint32_t(written.size()), true, false);
    cStreamWriter writer(&out);
    ASSERT_TRUE(WriteMaterialDescription(m, writer));
    EXPECT_EQ(written, b.mData);

    // The material id has to survive clearing, since it is the id the description is entered
    // under.
    ClearMaterialDescription(m);
    EXPECT_EQ(m.mMaterialId, 0x1111u);
    EXPECT_EQ(m.mShaderId, kNoResource);
    EXPECT_TRUE(m.mParams.empty());
    d->Release();
}

TEST(MaterialDescription, NegativeAndOversizedCountsFail)
{
    // As an i16, 0xFFFF is -1 and 0x8000 is -32768. A count of 3 is valid in itself but needs 12
    // bytes where only 4 are left.
    for (uint16_t count : {uint16_t(0xFFFF), uint16_t(0x8000), uint16_t(3)}) {
        Bytes b;
        b.U64(1), b.U64(2), b.U32(1);
        b.U64(9), b.U8(4), b.U16(count), b.U32(5); // one word where count words are needed
        EXPECT_EQ(Read(b.mData), nullptr) << count;
    }
    Bytes many;
    many.U64(1), many.U64(2), many.U32(1000); // more parameters than bytes
    EXPECT_EQ(Read(many.mData), nullptr);
}

TEST(MaterialDescription, CollectionHookEntersItUnderItsIdAndTheParserFindsIt)
{
    RegisterMaterialDescriptionType();
    // Static because the captureless lambda below cannot reach a local variable, and cleared
    // because its contents would last into a repeated run in the same process.
    static std::vector<uint64_t> entered;
    entered.clear();
    MaterialRegistrarSlot() = [](cEffectsManager*, uint64_t id, MaterialDescription*) { entered.push_back(id); };
    cEffectCollection* collection = new cEffectCollection;
    collection->AddRef();
    // The test never releases this object itself once the collection has it.
    auto* m = new MaterialDescription;
    m->mMaterialId = 0x77;
    collection->AddResourceDescription(1, m);
    // Runs the create hook of each description; the null manager is only passed on to the
    // registrar, which ignores it here.
    collection->RegisterResourceDescriptions(nullptr);
    EXPECT_EQ(entered, std::vector<uint64_t>{0x77});
    MaterialRegistrarSlot() = nullptr;

    Zo::IO::MemoryStream stream;
    // The stream starts without a buffer, so it has to be allowed to grow before the collection is
    // written.
    stream.SetOption(Zo::IO::MemoryStream::kOptionResizable, 1.0f);
    ASSERT_TRUE(collection->Write(stream));
    // Writing leaves the position at the end, so the read has to start from a rewound stream.
    stream.SetPosition(0);
    cEffectCollection* back = new cEffectCollection;
    back->AddRef();
    ASSERT_TRUE(back->Read(stream));
    ASSERT_EQ(back->ResourceDescriptionCount(1), 1u);
    EXPECT_EQ(back->GetResourceDescription(0, 1)->GetResourceId(), 0x77u);
    back->Release();
    collection->Release();
}
