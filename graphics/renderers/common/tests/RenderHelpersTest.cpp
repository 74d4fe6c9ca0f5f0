/*
 * Tests the record pool, texture pointer counts and the render helpers, mostly at their edges:
 * foreign or repeated frees, ranges just past a buffer, products that would wrap, and half floats
 * at the borders of their ranges. Tests of material passes and vertex locks run on the graphics
 * world fixture, while the others set up what they need themselves. Expected numbers are small
 * enough to be worked out by hand.
 */
#include "graphics/renderers/common/FixedRecordPool.h"
#include "graphics/renderers/common/RenderHelpers.h"

#include "graphics/world/tests/GraphicsWorldFixture.h"

#include "Core/AxlKernel/io/MemoryStream.h"
#include "graphics/core/materials/Material.h"
#include "graphics/core/maths/Matrix.h"
#include "graphics/core/maths/Transform.h"
#include "graphics/core/system/ShaderData.h"
#include "graphics/core/textures/Texture.h"
#include "graphics/world/EngineShaderData.h"
#include "platform/src/graphics/core/device/target/dx9/VertexBuffer.h"
#include "platform/src/graphics/core/device/target/dx9/VertexDeclaration.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>

using namespace GameRender;

namespace {

// The pool tests expect mPoolIndex to follow the record's place in At(), so it changes when
// another record is freed.
struct cItem
{
    uint32_t mPoolIndex = 0;
    int mValue = 0;
};

using tPool = tFixedRecordPool<cItem, 8>;

// Every record reachable: the pool hands out all eight again, each once.
void ExpectAllReachable(tPool& pool)
{
    // A set counts a record handed out twice only once, so the size of eight proves eight
    // different records.
    std::set<cItem*> seen;
    while (cItem* item = pool.Take())
        seen.insert(item);
    EXPECT_EQ(seen.size(), 8u);
    pool.FreeAll();
    EXPECT_EQ(pool.Used(), 0u);
}

} // namespace

TEST(FixedRecordPoolTest, FreeIgnoresForeignAndFreeRecords)
{
    tPool pool, other;
    cItem* a = pool.Take();
    cItem* b = pool.Take();
    cItem* foreign = other.Take();
    // This is the first record of the other pool, so its position would be a valid one here too;
    // the pool has to tell the records apart by more than their index.
    pool.Free(foreign);
    pool.Free(nullptr);
    EXPECT_EQ(pool.Used(), 2u);
    pool.Free(a);
    EXPECT_EQ(pool.Used(), 1u);
    // With a gone, b has moved to position 0 and its index has followed.
    EXPECT_EQ(pool.At(0), b);
    EXPECT_EQ(b->mPoolIndex, 0u);
    pool.Free(a); // already free
    EXPECT_EQ(pool.Used(), 1u);
    EXPECT_EQ(pool.At(0), b);
    // The stray record's index is 0 by default, the same as that of b, which must survive the
    // call.
    cItem stray;
    pool.Free(&stray);
    EXPECT_EQ(pool.Used(), 1u);
}

TEST(FixedRecordPoolTest, RecordsFreedInAnyOrderAreAllReachableAgain)
{
    tPool pool;
    // In order of taking, in reverse and mixed. One pool goes through all three, so each round
    // starts from the state the previous one left.
    const int orders[][8] = {{0, 1, 2, 3, 4, 5, 6, 7}, {7, 6, 5, 4, 3, 2, 1, 0}, {3, 0, 7, 1, 6, 2, 5, 4}};
    for (const auto& order : orders)
    {
        cItem* taken[8];
        for (cItem*& item : taken)
            item = pool.Take();
        // All eight records are out, so a ninth request gives null.
        EXPECT_EQ(pool.Take(), nullptr);
        for (int i : order)
            pool.Free(taken[i]);
        EXPECT_EQ(pool.Used(), 0u);
        ExpectAllReachable(pool);
    }
}

namespace {

struct cTestTexture final : cTexture
{
};

} // namespace

