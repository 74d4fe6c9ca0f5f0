#include "GraphicsFixture.h"

#include "platform/src/core/Arena.h"
#include "platform/src/core/ArenaContext.h"
#include "platform/src/core/ArenaIdTable.h"
#include "platform/src/core/Core.h"
#include "platform/src/core/TypeRegistry.h"
#include "platform/src/graphics/core/device/target/dx9/IndexBuffer.h"
#include "platform/src/graphics/core/device/target/dx9/VertexBuffer.h"
#include "platform/src/graphics/core/device/target/dx9/VertexDeclaration.h"

#include <cstring>
#include <vector>

using namespace tz::graphics;
using compat::d3d9::CallsNamed;

namespace {

class VertexBufferTest : public GraphicsFixture
{
protected:
    void SetUp() override
    {
        GraphicsFixture::SetUp();
        // A FLOAT3 position takes 12 bytes and a FLOAT2 texture coordinate 8, which makes the
        // stride 20.
        const VertexElementDescription d[] = {{0, 2, 0, 0}, {1, 1, 0, 0}}; // stride 20
        mDeclaration = VertexDeclaration::Init(mDeclarationStorage, 2, d);
        ASSERT_NE(mDeclaration, nullptr);
    }
    void TearDown() override
    {
        // Has to precede the base TearDown, while the driver that made the Direct3D declaration is
        // still up.
        mDeclaration->ReleaseAndForget();
        GraphicsFixture::TearDown();
    }
    // In a recorded Lock call, args[1] is the byte offset, args[2] the size and args[3] the flags.
    // At least one such call must have been made, since back() on an empty list is undefined.
    static uint64_t LastLockFlags(const char* name) { return CallsNamed(name).back().args[3]; }

