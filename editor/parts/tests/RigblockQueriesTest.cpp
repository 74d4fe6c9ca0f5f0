/*
 * Checks what a part answers about itself and about other parts: relations, resting, surface kind,
 * capabilities, price and deform handles. The tests write the part's fields directly instead of
 * running Setup, so each answer rests on the few values set beside it. Relations and price can
 * also come from the global callback table, which outlives a test, so whoever fills an entry has
 * to set it back to null.
 */
#include "editor/parts/EditorRigblock.h"

#include "editor/model/EditorCallbackTable.h"
#include "editor/model/handles/EditorDeformHandle.h"
#include "editor/parts/tests/support/FakeEditorModelWorld.h"
#include "editor/parts/tests/support/PartTestTree.h"

#include <gtest/gtest.h>

namespace {

// Builds a pattern to hold against a part's key. A 0 in either of the first two words matches any
// value there, while the third word names the group.
BlockPattern Pattern(uint32_t a, uint32_t b, uint32_t g)
{
    BlockPattern pattern;
    pattern.mWords[0] = a;
    pattern.mWords[1] = b;
    pattern.mWords[2] = g;
    return pattern;
}

// Sets the three words that the patterns in another part's lists are compared with.
void SetKey(cEditorRigblock* part, uint32_t a, uint32_t b, uint32_t g)
{
    part->mMatchKey[0] = a;
    part->mMatchKey[1] = b;
    part->mMatchKey[2] = g;
}

// The relation callback while a test runs: records its calls and answers a set value.
struct RelationCallback
{
    // The counter is static because the callback captures nothing, so it has to be reset for each
    // use.
    RelationCallback()
    {
        sCalls = 0;
        GetEditorCallbackTable()->mRelatesTo = [](const cEditorRigblock*, const cEditorRigblock*, uint32_t) {
            ++sCalls;
            return sAnswer;
        };
    }
    // Runs at the end of the scope, even when a failed assertion leaves the test early, so later
    // tests do not meet this callback.
    ~RelationCallback() { GetEditorCallbackTable()->mRelatesTo = nullptr; }
    static inline int sCalls = 0;
    static inline bool sAnswer = true;
};

TEST(RigblockQueries, RelationsByListThenByCallback)
{
    PartTestTree tree;
    cEditorRigblock* part = tree.Make();
    cEditorRigblock* other = tree.Make();
    SetKey(other, 5, 6, 7);
    // With empty lists and no callback, the answer is no.
    EXPECT_FALSE(part->RelatesTo(other, 10));
    EXPECT_FALSE(part->RelatesTo(other, 22));

    // (0, 0, g) matches every key of group g; list 2 is kind 22's.
    part->mRelationLists[2].push_back(Pattern(0, 0, 7));
    EXPECT_TRUE(part->RelatesTo(other, 22));
    EXPECT_FALSE(part->RelatesTo(other, 23));
    // Kind 29 finds its patterns in list 1. Against the key (5, 6, 7), the pattern (5, 9, 7) fails
    // on its second word, while (5, 0, 7) fits because of the 0.
    part->mRelationLists[1].push_back(Pattern(5, 9, 7));
    EXPECT_FALSE(part->RelatesTo(other, 28));
    part->mRelationLists[1].push_back(Pattern(5, 0, 7));
    EXPECT_TRUE(part->RelatesTo(other, 29));

    RelationCallback callback;
    // This part has no patterns that could match, so the decision passes to the callback, once for
    // each question.
    cEditorRigblock* empty = tree.Make();
    EXPECT_TRUE(empty->RelatesTo(other, 22));
    EXPECT_EQ(RelationCallback::sCalls, 1);
    EXPECT_TRUE(empty->RelatesTo(other, 10));
    EXPECT_EQ(RelationCallback::sCalls, 2);
    // A matching pattern answers without the callback.
    EXPECT_TRUE(part->RelatesTo(other, 22));
    EXPECT_EQ(RelationCallback::sCalls, 2);
}

TEST(RigblockQueries, RestingOnOtherParts)
{
    PartTestTree tree;
    cEditorRigblock* part = tree.Make();
    cEditorRigblock* other = tree.Make();
    SetKey(other, 1, 2, 3);
    EXPECT_TRUE(part->CanRestOn(other));
    // A saved id on one part alone does not matter. The refusal comes when both parts have one,
    // and it may sit at index 0 in one and index 1 in the other.
    part->mSavedIds[0] = 4;
    EXPECT_TRUE(part->CanRestOn(other));
    other->mSavedIds[1] = 9;
    EXPECT_FALSE(part->CanRestOn(other));
    // Cleared so that the refusals below come from the lists and not from the saved ids.
    part->mSavedIds[0] = 0;

    // An empty list 6 sets no condition, but once it has entries one of them must match. (0, 0, 8)
    // wants group 8 and fails against (1, 2, 3); (1, 0, 3) fits.
    part->mRelationLists[6].push_back(Pattern(0, 0, 8));
    EXPECT_FALSE(part->CanRestOn(other));
    part->mRelationLists[6].push_back(Pattern(1, 0, 3));
    EXPECT_TRUE(part->CanRestOn(other));
    // (0, 2, 3) fits the same key, and the deny list wins over the match in list 6.
    part->mDenyList.push_back(Pattern(0, 2, 3));
    EXPECT_FALSE(part->CanRestOn(other));
}

TEST(RigblockQueries, SurfaceKindFromTheTags)
{
    PartTestTree tree;
    struct Case
    {
        std::vector<uint32_t> tags;
        bool segment;
        int32_t kind;
    };
    // Without tags, or with just these two in either order, a plain part is kind 1 and a segment
    // kind 0. Another tag makes the plain part kind 3.
    const Case cases[] = {
        {{}, false, 1},
        {{}, true, 0},
        {{0x6189D2DEu, 0xE16370D5u}, false, 1},
        {{0xE16370D5u, 0x6189D2DEu}, true, 0},
        {{0x1234u}, false, 3},
    };
    for (const Case& c : cases)
    {
        cEditorRigblock* part = tree.Make();
        part->SetFlag(cEditorRigblock::kFlagSegment, c.segment);
        // A tag is the first word of a pattern in list 6, the same list that CanRestOn reads.
        for (uint32_t tag : c.tags)
            part->mRelationLists[6].push_back(Pattern(tag, 0, 1));
        EXPECT_EQ(part->GetSurfaceKind(), c.kind);
    }
}

TEST(RigblockQueries, CapabilitiesKeysAndPrice)
{
    PartTestTree tree;
    cEditorRigblock* part = tree.Make();
    int32_t index = -5;
    EXPECT_EQ(part->GetCapability(3, &index), 0);
    EXPECT_EQ(index, 0);
    // Kind 3 is present twice, and the first entry wins with 7. A missing kind gives 0 and an
    // index one past the end, here 3, so that index must not be used to read the list.
    part->mCapabilities = {{3, 7}, {4, 9}, {3, 11}};
    EXPECT_EQ(part->GetCapability(3, &index), 7);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(part->GetCapability(4, &index), 9);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(part->GetCapability(5, &index), 0);
    EXPECT_EQ(index, 3);

    part->mKeyIds[1] = 0x77;
    EXPECT_EQ(part->GetKeyParam(0x0E40C402u), 0x77u);
    EXPECT_EQ(part->GetKeyParam(0x12345678u), 0u);

    part->mBlockInts[0] = 250;
    EXPECT_EQ(part->GetPrice(), 250);
    // Without saved ids the price was the block's 250. With the ids 2 and 3 and a callback in
    // place it is the callback's answer, 2 * 100 + 3 = 203.
    part->mSavedIds[0] = 2;
    part->mSavedIds[1] = 3;
    GetEditorCallbackTable()->mPartPrice = [](uint32_t a, uint32_t b) { return int32_t(a * 100 + b); };
    EXPECT_EQ(part->GetPrice(), 203);
    GetEditorCallbackTable()->mPartPrice = nullptr;

    EXPECT_FALSE(part->HasBlockValue());
    part->mFreeChannelId = 1;
    EXPECT_TRUE(part->HasBlockValue());
    // Setup has not run on this part, so the float falls back to 1 and the key query reports
    // failure.
    EXPECT_EQ(part->GetFloatProperty0536(), 1.0f);
    Zo::ResourceKey key;
    EXPECT_FALSE(part->GetKeyProperty00F9EFBB(key));
}

// Deform handles held by the part as it keeps them (one reference each).
cEditorDeformHandle* AddDeformHandle(cEditorRigblock* part, uint32_t channel, float weight)
{
    auto* handle = new cEditorDeformHandle;
    handle->AddRef();
    handle->mSpec.mChannelId = channel;
    handle->mWeight = weight;
    part->mDeformHandles.push_back(handle);
    return handle;
}

TEST(RigblockQueries, DeformHandlesOrTheSavedValues)
{
    FakeEditorModelWorld world;
    PartTestTree tree;
    cEditorRigblock* part = tree.Make();
    // Without an instance: the saved weights and channels.
    part->mSavedHandleWeights = {0.25f, 0.5f};
    // The lists differ in length on purpose: the count follows the two weights, and an index past
    // the end of either list gives 0.
    part->mSavedHandleChannels = {0x10};
    EXPECT_EQ(part->GetDeformHandleCount(), 2);
    EXPECT_EQ(part->GetDeformWeight(1), 0.5f);
    EXPECT_EQ(part->GetDeformWeight(2), 0.0f);
    EXPECT_EQ(part->GetDeformChannel(0), 0x10u);
    EXPECT_EQ(part->GetDeformChannel(1), 0u);
    part->mSizeHandleIndex = -1;
    EXPECT_EQ(part->GetSizeHandle(), nullptr);

    // From here on the part has an instance, so its handles answer in place of the saved values:
    // weight 0 becomes 0.75 instead of 0.25.
    world.Attach(*part);
    cEditorDeformHandle* first = AddDeformHandle(part, 0x20, 0.75f);
    cEditorDeformHandle* primary = AddDeformHandle(part, 0x9310D4C0u, 0.1f);
    EXPECT_EQ(part->GetDeformHandleCount(), 2);
    EXPECT_EQ(part->GetDeformWeight(0), 0.75f);
    EXPECT_EQ(part->GetDeformChannel(1), 0x9310D4C0u);
    EXPECT_EQ(part->GetDeformHandle(-1), nullptr);
    EXPECT_EQ(part->GetDeformHandle(1), primary);
    EXPECT_EQ(part->FindDeformHandle(0x20), 0);
    EXPECT_EQ(part->FindDeformHandle(0x21), -1);
    EXPECT_EQ(part->FindPrimaryHandle(), 1);
    EXPECT_EQ(part->IndexOfDeformHandle(primary), 1);
    EXPECT_EQ(part->IndexOfDeformHandle(nullptr), -1);
    // The index is still -1, and with handles present that means the first one. An index past the
    // end, such as 5 with two handles, gives null instead.
    EXPECT_EQ(part->GetSizeHandle(), first);
    part->mSizeHandleIndex = 5;
    EXPECT_EQ(part->GetSizeHandle(), nullptr);
    part->mMiddleHandle = 1;
    EXPECT_EQ(part->GetMiddleHandle(), primary);
    EXPECT_EQ(part->GetBaseJointHandle(), nullptr);

    // The wobble starts from the handle's present weight, 0.75, and marks the handle as reserved.
    part->StartWobble(0);
    EXPECT_EQ(part->mWobbleBase, 0.75f);
    EXPECT_EQ(first->mbReserved, 1);

    // Channels 0xC000 and 0xC001: the second has no handle.
    int32_t index = -1;
    EXPECT_FALSE(part->FindUnhandledChannel(index));
    world.mChannelCount = 2;
    first->mSpec.mChannelId = 0xC000u;
    ASSERT_TRUE(part->FindUnhandledChannel(index));
    // The index counts the world's channels and not the part's handles: the part does have a
    // handle 1, but it drives another channel than 0xC001.
    EXPECT_EQ(index, 1);
}

} // namespace