TEST(TexturePtrTest, AssigningTheSameTextureKeepsItsCountAndACountOfOneStays)
{
    auto* texture = new cTestTexture;
    // The count starts at 1 for an owner outside the holders, so each holder adds to that: 2 with
    // holder, 3 with copy, and back to 1 when both let go.
    texture->mUseCount = 1; // the texture manager's own
    cTexture* holder = nullptr;
    TexturePtrAssign(holder, texture);
    EXPECT_EQ(texture->GetUseCount(), 2);
    // Assigning what is already held must neither add a count nor drop one.
    TexturePtrAssign(holder, texture);
    EXPECT_EQ(texture->GetUseCount(), 2);
    cTexture* copy = nullptr;
    TexturePtrCopy(copy, holder);
    EXPECT_EQ(texture->GetUseCount(), 3);
    TexturePtrAssign(copy, nullptr);
    TexturePtrAssign(holder, nullptr);
    EXPECT_EQ(texture->GetUseCount(), 1);
    // A holder whose texture has a count of 1 lets go without taking the manager's count.
    holder = texture;
    // The plain pointer write above took no count, so the holder lets go at a count of 1, and the
    // count must not fall to 0.
    TexturePtrAssign(holder, nullptr);
    EXPECT_EQ(texture->GetUseCount(), 1);
    EXPECT_EQ(holder, nullptr);
    // The count of 1 is still standing, so the test deletes the texture itself.
    delete static_cast<cTestTexture*>(texture);
}

class SelectMaterialPassTest : public GraphicsWorldFixture
{
};

TEST_F(SelectMaterialPassTest, PassOfTheCurrentRenderPassOrTheFirst)
{
    Materials::cMaterial material;
    // Made-up addresses are enough, since SelectMaterialPass returns the state pointers without
    // reading through them.
    auto* base = reinterpret_cast<tz::graphics::RenderStateBlock*>(0x100);
    auto* second = reinterpret_cast<tz::graphics::RenderStateBlock*>(0x200);
    material.mStates[0] = base;
    material.mStates[2] = second;
    material.mPasses[0] = {2, 1}; // render pass 0: one pass, state 2
    // Pass 0 starts at state 2 and has one state, so index 0 finds it and index 1 is past its end.
    EXPECT_EQ(SelectMaterialPass(&material, 0), second);
    EXPECT_EQ(SelectMaterialPass(&material, 1), nullptr);
    ShaderPassRecord record{};
    record.pass = 3; // no passes for render pass 3
    SetShaderData(513, &record);
    // Render pass 3 has a count of 0, so index 0 falls back to the first state, while index 1 has
    // no fallback.
    EXPECT_EQ(SelectMaterialPass(&material, 0), base);
    EXPECT_EQ(SelectMaterialPass(&material, 1), nullptr);
    // Takes the test's record out of id 513 again, so that nothing looks it up once the local
    // variable is gone.
    SetShaderData(513, nullptr);
    EXPECT_EQ(SelectMaterialPass(nullptr, 0), nullptr);
}

