// Attachments of a simulator: the pool's limit, the attached object's slot, and the object's
// destruction taking its attachment with it.

#include "simulator/core/Attachments.h"

#include "gameplay/rules/tests/RulesFixture.h"

namespace {
using AttachmentsTest = RulesFixture;
} // namespace

TEST_F(AttachmentsTest, OneHundredTwentyEightAttachmentsAndTheObjectSlot)
{
    cGameObject* owner = Spawn();
    cGameObject* attached = Spawn();
    // The position offset of 1.5 on one axis lets the record be checked for a copy of the caller's
    // transform.
    Transform offset;
    offset.mPosition[2] = 1.5f;
    const uint32_t handle = CreateAttachment(owner->mHandle, kAttachmentObject, attached->mHandle, offset);
    ASSERT_NE(handle, 0u);
    const cAttachment* record = FindAttachment(handle);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(attached->mAttachment, record);
    EXPECT_EQ(record->mOwner, owner->mHandle);
    EXPECT_EQ(record->mOffset.mPosition[2], 1.5f);
    EXPECT_EQ(record->mReserved[0], -1);
    EXPECT_EQ(record->mReserved[1], -1);

    std::vector<uint32_t> others;
    // Starts at 1 because the object attachment already holds one place: 1 + 127 fills all 128.
    for (uint32_t i = 1; i < kAttachmentCapacity; ++i) {
        // These name no attached object (handle 0), so the one owner can carry them all.
        others.push_back(CreateAttachment(owner->mHandle, 1, 0, offset));
        ASSERT_NE(others.back(), 0u) << i;
    }
    EXPECT_EQ(CreateAttachment(owner->mHandle, 1, 0, offset), 0u) << "the 129th";

    mManager->DestroyObject(attached->mHandle);
    EXPECT_EQ(FindAttachment(handle), nullptr) << "destroyed with the attached object";
    // Works only because destroying the attached object gave its place back to the full pool.
    EXPECT_NE(CreateAttachment(owner->mHandle, 1, 0, offset), 0u);
    DestroyAttachment(others[0]);
    EXPECT_EQ(FindAttachment(others[0]), nullptr);
    // A handle already destroyed must be accepted without effect.
    DestroyAttachment(others[0]); // stale: nothing
}
