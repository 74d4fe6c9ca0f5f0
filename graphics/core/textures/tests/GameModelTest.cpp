/*
 * Reads and writes game model records as byte arrays and checks the models they give, then covers
 * the mapping of texture keys to placeholders and the bounds of a texture set. ModelRecord builds
 * the bytes from a ModelShape whose defaults describe a good version 9 record, so a test changes a
 * field or two to get its variant. The fixture reads the bytes into one model and writes that
 * model back for comparison. It creates a graphics device first, as models hold index and vertex
 * buffers.
 */
#include "graphics/core/textures/GameModel.h"

#include "Core/AxlKernel/io/MemoryStream.h"
#include "compat/d3d9/D3D9Control.h"
#include "graphics/core/textures/MaterialInfo.h"
#include "platform/src/graphics/core/device/target/dx9/DeviceLifetime.h"
#include "platform/src/graphics/core/device/target/dx9/Geometry.h"
#include "platform/src/graphics/core/device/target/dx9/IndexBuffer.h"
#include "platform/src/graphics/core/device/target/dx9/VertexBuffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

void LE(Bytes& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(value >> (8 * i)));
}
void BE(Bytes& out, uint32_t value)
{
    for (int i = 3; i >= 0; --i)
        out.push_back(uint8_t(value >> (8 * i)));
}
void Float(Bytes& out, float value)
{
    // Copies the bit pattern, not the numeric value: 1.0f is 0x3F800000 and is stored as 00 00 80
    // 3F.
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    LE(out, bits);
}

// A model record by its layout: one triangle (three 16-bit indices, three positions of three
// floats), one geometry, no materials; info blocks as listed (true: present, with no
// entries); one pair; one attachment without a resource and with one 160-byte record.
struct ModelShape
{
    uint32_t version = 9;
    uint32_t indexBits = 16;
    // Index into the declarations. ModelRecord writes one declaration, so 1 is already out of
    // range.
    uint32_t declarationIndex = 0;
    std::vector<bool> infos = {false};
};

Bytes ModelRecord(const ModelShape& shape)
{
    Bytes out;
    LE(out, shape.version);
    BE(out, 0); // no dependencies
    LE(out, 1); // geometries
    // Two bounds corners, (-1, -2, -3) and (1, 2, 3), then one more float.
    for (float f : {-1.0f, -2.0f, -3.0f, 1.0f, 2.0f, 3.0f, 1.0f})
        Float(out, f);
    LE(out, 1); // index buffers
    LE(out, 4); // attribute word (triangle list)
    LE(out, 3);
    LE(out, shape.indexBits);
    LE(out, shape.indexBits * 3 / 8);
    // With 16 bits the six bytes are 0 0 1 0 2 0, the indices 0, 1, 2. With 32 bits the same
    // pattern runs on to twelve bytes and reads as 0x00010000, 0x00030002 and 0x00050004; the
    // tests compare these bytes and do not draw with them.
    for (uint8_t i = 0; i < shape.indexBits * 3 / 8; ++i)
        out.push_back(i % 2 ? 0 : uint8_t(i / 2));
    LE(out, 1); // declarations
    LE(out, 1); // elements: stream 0, offset 0, type FLOAT3, method 0, usage POSITION 0, kind 0
    out.insert(out.end(), {0, 0, 0, 0, 2, 0, 0, 0});
    LE(out, 0);
    LE(out, 1); // vertex buffers
    LE(out, shape.declarationIndex);
    LE(out, 3);
    LE(out, 36);
    for (int v = 0; v < 9; ++v)
        Float(out, float(v));
    LE(out, 0); // geometry 0: index buffer 0, vertex buffer 0
    LE(out, 0);
    LE(out, 0xFFFFFFFF); // material id: none
    BE(out, 0);          // no material references
    LE(out, uint32_t(shape.infos.size()));
    for (bool present : shape.infos) {
        // Version 9 puts a big-endian flag before each block. Version 8 has no way to mark a block
        // absent, so its shapes should list present blocks.
        if (shape.version >= 9)
            BE(out, present ? 1 : 0);
        if (present)
            LE(out, 0);
    }
    LE(out, 1); // pairs
    LE(out, 7);
    LE(out, 8);
    LE(out, 1); // attachments
    // The fills 0xA1, 0xB2 and, further down, 0xC3 differ, so blocks that were swapped or shifted
    // would show in the byte comparison.
    out.insert(out.end(), 56, 0xA1);
    out.insert(out.end(), 56, 0xB2);
    LE(out, 0x1234);
    for (int i = 0; i < 3; ++i)
        LE(out, 0xFFFFFFFF);
    LE(out, 1);
    LE(out, 1);
    out.insert(out.end(), 160, 0xC3);
    LE(out, 0); // no arena
    LE(out, 0xFFFFFFFF);
    LE(out, 0);
    return out;
}

class GameModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        compat::d3d9::ResetConfig();
        ASSERT_EQ(tz::graphics::Initialize(), 1);
        tz::graphics::DeviceSettings settings{};
        settings.InitForResolution(4);
        ASSERT_EQ(tz::graphics::CreateDevice(settings), 1);
        mModel = new cGameModel;
        mModel->AddRef();
    }
    void TearDown() override
    {
        // The model goes before the device, because its buffers were made on that device.
        mModel->Release();
        tz::graphics::Shutdown();
    }

    bool Read(const Bytes& bytes)
    {
        Zo::IO::MemoryStream stream(const_cast<uint8_t*>(bytes.data()), uint32_t(bytes.size()), true, false);
        return ReadGameModelRecord(&stream, *mModel, {});
    }
    Bytes Write()
    {
        Zo::IO::MemoryStream stream;
        // The stream starts without a buffer and has to grow as the model is written.
        stream.SetOption(Zo::IO::MemoryStream::kOptionResizable, 1.0f);
        EXPECT_TRUE(WriteGameModel(*mModel, &stream, {}));
        const auto* data = static_cast<const uint8_t*>(stream.GetData());
        // With no buffer the result is an empty vector, which then fails the comparison with the
        // expected record.
        return data ? Bytes(data, data + stream.GetSize()) : Bytes{};
    }

    cGameModel* mModel = nullptr;
};

TEST_F(GameModelTest, Version9RoundTripsWithAnAbsentBlockAndAnAttachmentWithoutResource)
{
    const Bytes record = ModelRecord({});
    ASSERT_TRUE(Read(record));
    ASSERT_EQ(mModel->mGeometries.size(), 1u);
    EXPECT_EQ(mModel->mGeometries[0]->Indices()->count, 3u);
    EXPECT_EQ(mModel->mVertexBuffers[0]->stride, 12);
    EXPECT_EQ(mModel->mBoundsMax[2], 3.0f);
    ASSERT_EQ(mModel->mMaterialInfo.size(), 1u);
    EXPECT_EQ(mModel->mMaterialInfo[0], nullptr);
    ASSERT_EQ(mModel->mAttachments.size(), 1u);
    EXPECT_EQ(mModel->mAttachments[0].mResource, nullptr);
    ASSERT_TRUE(mModel->mAttachments[0].mRecords);
    EXPECT_EQ(mModel->mAttachments[0].mRecords->size(), 1u);
    EXPECT_EQ(mModel->mArena, nullptr);
    // Comparing whole records also covers fields that have no check of their own above, such as
    // the pair and the attachment's byte blocks.
    EXPECT_EQ(Write(), record);
}

TEST_F(GameModelTest, Version8HasNoPresentFlagsAndWritingKeepsAtMostOneBlockPerGeometry)
{
    ModelShape v8;
    v8.version = 8;
    v8.infos = {true, true};
    ASSERT_TRUE(Read(ModelRecord(v8)));
    ASSERT_EQ(mModel->mMaterialInfo.size(), 2u);
    EXPECT_NE(mModel->mMaterialInfo[0], nullptr);
    EXPECT_NE(mModel->mMaterialInfo[1], nullptr);
    ModelShape written;
    written.infos = {true};
    // The source had version 8 and two blocks for its one geometry. The expected output has
    // version 9, a present flag and a single block.
    EXPECT_EQ(Write(), ModelRecord(written));
}

