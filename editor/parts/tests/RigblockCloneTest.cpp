/*
 * Checks what a part carries over when it is copied, reloaded, given another block or asked to
 * switch sides. The fixture registers two blocks, and Live sets a part up from the first one and
 * adds it to the model, so tests start from loaded parts. Clone and Duplicate return new parts
 * that the test has to release, while Reload, ReplaceBlock and SwitchSide work on the part in
 * place.
 */
#include "editor/parts/EditorRigblock.h"

#include "editor/model/handles/EditorDeformHandle.h"
#include "editor/parts/tests/support/FakeBlockData.h"
#include "editor/parts/tests/support/FakeEditorModelWorld.h"
#include "editor/parts/tests/support/PartTestTree.h"

#include <gtest/gtest.h>

namespace {

constexpr uint32_t kBlock = 0x4444u;
constexpr uint32_t kOtherBlock = 0x4445u;
constexpr uint32_t kGroup = 0x40626000u;

// Members are destroyed in reverse order, so the tree goes first, while the world and the block
// data its parts were set up with still exist.
struct CloneFixture : ::testing::Test
{
    FakeBlockData blocks;
    FakeEditorModelWorld world;
    PartTestTree tree;

    void SetUp() override
    {
        blocks.Block(kBlock, kGroup);
        blocks.Block(kOtherBlock, kGroup);
    }
    cEditorRigblock* Live(std::initializer_list<int> bits = {})
    {
        cEditorRigblock* part = tree.Make(bits);
        // EXPECT and not ASSERT: a fatal assertion returns without a value and does not compile in
        // a function that returns a pointer.
        EXPECT_TRUE(part->Setup(kBlock, kGroup, &world, nullptr, 1.0f, true, true, true));
        tree.mModel->AddRigblock(part);
        return part;
    }
};

TEST_F(CloneFixture, ASubtreeCopyTakesTheTwinsAsymmetricChildren)
{
    cEditorRigblock* part = Live();
    cEditorRigblock* twin = Live();
    part->SetTwin(twin);
    part->AddChild(Live());
    part->AddChild(Live());
    cEditorRigblock* lopsided = Live();
    lopsided->SetFlag(57, true);
    twin->AddChild(lopsided);
    twin->AddChild(Live()); // a symmetric child of the twin is not copied
    cEditorRigblock* copy = part->Clone(2, nullptr, nullptr);
    ASSERT_NE(copy, nullptr);
    // Two children of its own plus the twin's lopsided one, which comes last.
    EXPECT_EQ(copy->GetChildren().size(), 3u);
    EXPECT_TRUE(copy->GetChildren()[2]->HasFlag(57));
    // The tree did not make the copy, so the test gives back the reference it received.
    copy->Release();
}

TEST_F(CloneFixture, AMirroredSubtreeCopyBecomesTheTwin)
{
    world.SetDeformChannels({{0x11u, {0, 0, 0}, {0, 1, 0}, 0.0f}, {0x12u, {0, 0, 0}, {0, 1, 0}, 0.0f}});
    cEditorRigblock* part = Live();
    // Off the plane, so that mirroring shows: 0.5 becomes -0.5, while 0 would look the same on
    // both sides.
    part->mPosition[0] = 0.5f;
    // The two weights differ, so a copy that swapped the handles would fail.
    part->SetDeformWeight(0, 0.75f, nullptr, false, false);
    part->SetDeformWeight(1, 0.25f, nullptr, false, false);
    tree.Mirror(true);
    cEditorRigblock* copy = part->Duplicate(3, nullptr, nullptr);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->mpCloneSource, part);
    EXPECT_EQ(copy->GetTwin(), part);
    EXPECT_EQ(part->GetTwin(), copy);
    EXPECT_EQ(copy->GetPaired(), part);
    EXPECT_EQ(copy->mPosition[0], -0.5f);
    ASSERT_EQ(copy->GetDeformHandleCount(), 2);
    EXPECT_EQ(copy->GetDeformWeight(0), 0.75f);
    EXPECT_EQ(copy->GetDeformWeight(1), 0.25f);
    copy->Release();
}

