// The undo history over the mode's own model data records, and a stored model opened by key.

#include "editor/mode/tests/support/EditorModeTestSupport.h"
#include "editor/mode/tests/support/StoredModelFactory.h"

#include "editor/model/EditorModel.h"
#include "editor/model/EditorModelObserver.h"
#include "editor/parts/EditorRigblock.h"
#include "editor/model/files/EditorModelData.h"
#include "editor/parts/tests/support/FakeBlockData.h"
#include "editor/parts/tests/support/FakeEditorModelWorld.h"

#include "app/kernel/AppServiceTables.h"
#include "app/resources/ResourceManager.h"
#include "app/resources/tests/ResourceTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

namespace editormodetest {
namespace {

// Blocks are registered and parts are made under this one group; the two must agree for a part to
// find its block.
constexpr uint32_t kPartGroup = 0x40626000u;

struct ModelDataUndoFixture : EditorModeFixture
{
    void SetUp() override
    {
        EditorModeFixture::SetUp();
        // Only blocks 1 and 2 get data. AModelWhosePartsAreNotSetUpPushesNoStep relies on block 3
        // having none, so don't register it here.
        blocks.Block(1, kPartGroup);
        blocks.Block(2, kPartGroup);
        // Set before the mode is entered, because entry already leaves a first step in the
        // history, and that step has to be a real record as well.
        mode->mbRealSnapshots = true;
        ASSERT_TRUE(manager->SetModeById(kEditorsModeId));
    }
    // A part of the block at the position, added to the edited model and set up with it.
    void AddPart(uint32_t block, float x, float y, float z)
    {
        auto* part = new cEditorRigblock;
        // This reference keeps the part alive until the model holds it; the Release after
        // AddRigblock leaves the part to the model.
        part->AddRef();
        part->mBlockInstanceId = block;
        part->mBlockGroupId = kPartGroup;
        part->mScale = 1.5f;
        part->mPosition[0] = x;
        part->mPosition[1] = y;
        part->mPosition[2] = z;
        mode->GetModel()->AddRigblock(part);
        part->Release();
        // Runs over the whole model again after each added part. The null world means that the
        // parts get no live instances here; tests that need them call SetupRigblocks again with a
        // world.
        mode->GetModel()->SetupRigblocks(nullptr, nullptr, true, false);
    }
    // (block, x, y, z) of every part, in order.
    std::vector<std::array<float, 4>> PartList() const
    {
        std::vector<std::array<float, 4>> out;
        // Comparing these floats with == is sound because the ids are small and the tests use
        // coordinates such as 0.25 and 1.5, which a float holds exactly.
        for (const cEditorRigblock* part : mode->GetModel()->GetRigblocks())
            out.push_back({float(part->mBlockInstanceId), part->mPosition[0], part->mPosition[1], part->mPosition[2]});
        return out;
    }
    FakeBlockData blocks;
};

using Parts = std::vector<std::array<float, 4>>;

TEST_F(ModelDataUndoFixture, UndoBringsBackTheStepAndRedoTheChange)
{
    AddPart(1, 0.0f, 0.25f, 1.0f);
    // Makes the model as it is now, with one part, the only step, so position 1 is the state that
    // the undo below returns to.
    mode->ClearUndo();
    ASSERT_EQ(mode->GetUndoPosition(), 1);
    const Zo::ResourceKey key{0x1234u, 0x2B978C46u, 0x40626200u};
    // Set after step 1 was taken, so the model that Undo brings back can have this key only if it
    // is handed over from the model being replaced.
    mode->GetModel()->mKey = key;

    // The change: the body moves up and a second part is added.
    mode->GetModel()->GetRigblock(0)->mPosition[2] = 2.0f;
    AddPart(2, 0.5f, 0.0f, 1.5f);
    // A push records the state after a change: step 2 holds both parts, and undoing goes back to
    // step 1.
    mode->PushUndo(false, nullptr);
    ASSERT_EQ(mode->GetUndoPosition(), 2);
    const cEditorModel* changed = mode->GetModel();

    mode->Undo(false, true);
    // Undo puts another model object in place, so model and part pointers taken earlier must be
    // fetched again through GetModel.
    EXPECT_NE(mode->GetModel(), changed);
    EXPECT_EQ(PartList(), (Parts{{1.0f, 0.0f, 0.25f, 1.0f}}));
    // PartList leaves the scale out, so it is checked by itself.
    EXPECT_EQ(mode->GetModel()->GetRigblock(0)->mScale, 1.5f);
    EXPECT_EQ(mode->GetModel()->mKey, key);
    EXPECT_EQ(mode->GetUndoPosition(), 1);

    mode->Redo();
    EXPECT_EQ(PartList(), (Parts{{1.0f, 0.0f, 0.25f, 2.0f}, {2.0f, 0.5f, 0.0f, 1.5f}}));
    EXPECT_EQ(mode->GetModel()->mKey, key);
    EXPECT_EQ(mode->GetUndoPosition(), 2);

    // The model a step brings back is set up, so the next step is written too.
    mode->GetModel()->GetRigblock(1)->mPosition[0] = 0.75f;
    // Step 3 holds x = 0.75 for the second part; the undo then has to give step 2's 0.5.
    mode->PushUndo(false, nullptr);
    EXPECT_EQ(mode->GetUndoPosition(), 3);
    mode->Undo(false, true);
    EXPECT_EQ(PartList(), (Parts{{1.0f, 0.0f, 0.25f, 2.0f}, {2.0f, 0.5f, 0.0f, 1.5f}}));
}

TEST_F(ModelDataUndoFixture, ANewModelIsTheFirstStep)
{
    // No push has been made yet: this step is the empty model from entering the mode, which is why
    // the undo below ends with no parts.
    ASSERT_EQ(mode->GetUndoPosition(), 1);
    AddPart(1, 0.0f, 0.0f, 1.0f);
    mode->PushUndo(false, nullptr);
    ASSERT_EQ(mode->GetUndoPosition(), 2);
    mode->Undo(false, true);
    EXPECT_EQ(mode->GetModel()->GetRigblockCount(), 0);
    mode->Redo();
    EXPECT_EQ(PartList(), (Parts{{1.0f, 0.0f, 0.0f, 1.0f}}));
}

TEST_F(ModelDataUndoFixture, AModelWhosePartsAreNotSetUpPushesNoStep)
{
    AddPart(1, 0.0f, 0.0f, 1.0f);
    mode->ClearUndo();
    ASSERT_EQ(mode->GetUndoPosition(), 1);
    // A part without a block list leaves the model not set up: it cannot be written.
    AddPart(3, 0.5f, 0.0f, 1.0f);
    // One part without block data is enough to make the whole model unready, although the part of
    // block 1 was set up before.
    ASSERT_EQ(mode->GetModel()->mbRigblocksReady, 0);
    mode->PushUndo(false, nullptr);
    EXPECT_EQ(mode->GetUndoPosition(), 1);
    EXPECT_EQ(mode->GetUndoCount(), 1u);
}

TEST_F(ModelDataUndoFixture, AKeyThatDoesNotResolveLoadsNothing)
{
    AddPart(1, 0.0f, 0.0f, 1.0f);
    cEditorModel* before = mode->GetModel();
    const uint32_t masks[4] = {};
    EXPECT_FALSE(mode->LoadModel({0x5555u, 0x2B978C46u, 0x40626200u}, masks, true));
    // A failed load must leave the edited model in place: the same object, still with its part.
    EXPECT_EQ(mode->GetModel(), before);
    EXPECT_EQ(mode->GetModel()->GetRigblockCount(), 1);
}

// A stored model of one part of block 1 at (0.5, 0, 1).
cStoredModelFactory OnePartModel(uint32_t type)
{
    return cStoredModelFactory(type, {{1, kPartGroup, -1, 1.0f, {0.5f, 0.0f, 1.0f}}});
}

TEST_F(ModelDataUndoFixture, AStoredModelOpensByItsKey)
{
    const Zo::ResourceKey key{0x5556u, 0x2B978C46u, 0x40626200u};
    cStoredModelFactory factory = OnePartModel(key.mType);
    const uint32_t masks[4] = {};
    // The results are kept here and checked after the block, so the loaded model is examined once
    // the stored models have gone out of scope.
    bool loaded = false, other = false;
    {
        cStoredModels stored({key}, factory);
        loaded = mode->LoadModel(key, masks, true);
        // This key is not among the stored ones. The checks below also show that its failure
        // leaves the model loaded just before it untouched.
        other = mode->LoadModel({0x5557u, 0x2B978C46u, 0x40626200u}, masks, true);
    }
    ASSERT_TRUE(loaded);
    EXPECT_FALSE(other);
    ASSERT_EQ(mode->GetModel()->GetRigblockCount(), 1);
    const cEditorRigblock* part = mode->GetModel()->GetRigblock(0);
    EXPECT_EQ(part->mBlockInstanceId, 1u);
    EXPECT_EQ(part->mPosition[0], 0.5f);
    EXPECT_EQ(part->mPosition[2], 1.0f);
    EXPECT_EQ(mode->GetModel()->mKey, key);
    // The loaded model is the history's first step.
    EXPECT_EQ(mode->GetUndoPosition(), 1);
    // Loading replaces the history instead of adding to it, so no undo leads back to the model
    // before the load.
    EXPECT_EQ(mode->GetUndoCount(), 1u);
}

TEST_F(ModelDataUndoFixture, AKeyOfOriginOneLoadsAsShared)
{
    // Bits 24 to 28 of the group carry the origin: 0x41... is 1 (shared), 0x40... is 0.
    const Zo::ResourceKey shared{0x5559u, 0x2B978C46u, 0x41626200u};
    const Zo::ResourceKey own{0x555Au, 0x2B978C46u, 0x40626200u};
    // One factory serves both keys because they share a type; they differ in instance and group.
    cStoredModelFactory factory = OnePartModel(shared.mType);
    const uint32_t masks[4] = {};
    cStoredModels stored({shared, own}, factory);
    // The low five bits of the group's top byte decide: 0x41 & 0x1F = 1 and 0x40 & 0x1F = 0. The
    // shared model goes first so that the second load has to clear the flag.
    ASSERT_TRUE(mode->LoadModel(shared, masks, true));
    EXPECT_EQ(mode->mbLoadedShared, 1);
    ASSERT_TRUE(mode->LoadModel(own, masks, true));
    EXPECT_EQ(mode->mbLoadedShared, 0);
}

TEST_F(ModelDataUndoFixture, ANewCreationTakesTheNextStartModelOrTheEmptyOne)
{
    const Zo::ResourceKey first{0x5701u, 0x2B978C46u, 0x40626200u};
    const Zo::ResourceKey second{0x5702u, 0x2B978C46u, 0x40626200u};
    const Zo::ResourceKey starts[2] = {first, second};
    // The mode is left and entered again around the change, because entering already takes an
    // entry from the start list.
    manager->ExitCurrentMode();
    cPropertyList::SetArrayKey(&Config(), 0x503D2F60u, 2, starts);
    ASSERT_TRUE(manager->SetModeById(kEditorsModeId));
    cStoredModelFactory factory = OnePartModel(first.mType);
    {
        cStoredModels stored({first, second}, factory);
        // Each new creation takes the entry after the last one taken (Enter took one at random).
        std::vector<Zo::ResourceKey> taken;
        // Three rounds over two entries show the wrap whichever one entry took: the keys run
        // first, second, first or second, first, second.
        for (int i = 0; i < 3; ++i)
        {
            // An extra part and an extra step give every round something to discard; the checks
            // below would fail if either outlived NewModel.
            AddPart(2, 0.5f, 0.0f, 1.0f);
            mode->PushUndo(false, nullptr);
            mode->NewModel(false);
            taken.push_back(mode->GetModel()->mKey);
            EXPECT_TRUE(taken.back() == first || taken.back() == second);
            EXPECT_EQ(PartList(), (Parts{{1.0f, 0.5f, 0.0f, 1.0f}}));
            EXPECT_EQ(mode->GetUndoPosition(), 1);
            EXPECT_EQ(mode->GetUndoCount(), 1u);
            EXPECT_EQ(mode->mbOrigin, 1);
            EXPECT_EQ(mode->mbLoadedShared, 0);
            EXPECT_FALSE(mode->IsModified());
            // The start model's key stays on the model itself but does not count as a saved key.
            EXPECT_EQ(mode->GetLastSavedKey(), Zo::ResourceKey());
        }
        EXPECT_FALSE(taken[1] == taken[0]);
        EXPECT_EQ(taken[2], taken[0]);
    }
    // Without start models (or with one that cannot be loaded) the creation starts empty.
    Config().RemoveProperty(0x503D2F60u);
    AddPart(2, 0.5f, 0.0f, 1.0f);
    mode->NewModel(true);
    EXPECT_EQ(mode->GetModel()->GetRigblockCount(), 0);
    EXPECT_EQ(mode->GetUndoPosition(), 1);
    EXPECT_EQ(mode->mbOrigin, 1);
}

// Whether every part of the edited model has its own live instance in the world, and the
// part-load listener lists the model.
void ExpectShownIn(cTestEditorMode& mode, FakeEditorModelWorld& world)
{
    cEditorModel* model = mode.GetModel();
    for (const cEditorRigblock* part : model->GetRigblocks())
    {
        // Stops this helper before the dereferences below; the calling test itself goes on after
        // such a failure.
        ASSERT_NE(part->mpModelInstance, nullptr);
        EXPECT_EQ(part->mpModelInstance->mpOwner, &world);
        EXPECT_EQ(world.mBlockOf[part->mpModelInstance], part->mBlockInstanceId);
    }
    const auto& listed = mode.GetPartLoadListener()->GetModels();
    EXPECT_NE(std::find(listed.begin(), listed.end(), model), listed.end());
    EXPECT_EQ(model->GetObserver(), mode.GetPartLoadListener());
}

TEST_F(ModelDataUndoFixture, AStepBroughtBackIsShownInTheMainWorld)
{
    FakeEditorModelWorld world;
    // The world is a local object, so this extra reference keeps its count above zero when its
    // users release theirs.
    world.AddRef();
    mode->SetMainModelWorld(&world);
    AddPart(1, 0.0f, 0.25f, 1.0f);
    // AddPart has set the part up without a world; this second setup gives it a live instance and
    // registers the model with the listener.
    mode->GetModel()->SetupRigblocks(&world, mode->GetPartLoadListener(), true, true);
    mode->ClearUndo();
    AddPart(2, 0.5f, 0.0f, 1.5f);
    mode->GetModel()->SetupRigblocks(&world, mode->GetPartLoadListener(), true, true);
    mode->PushUndo(false, nullptr);
    cEditorModel* changed = mode->GetModel();
    // Taken before the undo, since the parts are replaced by it. From here on the old instances
    // serve only as addresses to look for among the freed ones.
    const EditorInstance* oldBody = changed->GetRigblock(0)->mpModelInstance;
    const EditorInstance* oldLeg = changed->GetRigblock(1)->mpModelInstance;
    ASSERT_NE(oldLeg, nullptr);

    mode->Undo(false, true);
    ASSERT_EQ(PartList(), (Parts{{1.0f, 0.0f, 0.25f, 1.0f}}));
    ExpectShownIn(*mode, world);
    // The creature it replaces leaves the world and the listener.
    EXPECT_NE(std::find(world.mFreed.begin(), world.mFreed.end(), oldBody), world.mFreed.end());
    EXPECT_NE(std::find(world.mFreed.begin(), world.mFreed.end(), oldLeg), world.mFreed.end());
    const auto& listed = mode->GetPartLoadListener()->GetModels();
    EXPECT_EQ(std::find(listed.begin(), listed.end(), changed), listed.end());

    mode->Redo();
    ASSERT_EQ(mode->GetModel()->GetRigblockCount(), 2);
    ExpectShownIn(*mode, world);
    // The world ends with this test body, before the fixture's TearDown, so the parts must be
    // cleared while it still exists and the mode must then let go of it.
    mode->GetModel()->Clear();
    mode->SetMainModelWorld(nullptr);
}

TEST_F(ModelDataUndoFixture, AModelOpenedByKeyIsShownInTheMainWorld)
{
    FakeEditorModelWorld world;
    world.AddRef();
    mode->SetMainModelWorld(&world);
    const Zo::ResourceKey key{0x5558u, 0x2B978C46u, 0x40626200u};
    cStoredModelFactory factory = OnePartModel(key.mType);
    const uint32_t masks[4] = {};
    bool loaded = false;
    {
        cStoredModels stored({key}, factory);
        loaded = mode->LoadModel(key, masks, true);
    }
    ASSERT_TRUE(loaded);
    ASSERT_EQ(mode->GetModel()->GetRigblockCount(), 1);
    // Unlike the undo test, nothing here calls SetupRigblocks: LoadModel alone has to create the
    // instances and register the model.
    ExpectShownIn(*mode, world);
    mode->GetModel()->Clear();
    mode->SetMainModelWorld(nullptr);
}

} // namespace
} // namespace editormodetest