TEST_F(GameModelTest, ThirtyTwoBitIndicesReadWithFormat102)
{
    ModelShape wide;
    wide.indexBits = 32;
    ASSERT_TRUE(Read(ModelRecord(wide)));
    ASSERT_EQ(mModel->mIndexBuffers.size(), 1u);
    // 102 is D3DFMT_INDEX32, the Direct3D 9 format for 32-bit indices.
    EXPECT_EQ(mModel->mIndexBuffers[0]->format, 102u);
    EXPECT_EQ(mModel->mIndexBuffers[0]->count, 3u);
    EXPECT_EQ(Write(), ModelRecord(wide));
}

TEST_F(GameModelTest, BrokenRecordsAreRefused)
{
    ModelShape eightBits;
    eightBits.indexBits = 8;
    ModelShape badDeclaration;
    badDeclaration.declarationIndex = 1;
    ModelShape version10;
    version10.version = 10;
    Bytes cut = ModelRecord({});
    // Losing one byte leaves three of the last word's four, so even a record cut at its very end
    // must be refused.
    cut.resize(cut.size() - 1);
    for (const Bytes& bytes : {ModelRecord(eightBits), ModelRecord(badDeclaration), ModelRecord(version10), cut})
        EXPECT_FALSE(Read(bytes));
}

TEST(PlaceholderKeysTest, ModelTexturesMapToPlaceholdersByGroupLetter)
{
    const uint32_t normal = 0x6C67E27D; // FNV-1 of "placeholdernormalmap"
    const uint32_t spec = 0x9B5CAAC5;   // FNV-1 of "placeholderspecglossmap"
    struct Case
    {
        uint32_t group;
        uint32_t instance; // 0: key unchanged
    };
    // The second byte is the letter: 0x61 is 'a' and 0x63 is 'c'. With 'a' the ending 01 gives the
    // normal map; with 'c', 01 gives the spec map and 02 the normal map. The other rows change one
    // byte each to an ending, letter or prefix that does not match, and those keys must come back
    // unchanged.
    const Case cases[] = {
        {0x40612901, normal}, {0x40632901, spec}, {0x40632902, normal}, {0x40632903, 0},
        {0x40612900, 0},      {0x80612901, 0},    {0x40612801, 0},      {0x40672901, 0},
    };
    for (const Case& c : cases) {
        const Zo::ResourceKey key{0x55, 0, c.group};
        const Zo::ResourceKey mapped = MapPlaceholderTextureKey(key);
        if (c.instance)
            EXPECT_EQ(mapped, (Zo::ResourceKey{c.instance, 0, 0x40002700})) << std::hex << c.group;
        else
            EXPECT_EQ(mapped, key) << std::hex << c.group;
    }
}

// The stream form of a material information: a texture set of count 0 binds nothing; a
// count of 9 is refused.
TEST(MaterialInfoStream, TextureSetCountsAreBoundedByTheEightSlots)
{
    for (uint32_t count : {0u, 9u}) {
        Bytes bytes;
        LE(bytes, 1);   // one entry
        LE(bytes, 525); // the texture set
        LE(bytes, count);
        // All nine slots are really written, 24 bytes each, so the refusal comes from the limit of
        // eight and not from missing data.
        for (uint32_t i = 0; i < count; ++i) {
            bytes.insert(bytes.end(), 16, 0);
            LE(bytes, 1);
            LE(bytes, 2);
        }
        Zo::IO::MemoryStream stream(bytes.data(), uint32_t(bytes.size()), true, false);
        cMaterialInfo* info = ReadMaterialInfo(&stream, {});
        if (count > 8) {
            EXPECT_EQ(info, nullptr);
            continue;
        }
        ASSERT_NE(info, nullptr);
        ASSERT_EQ(info->GetEntries().size(), 1u);
        // The cast relies on the single entry being the texture set written above as 525.
        const auto* set = static_cast<const cMITextureSetData*>(info->GetEntries()[0]);
        EXPECT_EQ(set->mSet.mCount, 0u);
        // With a count of 0 no slot data was read, so all the slots must still be cleared.
        for (const cMITextureSet::cSlot& slot : set->mSet.mSlots) {
            EXPECT_EQ(slot.mTexture, nullptr);
            EXPECT_EQ(slot.mOptions, 0);
        }
        info->Release();
    }
}

} // namespace