TEST_F(SelectMaterialPassTest, LockVertexRangeRefusesARangePastTheBuffer)
{
    using namespace tz::graphics;
    uint32_t declarationStorage[16] = {};
    const VertexElementDescription d[] = {{0, 2, 0, 0}, {1, 1, 0, 0}}; // stride 20
    VertexDeclaration* declaration = VertexDeclaration::Init(declarationStorage, 2, d);
    ASSERT_NE(declaration, nullptr);
    alignas(8) uint8_t storage[64] = {};
    auto* buffer = VertexBuffer::Init(storage, declaration, 10, 1);
    ASSERT_NE(buffer, nullptr);
    cVertexLockRecord record;
    // The buffer has 10 vertices. 8 + 3 ends at 11; a start of 11 is already outside; 0xFFFFFFFF +
    // 2 would wrap to 1 in 32 bits and look valid.
    EXPECT_EQ(LockVertexRange(buffer, kBufferWrite, record, 8, 3), nullptr);
    EXPECT_EQ(LockVertexRange(buffer, kBufferWrite, record, 11, 0), nullptr);
    EXPECT_EQ(LockVertexRange(buffer, kBufferWrite, record, 0xFFFFFFFFu, 2), nullptr);
    // None of the three refused calls has touched the record.
    EXPECT_EQ(record.mData, nullptr);
    // Vertices 8 and 9 are the last two, so a range that ends exactly at the buffer's end is
    // accepted.
    ASSERT_EQ(LockVertexRange(buffer, kBufferWrite, record, 8, 2), buffer);
    EXPECT_NE(record.mData, nullptr);
    UnlockVertexRecord(record);
    EXPECT_EQ(record.mBuffer, nullptr);
    ASSERT_EQ(LockVertexRange(buffer, kBufferWrite, record, 0, 0), buffer); // the whole buffer
    UnlockVertexRecord(record);
    // The buffer was made from the declaration, so it is released first.
    buffer->Release();
    declaration->ReleaseAndForget();
}

TEST(FloatToHalfTest, EdgeCasesAndNumpyFloat16)
{
    // Expected values: numpy.float16 (numpy 1.24) of the same float32 values (bits), except
    // where noted.
    struct
    {
        // Inputs are given as bits to pin down the exact float, including NaN and -0. For 0.1 the
        // exponent is 123, giving (123 - 112) << 10 = 0x2C00, and the rounded mantissa adds 0x266:
        // 0x2E66.
        uint32_t mFloatBits;
        uint16_t mHalf;
    } const kCases[] = {
        {0x3F800000u, 0x3C00}, // 1.0
        {0x3E800000u, 0x3400}, // 0.25
        {0x3F400000u, 0x3A00}, // 0.75
        {0x477FF000u, 0x7C00}, // 65520.0 rounds up to infinity
        {0x3FFFFF58u, 0x4000}, // 1.99999
        {0xC0200000u, 0xC100}, // -2.5
        {0x477FE000u, 0x7BFF}, // 65504.0, the largest half
        {0x38800000u, 0x0400}, // 2^-14, the smallest normal half
        {0x3DCCCCCDu, 0x2E66}, // 0.1
        {0x3EAAAAABu, 0x3555}, // 1/3
        {0xD01502F9u, 0xFC00}, // -1e10
        {0x7F800000u, 0x7C00}, // infinity
        {0x7FC00000u, 0x7E00}, // NaN
        {0x37FBA882u, 0x01F7}, // 3e-5, a subnormal half
        // Differences from numpy: -0 gives 0 (numpy 0x8000); below exponent 103, 0 (numpy
        // rounds 4e-8 to 0x0001); subnormals truncate (numpy rounds 3.00333e-5 to 0x01F8 and
        // 6.1035153e-5 to 0x0400).
        {0x80000000u, 0x0000},
        {0x332BCC77u, 0x0000},
        {0x37FBF000u, 0x01F7},
        {0x387FFFFFu, 0x03FF},
    };
    for (const auto& c : kCases)
    {
        float f;
        // Copying the bytes keeps the bit pattern; a cast would convert the integer's value
        // instead.
        std::memcpy(&f, &c.mFloatBits, sizeof f);
        EXPECT_EQ(FloatToHalf(f), c.mHalf) << std::hex << c.mFloatBits;
    }
}