    // The declaration is built in place here, so mDeclaration points into this array.
    uint32_t mDeclarationStorage[16] = {};
    VertexDeclaration* mDeclaration = nullptr;
};

TEST_F(VertexBufferTest, CreationFlagsChooseUsageAndSharing)
{
    VertexBuffer a{}, b{}, dynamic{}, readable{}, invalid{};
    ASSERT_EQ(VertexBuffer::Init(&a, mDeclaration, 10, 0), &a);
    ASSERT_EQ(VertexBuffer::Init(&b, mDeclaration, 5, 4), &b);
    EXPECT_EQ(a.stride, 20u);
    EXPECT_EQ(a.flags, uint32_t(D3DUSAGE_WRITEONLY));
    EXPECT_EQ(b.flags, D3DUSAGE_WRITEONLY | kBufferShareWithOffsets);
    EXPECT_EQ(a.D3DBuffer(), b.D3DBuffer()) << "shared: the device has stream offsets";
    // The first record took vertices 0 to 9, so the second starts at 10.
    EXPECT_EQ(b.first, 10u);
    EXPECT_EQ(a.Declaration(), mDeclaration);
    ASSERT_EQ(VertexBuffer::Init(&dynamic, mDeclaration, 10, 1), &dynamic);
    EXPECT_EQ(dynamic.flags, uint32_t(D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY));
    ASSERT_EQ(VertexBuffer::Init(&readable, mDeclaration, 10, 2 | 8), &readable);
    EXPECT_NE(readable.D3DBuffer(), a.D3DBuffer()) << "never shared";
    // Flags 1 and 2 are each accepted alone, but together they are refused.
    EXPECT_EQ(VertexBuffer::Init(&invalid, mDeclaration, 10, 3), nullptr);
    for (VertexBuffer* v : {&a, &b, &dynamic, &readable})
        v->Release();
}

TEST_F(VertexBufferTest, LockFlagsFollowTheModeAndUsage)
{
    VertexBuffer writeOnly{}, readable{};
    ASSERT_NE(VertexBuffer::Init(&writeOnly, mDeclaration, 4, 0), nullptr);
    ASSERT_NE(VertexBuffer::Init(&readable, mDeclaration, 4, 2), nullptr);
    // Four vertices of 20 bytes make 80, so these locks cover the whole buffer.
    ASSERT_NE(writeOnly.Lock(kBufferRead, 0, 80), nullptr);
    EXPECT_EQ(LastLockFlags("VB.Lock"), 0u) << "no read-only flag on a write-only buffer";
    EXPECT_EQ(writeOnly.lockState, kBufferRead);
    EXPECT_EQ(writeOnly.Unlock(), &writeOnly);
    EXPECT_EQ(writeOnly.lockState, 0u);
    ASSERT_NE(readable.Lock(kBufferRead, 0, 80), nullptr);
    EXPECT_EQ(LastLockFlags("VB.Lock"), uint64_t(D3DLOCK_READONLY));
    readable.Unlock();
    ASSERT_NE(readable.Lock(kBufferWrite | kBufferDiscard, 0, 80), nullptr);
    // The request flags are translated: discard and no-overwrite reach Direct3D as its own flags,
    // and plain write access adds none.
    EXPECT_EQ(LastLockFlags("VB.Lock"), uint64_t(D3DLOCK_DISCARD));
    readable.Unlock();
    ASSERT_NE(readable.Lock(kBufferWrite | kBufferNoOverwrite, 0, 80), nullptr);
    EXPECT_EQ(LastLockFlags("VB.Lock"), uint64_t(D3DLOCK_NOOVERWRITE));
    writeOnly.Release(); // not locked
    readable.Release();  // still locked: unlocked first
    // Three explicit unlocks plus the one Release makes for the buffer still locked. Releasing the
    // unlocked buffer adds none.
    EXPECT_EQ(CallsNamed("VB.Unlock").size(), 4u);
}

// Two ranges of one shared buffer: each lock reaches its own range (the second begins at
// vertex 10, byte 200, with a stride of 20), size 0 to its end, nothing past it.
TEST_F(VertexBufferTest, LocksCountFromTheRecordsOwnRange)
{
    VertexBuffer a{}, b{};
    ASSERT_EQ(VertexBuffer::Init(&a, mDeclaration, 10, 0), &a);
    ASSERT_EQ(VertexBuffer::Init(&b, mDeclaration, 5, 0), &b);
    ASSERT_EQ(a.D3DBuffer(), b.D3DBuffer());
    ASSERT_EQ(b.first, 10u);
    auto* second = static_cast<uint8_t*>(b.Lock(kBufferWrite, 20, 40));
    ASSERT_NE(second, nullptr);
    // The range starts at 10 * 20 = 200 bytes, and the requested 20 is added to it.
    EXPECT_EQ(CallsNamed("VB.Lock").back().args[1], 220u) << "byte offset inside the shared buffer";
    EXPECT_EQ(CallsNamed("VB.Lock").back().args[2], 40u);
    std::memset(second, 0x5A, 40);
    b.Unlock();
    auto* first = static_cast<uint8_t*>(a.Lock(kBufferRead, 0, 0));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(CallsNamed("VB.Lock").back().args[2], 200u) << "size 0: the whole range";
    // Byte 199 is the last one before the second range begins, so it would show a write that
    // started too early.
    EXPECT_EQ(first[199], 0u) << "the second range's bytes did not land in the first";
    a.Unlock();
    // The range holds 5 * 20 = 100 bytes, and 80 + 40 = 120 runs over. In the next call the offset
    // 101 is already outside, so size 0 cannot save it.
    EXPECT_EQ(b.Lock(kBufferWrite, 80, 40), nullptr) << "past the end of the range";
    EXPECT_EQ(b.Lock(kBufferWrite, 101, 0), nullptr);
    a.Release();
    b.Release();
}

TEST_F(VertexBufferTest, ReleasingUnbindsEveryStreamHoldingTheBuffer)
{
    VertexBuffer v{};
    ASSERT_NE(VertexBuffer::Init(&v, mDeclaration, 4, 0), nullptr);
    ASSERT_EQ(SetStreamSource(0, v.D3DBuffer(), 0, 20), D3D_OK);
    // Binding two streams that are not adjacent shows that Release looks through the streams and
    // does not stop at the first match.
    ASSERT_EQ(SetStreamSource(2, v.D3DBuffer(), 80, 20), D3D_OK);
    v.Release();
    EXPECT_EQ(Mirror().streams[0].buffer, nullptr);
    EXPECT_EQ(Mirror().streams[2].buffer, nullptr);
    // The driver's shadow has to be cleared along with the mirror, or it would still name a buffer
    // that was given up.
    EXPECT_EQ(Driver().shadow.streams[2].buffer, nullptr);
    EXPECT_EQ(v.buffer, 0u);
}

TEST_F(VertexBufferTest, IndexLocksDiscardOnlyOnDynamicBuffers)
{
    const uint32_t format16 = D3DFMT_INDEX16, format32 = D3DFMT_INDEX32;
    IndexBuffer plain{}, dynamic{}, wide{};
    ASSERT_NE(IndexBuffer::Init(&plain, &format16, 30, D3DUSAGE_WRITEONLY, D3DPT_TRIANGLELIST), nullptr);
    // The 4 is the value of D3DPT_TRIANGLELIST, which is spelled out in the call above.
    ASSERT_NE(IndexBuffer::Init(&dynamic, &format16, 30, D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC, 4), nullptr);
    ASSERT_NE(IndexBuffer::Init(&wide, &format32, 30, 0, 4), nullptr);
    EXPECT_EQ(plain.GetIndexBits(), 16u);
    EXPECT_EQ(wide.GetIndexBits(), 32u);
    IndexBufferLock lock{};
    ASSERT_EQ(plain.Lock(kBufferWrite | kBufferDiscard, &lock), &plain);
    // Direct3D's discard drops the contents of the whole buffer, which would destroy the other
    // ranges sharing it. The request still succeeds, just without the flag.
    EXPECT_EQ(LastLockFlags("IB.Lock"), 0u) << "no discard on a pooled range";
    EXPECT_EQ(lock.format, format16);
    ASSERT_NE(lock.data, nullptr);
    plain.Unlock(&lock);
    // Unlock clears the pointer, so the same lock structure can be used for the next buffer.
    EXPECT_EQ(lock.data, nullptr);
    ASSERT_EQ(dynamic.Lock(kBufferWrite | kBufferDiscard, &lock), &dynamic);
    EXPECT_EQ(LastLockFlags("IB.Lock"), uint64_t(D3DLOCK_DISCARD));
    dynamic.Unlock(&lock);
    ASSERT_EQ(wide.Lock(kBufferRead, &lock), &wide);
    EXPECT_EQ(LastLockFlags("IB.Lock"), uint64_t(D3DLOCK_READONLY));
    // Thirty 32-bit indices are 120 bytes.
    EXPECT_EQ(CallsNamed("IB.Lock").back().args[2], 120u);
    wide.Unlock(&lock);
    ASSERT_EQ(SetIndices(plain.D3DBuffer()), D3D_OK);
    plain.Release();
    EXPECT_EQ(Mirror().indices, nullptr);
    dynamic.Release();
    wide.Release();
}

// The driver over a started core, for the load fix-ups.
class BufferLoadTest : public VertexBufferTest
{
protected:
    void SetUp() override
    {
        mTable.Init(mSlots, 64);
        // The core comes up before the driver because RegisterBufferTypes, called below, needs the
        // registry.
        ASSERT_TRUE(tz::core::Initialize(mRegistry, sizeof mRegistry, &mTable));
        VertexBufferTest::SetUp();
        RegisterBufferTypes();
        // Swapping in a new vector gives 4096 zeroed bytes for the arena to live in.
        std::vector<uint32_t>(1024).swap(mArenaStorage);
        void* manifest = reinterpret_cast<uint8_t*>(mArenaStorage.data()) + tz::core::kArenaHeaderSize;
        // The manifest lies in the arena's own block just behind the header, and has to be
        // complete before Create is given it.
        ASSERT_TRUE(tz::core::Arena::BuildManifest(manifest, 0, nullptr, 0, nullptr));
        tz::core::MemoryBlocks b;
        b.blocks[0] = mArenaStorage.data();
        mArena = tz::core::Arena::Create(b, 4, false, 9, manifest, {}, &mTable);
        ASSERT_NE(mArena, nullptr);
        for (uint32_t i = 0; i < 20; ++i)
            mData[i] = 1000 + i;
        tz::core::MemoryBlocks object;
        object.blocks[0] = mData;
        tz::core::MemoryRequirement r;
        r.kinds[0] = {sizeof mData, 4};
        // The returned reference, not a pointer, is what a loaded buffer carries in initialData;
        // the fix-up resolves it through mContext.arena.
        mDataReference = mArena->AddObject(object, r, 0);
        mContext.arena = mArena;
    }
    void TearDown() override
    {
        // Undone in reverse: the arena goes first, while the driver and the core are still
        // running.
        tz::core::Arena::Destroy(mArena);
        VertexBufferTest::TearDown();
        tz::core::Shutdown();
    }

