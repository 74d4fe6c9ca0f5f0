/*
 * Follows an object arena resource through its life: created with fixed room for entries, filled
 * with caller-owned objects, written to a stream, read back into a second resource and finally
 * reset. The arena core has to be started and the entry type registered before an arena is made.
 * Reset drops both the arena and the references taken through Hold.
 */
#include "Core/AxlKernel/io/MemoryStream.h"
#include "Core/AxlKernel/memory/IRefCount.h"
#include "graphics/core/textures/ObjectArenaResource.h"
#include "platform/src/core/Arena.h"
#include "platform/src/core/TypeRegistry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Release only counts and never deletes, so the object can live on the stack and its count can be
// read after the resource has let go. The count of 1 stands for the test's own reference.
class cCounted final : public Zo::COM::IRefCount
{
public:
    int32_t AddRef() override { return ++mCount; }
    int32_t Release() override { return --mCount; }
    int32_t mCount = 1;
};

TEST(ObjectArenaResourceTest, MadeArenasHoldTheirEntriesAndObjectsUntilReset)
{
    ASSERT_TRUE(EnsureArenaCoreStarted());
    constexpr uint32_t kType = 0x51AB;
    tz::core::TypeRegistry::FindOrAdd(kType);
    auto* resource = new cObjectArenaResource;
    resource->AddRef();
    ASSERT_TRUE(resource->CreateArena(2, &kType, 1));
    // The alignment matches the 16 stated in the requirement below, and sizeof gives the 16 bytes
    // of each entry.
    alignas(16) uint32_t first[4] = {1, 2, 3, 4};
    alignas(16) uint32_t second[4] = {5, 6, 7, 8};
    tz::core::MemoryRequirement r;
    r.kinds[0] = {sizeof first, 16};
    auto add = [&](uint32_t* object) {
        tz::core::MemoryBlocks blocks;
        blocks.blocks[0] = object;
        return resource->GetArena()->AddObject(blocks, r, kType);
    };
    EXPECT_EQ(add(first), 0u);
    EXPECT_EQ(add(second), 1u);
    // A full arena refuses with kNoReference rather than growing; the earlier calls returned the
    // entry indices 0 and 1.
    EXPECT_EQ(add(first), tz::core::kNoReference) << "room for two entries";
    // The arena refers to the object it was given and makes no copy, so the arrays have to outlive
    // it.
    EXPECT_EQ(resource->FindFirstObject(kType), first);

    // Written and read again, the entries keep their bytes.
    auto* stream = new Zo::IO::MemoryStream;
    stream->AddRef();
    stream->SetOption(Zo::IO::MemoryStream::kOptionResizable, 1.0f);
    ASSERT_TRUE(resource->Write(stream));
    std::vector<uint8_t> image(stream->GetSize());
    // Writing leaves the position behind the last byte, so the stream is rewound before it is
    // read.
    stream->SetPosition(0);
    ASSERT_EQ(stream->Read(image.data(), uint32_t(image.size())), image.size());
    stream->Release();
    auto* copy = new cObjectArenaResource;
    copy->AddRef();
    ASSERT_TRUE(copy->ReadImage(image.data(), image.size()));
    ASSERT_EQ(copy->GetArena()->EntryCount(), 2u);
    const auto* read = static_cast<const uint32_t*>(copy->GetArena()->EntryObject(1));
    EXPECT_EQ(std::vector<uint32_t>(read, read + 4), (std::vector<uint32_t>{5, 6, 7, 8}));
    copy->Release();

    cCounted held;
    resource->Hold(&held);
    EXPECT_EQ(held.mCount, 2);
    // Has to come before held goes out of scope, because the resource still refers to it.
    resource->Reset();
    EXPECT_EQ(held.mCount, 1);
    EXPECT_EQ(resource->GetArena(), nullptr);
    resource->Release();
}

} // namespace