TEST(TransformHelpersTest, PointsBoxesAndMatrices)
{
    Transform t;
    t.mFlags = 0;
    t.mScale = 2;
    t.mPosition[0] = 1;
    float p[3] = {1, 1, 1};
    TransformPoint(t, p);
    // x is 1 · 2 + 1 = 3, while y and z are only scaled. With no flag set, the rotation matrix
    // plays no part.
    EXPECT_FLOAT_EQ(p[0], 3);
    EXPECT_FLOAT_EQ(p[1], 2);
    EXPECT_FLOAT_EQ(p[2], 2);

    // A quarter turn about z (rows (0, 1, 0), (-1, 0, 0), (0, 0, 1)): x goes to y.
    t.mFlags = Transform::kFlagRotation;
    // Scale 2 and x offset 1 still apply: (1, 0, 0) turns to (0, 1, 0), scales to (0, 2, 0) and
    // moves to (1, 2, 0).
    Matrix3RotationZ(t.mRotation.m, float(M_PI / 2));
    float q[3] = {1, 0, 0};
    TransformPoint(t, q);
    EXPECT_NEAR(q[0], 1, 1e-6f);
    EXPECT_NEAR(q[1], 2, 1e-6f);

    float box[6] = {1, 0, 0, 0, 0, 0}; // empty: minimum x above maximum x
    const float a[3] = {1, 2, 3}, b[3] = {-1, 5, 3};
    BoxExtend(box, a);
    EXPECT_EQ(std::vector<float>(box, box + 6), (std::vector<float>{1, 2, 3, 1, 2, 3}));
    // x = -1 lowers the minimum, y = 5 raises the maximum, and z = 3 lies on both bounds and
    // changes nothing.
    BoxExtend(box, b);
    EXPECT_EQ(std::vector<float>(box, box + 6), (std::vector<float>{-1, 2, 3, 1, 5, 3}));
    float corners[8][3];
    BoxCorners(box, corners);
    EXPECT_EQ(corners[0][0], -1);
    EXPECT_EQ(corners[1][0], 1);
    EXPECT_EQ(corners[2][1], 5);
    EXPECT_EQ(corners[7][2], 3);

    Matrix4 m;
    const float position[3] = {4, 5, 6};
    // Angle 0 leaves only the translation, so (1, 2, 3) moves to (5, 7, 9).
    Matrix4RotationZ(m, position, 0);
    float out[3];
    TransformPoint(out, a, m);
    EXPECT_FLOAT_EQ(out[0], 5);
    EXPECT_FLOAT_EQ(out[2], 9);
    Matrix4 transposed;
    Matrix4Transpose(transposed, m);
    // The x translation goes from row 3, column 0 (index 12) to row 0, column 3 (index 3).
    EXPECT_FLOAT_EQ(transposed.m[3], 4);
    float c[3] = {2, 3, 4};
    MultiplyComponents(c, a);
    EXPECT_FLOAT_EQ(c[2], 12);
}

TEST(StreamHelpersTest, CountsAreCheckedAgainstTheBytesLeftWithoutWrapping)
{
    Zo::IO::MemoryStream stream;
    // The stream is made without a buffer, so it must be allowed to grow for the write.
    stream.SetOption(Zo::IO::MemoryStream::kOptionResizable, 1.0f);
    const uint8_t bytes[16] = {};
    stream.Write(bytes, sizeof bytes);
    // From position 4, 12 of the 16 bytes are left: three elements of 4 bytes just fit, four do
    // not.
    stream.SetPosition(4);
    EXPECT_TRUE(StreamHasBytes(&stream, 3, 4));
    EXPECT_FALSE(StreamHasBytes(&stream, 4, 4));
    EXPECT_FALSE(StreamHasBytes(&stream, 0x40000001u, 4)); // 32-bit product would be 4
    // A null stream is refused even when nothing is asked of it.
    EXPECT_FALSE(StreamHasBytes(nullptr, 0, 0));
    EXPECT_NE(MemoryStreamData(&stream), nullptr);

    EXPECT_EQ(CreateRefCountedBlock(0), nullptr);
    EXPECT_EQ(CreateRefCountedBlock(-5), nullptr);
    cRefCountedBlock* block = CreateRefCountedBlock(3);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->Size(), 3u);
    // The count goes from 0 to 1 here, so the single Release below frees the block, which must not
    // be used after that.
    block->AddRef();
    block->Data()[2] = 9;
    EXPECT_EQ(block->Release(), 0);
}