    // Backs the type registry, so it must stay in place until Shutdown.
    alignas(16) unsigned char mRegistry[4096] = {};
    tz::core::ArenaIdTable::Slot mSlots[64];
    tz::core::ArenaIdTable mTable;
    std::vector<uint32_t> mArenaStorage;
    tz::core::Arena* mArena = nullptr;
    uint32_t mData[20];
    uint32_t mDataReference = 0;
    tz::core::ArenaContext mContext;
};

TEST_F(BufferLoadTest, LoadedBuffersAreFilledOrFail)
{
    IndexBuffer ib{};
    // Forty 16-bit indices are 80 bytes, exactly the size of mData.
    ib.count = 40;
    ib.flags = D3DUSAGE_WRITEONLY;
    ib.format = D3DFMT_INDEX16;
    ib.initialData = mDataReference;
    // The context carries the size of the object being fixed up, so it is set again when the type
    // changes.
    mContext.currentSize = sizeof ib;
    ASSERT_EQ(tz::core::TypeRegistry::Find(kIndexBufferType)->Fixup(&ib, &mContext), 1);
    void* p = nullptr;
    // Locks the Direct3D buffer directly, so the record's first index has to be turned into bytes
    // by hand, two for each index.
    ASSERT_EQ(ib.D3DBuffer()->Lock(ib.first * 2, 80, &p, D3DLOCK_READONLY), D3D_OK);
    EXPECT_EQ(std::memcmp(p, mData, 80), 0);
    ib.D3DBuffer()->Unlock();
    tz::core::TypeRegistry::Find(kIndexBufferType)->Release(&ib);

    VertexBuffer vb{};
    vb.count = 4;
    vb.stride = 20;
    vb.flags = D3DUSAGE_WRITEONLY;
    vb.declaration = tz::core::kNoReference;
    vb.initialData = tz::core::kNoReference;
    mContext.currentSize = sizeof vb;
    // A buffer that is not dynamic has to get its contents at load, so a reference that yields no
    // data makes the fix-up return 0.
    EXPECT_EQ(tz::core::TypeRegistry::Find(kVertexBufferType)->Fixup(&vb, &mContext), 0)
        << "data that does not resolve";
    VertexBuffer dynamic{};
    dynamic.count = 4;
    dynamic.stride = 20;
    dynamic.flags = D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC;
    dynamic.initialData = tz::core::kNoReference;
    dynamic.declaration = tz::core::kNoReference;
    ASSERT_EQ(VertexBuffer::Load(&dynamic, &mContext), 1) << "a dynamic buffer needs no data";
    EXPECT_NE(dynamic.D3DBuffer(), nullptr);
    VertexBuffer::ReleaseObject(&dynamic);
    // This type's fix-up reports success even for a null object.
    EXPECT_EQ(tz::core::TypeRegistry::Find(0x20006)->Fixup(nullptr, &mContext), 1);
}

} // namespace