TEST_F(CloneFixture, CopiesStandForTheSameLootItem)
{
    // Single copies, plain and mirrored, and a mirrored subtree: each copy keeps the item id.
    for (const int32_t kind : {0, 1, 3})
    {
        cEditorRigblock* part = Live();
        // Wider than 32 bits and with different halves, so a truncated id would not compare equal.
        part->SetLootItemId(0x1122334455667788ull);
        cEditorRigblock* child = Live();
        child->SetLootItemId(0x99ull);
        part->AddChild(child);
        cEditorRigblock* copy = part->Clone(kind, nullptr, nullptr);
        ASSERT_NE(copy, nullptr) << kind;
        EXPECT_EQ(copy->GetLootItemId(), 0x1122334455667788ull) << kind;
        // Of the three kinds only 3 copies the subtree, and the child must keep its own id, not
        // take the root's.
        if (kind == 3)
        {
            ASSERT_EQ(copy->GetChildren().size(), 1u);
            EXPECT_EQ(copy->GetChildren()[0]->GetLootItemId(), 0x99ull);
        }
        copy->Release();
    }
}

TEST_F(CloneFixture, ReloadKeepsOnlyTheSnapAndAsymmetryBits)
{
    cEditorRigblock* part = Live();
    // Bits 12 and 57 must survive the reload; 4, 22 and 50 must be dropped.
    for (int bit : {12, 57, 4, 22, 50})
        part->SetFlag(bit, true);
    // A reference to the registered block: edits made after Live reach the part only through
    // Reload.
    cPropertyList& block = blocks.Block(kBlock, kGroup);
    FakeBlockData::PutBool(block, 0x2ff325cdu, true); // bit 0 now
    FakeBlockData::PutBool(block, 0x4ff31eecu, true); // a chain member keeps its snap bit
    ASSERT_TRUE(part->Reload(&world, nullptr, 1.0f, true, true));
    EXPECT_TRUE(part->HasFlag(12));
    EXPECT_TRUE(part->HasFlag(57));
    EXPECT_TRUE(part->HasFlag(0));
    EXPECT_TRUE(part->HasFlag(31));
    for (int bit : {4, 22, 50})
        EXPECT_FALSE(part->HasFlag(bit)) << bit;
    EXPECT_TRUE(part->HasFlag(60));
}

TEST_F(CloneFixture, ReplacingTheBlockKeepsTheWeightsByIndex)
{
    world.SetDeformChannels({{0x11u, {0, 0, 0}, {0, 1, 0}, 0.0f}, {0x12u, {0, 0, 0}, {0, 1, 0}, 0.0f}});
    cEditorRigblock* part = Live();
    part->SetDeformWeight(0, 0.6f, nullptr, false, false);
    part->SetDeformWeight(1, 0.4f, nullptr, false, false);
    // Nonzero so that the reset to 0 can be seen; unlike the weights, saved ids do not outlive the
    // old block.
    part->mSavedIds[0] = 7;
    part->mSavedIds[1] = 8;
    part->ReplaceBlock(kOtherBlock, kGroup);
    EXPECT_EQ(part->mBlockInstanceId, kOtherBlock);
    EXPECT_EQ(part->GetDeformWeight(0), 0.6f);
    EXPECT_EQ(part->GetDeformWeight(1), 0.4f);
    EXPECT_EQ(part->mSavedIds[0], 0u);
    EXPECT_EQ(part->mSavedIds[1], 0u);
}

TEST_F(CloneFixture, AnAsymmetricPartDoesNotSwitchSides)
{
    cEditorRigblock* part = Live({57});
    part->SetSide(1);
    part->mPosition[0] = 0.5f;
    // Whole flag words are copied before the call, so a change to any bit is noticed, not only to
    // bit 57.
    const uint32_t flags[2] = {part->mFlags[0], part->mFlags[1]};
    // The call reports success although it leaves side, position, flags and block as they were.
    EXPECT_TRUE(part->SwitchSide(-1, true, true, false, nullptr));
    EXPECT_EQ(part->GetSide(), 1);
    EXPECT_EQ(part->mPosition[0], 0.5f);
    EXPECT_EQ(part->mFlags[0], flags[0]);
    EXPECT_EQ(part->mFlags[1], flags[1]);
    EXPECT_EQ(part->mBlockInstanceId, kBlock);
}

} // namespace
