/*
 * Checks the graphics side of the loot editor: the highlight value of each part, the material
 * entry that carries it, the draw callbacks given to a pipeline, the backdrop level name, and the
 * start and frame steps. Highlight tests alter a list of parts and a scene record and read the
 * value by part index. The drawing tests work on process-wide state, namely the numbered shader
 * data, the material manager and the frame counter. Tests that replace the material manager
 * therefore put the former one back, and the order of their last lines matters.
 */
#include "editor/mode/game/EditorGameGraphics.h"

#include "editor/mode/game/LootInventory.h"
#include "editor/mode/game/tests/LootTestCatalogue.h"

#include "app/kernel/PropertyList.h"
#include "app/kernel/PropertyTextReader.h"
#include "Core/AxlKernel/script/LineScriptSupport.h"
#include "app/script/linescript/Parser.h"
#include "testing/paths/TestPaths.h"
#include "graphics/core/system/ShaderData.h"
#include "graphics/core/textures/MaterialInfo.h"
#include "editor/parts/EditorRigblock.h"
#include "editor/mode/game/AppModeEditor.h"
#include "app/kernel/AppServiceTables.h"
#include "app/shell/states/StateMachine.h"
#include "gameplay/SimClock.h"
#include "app/shell/states/tests/support/FakeNeighbours.h"
#include "graphics/core/materials/MaterialManager.h"
#include "graphics/core/materials/ScriptRenderer.h"
#include "graphics/renderers/scene/tests/RecordingPipeline.h"
#include "graphics/world/models/EditorModelWorld.h"
#include "graphics/world/models/tests/ModelWorldTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace loot_test;

namespace {

// The scene of the highlight tests owns two loot items: item 1 of template 100 with quality 3 and
// item 2 of template 200 with quality 1. Any other id, such as the 9 used below, finds nothing in
// the inventory.
class EditorHighlightTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The inventory is a member and not a heap object, so the fixture takes a reference it
        // never gives back. Balanced AddRef and Release pairs elsewhere then cannot bring the
        // count down to zero.
        mInventory.AddRef();
        mInventory.RegisterMessages();
        cWebPartRecord claw = Entry(1, 100, kClawAsset);
        claw.mRarity = 3;
        cWebPartRecord horn = Entry(2, 200, kHornAsset);
        horn.mRarity = 1;
        SendUpdate(mMessages.mServer, 1, 0, {claw, horn});
        mScene.mpInventory = &mInventory;
        mScene.mHasCreatureInformation = true;
    }
    // Reads the current parts and scene at each call, so a test can change one field between two
    // expectations and see the effect of just that field.
    float At(int32_t index) const { return EditorHighlightValue(mParts, index, mScene); }

    Catalogue mCatalogue;
    Messages mMessages;
    // Declared after mMessages because it takes the address of that server. Members are destroyed
    // in reverse order, so the inventory goes before the server it listens to.
    LootInventory mInventory{&mMessages.mServer, &Catalogue::Find};
    sHighlightScene mScene;
    std::vector<sHighlightPart> mParts;
};

// A loot part's value is (quality + state + 1) / 255. The state is 0 for a plain part, 8 for the
// selected one and 16 for one whose template is among the matching ones. A loot id without a
// template gives 1.0f, the same as a part with no highlight.
TEST_F(EditorHighlightTest, LootPartsTakeTheirQualityAndState)
{
    mParts.resize(3);
    mParts[0].mLootItemId = 1; // quality 3
    mParts[1].mLootItemId = 2; // quality 1
    mParts[2].mLootItemId = 9; // no template
    EXPECT_FLOAT_EQ(At(0), 4.0f / 255.0f); // (3 + 0 + 1) / 255
    EXPECT_EQ(At(2), 1.0f);
    mScene.mMatchingTemplates = {100};
    EXPECT_FLOAT_EQ(At(0), 20.0f / 255.0f); // (3 + 16 + 1) / 255
    // Part 1 comes from template 200, which the matching list {100} does not hold, so its state is
    // the 8 of the selection alone.
    mScene.mSelected = 1;
    EXPECT_FLOAT_EQ(At(1), 10.0f / 255.0f); // (1 + 8 + 1) / 255
    mScene.mHasCreatureInformation = false; // not a loot part then: a plain part without asset
    EXPECT_EQ(At(0), 1.0f);
}

// With no loot item and no creature asset the value stays 1.0f, even under the hover. Index 5 lies
// beyond the single part and gives 1.0f too instead of reading past the list.
TEST_F(EditorHighlightTest, APlainPartWithoutCreatureAssetGetsOne)
{
    mParts.resize(1);
    EXPECT_EQ(At(0), 1.0f);
    mScene.mHover = 0;
    EXPECT_EQ(At(0), 1.0f);
    EXPECT_EQ(At(5), 1.0f);
}

// Each step sets up one reason for a pick and takes back its loot ids or tool flag before the
// next. A later step would otherwise pass for the reason of an earlier one.
TEST_F(EditorHighlightTest, TheHoverTwinIsPickedInTheToolAndPartStepsButNotForLoot)
{
    // Parts 0 and 1 are twins; the hover is part 0.
    mParts.resize(2);
    mParts[0].mTwin = 1;
    mParts[1].mTwin = 0;
    mScene.mHover = 0;
    const float picked = 9.0f / 255.0f; // (0 + 8 + 1) / 255

    // Step 1: twin loot parts carry their own items.
    mParts[0].mLootItemId = 1;
    // Twins normally light up together, but loot twins are two separate items. Hovering part 0
    // gives (3 + 8 + 1) / 255 there, while part 1 keeps (1 + 0 + 1) / 255.
    mParts[1].mLootItemId = 2;
    EXPECT_FLOAT_EQ(At(0), 12.0f / 255.0f); // quality 3, picked
    EXPECT_FLOAT_EQ(At(1), 2.0f / 255.0f);  // quality 1, plain
    // Without loot ids the parts leave the loot rule, which the tool and editable part steps need.
    mParts[0].mLootItemId = mParts[1].mLootItemId = 0;

    // Step 2: the limb tool.
    mParts[0].mLimbFlags = mParts[1].mLimbFlags = true;
    mScene.mLimbToolEnabled = true;
    EXPECT_FLOAT_EQ(At(0), picked);
    EXPECT_FLOAT_EQ(At(1), picked);
    mScene.mLimbToolEnabled = false;

    // Step 3: the weapon tool.
    mParts[0].mWeapon = mParts[1].mWeapon = true;
    mScene.mWeaponToolEnabled = true;
    EXPECT_FLOAT_EQ(At(1), picked);
    mScene.mWeaponToolEnabled = false;

    // Step 4: an editable part of the creature data.
    const std::vector<Zo::ResourceKey> editable = {{0x51, 0x52, 0x53}};
    // Only part 0 gets the key from the editable list. Part 1 is still picked, as the twin of the
    // hovered part.
    mParts[0].mAssetKey = {0x51, 0x52, 0x53};
    mScene.mHasCreatureAsset = true;
    // The scene stores just the address of the local list, so no value may be read from it after
    // this test's scope ends.
    mScene.mpEditableParts = &editable;
    EXPECT_FLOAT_EQ(At(1), picked);
    // Index -1 means that no part is hovered, and the twin loses its pick with it.
    mScene.mHover = -1;
    EXPECT_EQ(At(1), 1.0f);
}

// Writing twice must leave one entry that holds the last value. A second entry with the same id
// would make the result depend on which of them a reader finds first.
TEST(EditorHighlightEntryTest, EntryHoldsTheValueThenThreeZeros)
{
    cMaterialInfo info;
    WriteHighlightEntry(info, 0.5f);
    WriteHighlightEntry(info, 0.25f);
    ASSERT_EQ(info.GetEntries().size(), 1u);
    auto* block = dynamic_cast<cMIDataBlock*>(info.GetEntries()[0]);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->mId, 732);
    EXPECT_EQ(block->mPayloadSize, 16);
    // 0.25f little-endian is 00 00 80 3E.
    const uint8_t expected[16] = {0, 0, 0x80, 0x3E};
    // The initializer names four bytes and the language sets the other twelve to zero, so
    // comparing all 16 also proves the three zero floats behind the value.
    EXPECT_EQ(std::memcmp(block->Bytes(), expected, 16), 0);
}

// Plays both sides of a registration: it notes the names and stages it is told as the registry,
// and serves as the target that the callbacks draw to.
struct Recorder final : IEditorDrawCallbacks, IEditorDrawTarget
{
    void RegisterCallback(const char* name, Callback, void* context) override
    {
        mNames.push_back(name);
        // The context travels as a void pointer, so it must hold the address of the
        // IEditorDrawTarget base. With two bases that address differs from the one of the whole
        // Recorder.
        EXPECT_EQ(context, static_cast<IEditorDrawTarget*>(this));
    }
    void SetStageEnabled(uint32_t stage, bool on) override { mStages.push_back({stage, on}); }
    void RenderCreatureAnim(uint32_t, int32_t, IViewer* const*, FrameStatistics*) override {}
    void SetSkinModelColors() override {}
    const void* GetShadowData() override { return &mShadow; }
    std::vector<std::string> mNames;
    std::vector<std::pair<uint32_t, bool>> mStages;
    uint32_t mShadow = 7;
};

// The names are compared after the first registration, because the recorder appends and each
// further call would add eight more.
TEST(EditorDrawCallbacksTest, EightCallbacksInOrderAndTheCreatureStageByModelType)
{
    Recorder recorder;
    RegisterEditorDrawCallbacks(recorder, &recorder, true, 0x465C50BA);
    EXPECT_EQ(recorder.mNames,
              (std::vector<std::string>{"renderCreatureAnim", "setSkinModelColorsHack", "setMaterialControl",
                                        "pushShadowData", "popShadowData", "pushShadowControl", "popShadowControl",
                                        "DrawDebugEditor"}));
    RegisterEditorDrawCallbacks(recorder, &recorder, true, 0x465C50BB);
    RegisterEditorDrawCallbacks(recorder, &recorder, false, 0x465C50BA); // no creature information
    // Three registrations leave two entries, so one of them does not touch the stage at all. The
    // matching model type with creature information is the one that turns it on.
    EXPECT_EQ(recorder.mStages, (std::vector<std::pair<uint32_t, bool>>{{0x925CDF39, true}, {0x925CDF39, false}}));
}

TEST(EditorDrawCallbacksTest, MaterialControlGroupFourFollowsBitZeroAndShadowDataIsPublished)
{
    Recorder target;
    // Runs a callback straight from the table, found by its name, without any pipeline. A name
    // that is not in the table calls nothing and reports nothing.
    const auto call = [&](const char* name, uint32_t argument, void* context) {
        for (const sEditorDrawCallback& callback : kEditorDrawCallbacks)
            if (std::string(callback.mName) == name)
                callback.mFunction(context, argument, 0, nullptr, nullptr);
    };
    // Converted to the base pointer before it becomes a void pointer. Passing the address of the
    // Recorder itself would hand over its first base instead.
    IEditorDrawTarget* context = &target;
    // The two expected blocks differ in the last four floats only, which are group four. Argument
    // 2 is binary 10 and clears them, argument 3 is binary 11 and sets them, so bit 1 has no say.
    const float ones[16] = {1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 1, 1, 1, 1};
    const float zeros[16] = {1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0};
    call("setMaterialControl", 2, context);
    EXPECT_EQ(std::memcmp(EditorMaterialControlBlock(), zeros, sizeof zeros), 0);
    EXPECT_EQ(GetShaderData(681), EditorMaterialControlBlock());
    call("setMaterialControl", 3, context);
    EXPECT_EQ(std::memcmp(EditorMaterialControlBlock(), ones, sizeof ones), 0);
    // The block still holds the ones written for argument 3, which shows that a call without a
    // context returns before it writes.
    call("setMaterialControl", 2, nullptr); // no context: nothing
    EXPECT_EQ(std::memcmp(EditorMaterialControlBlock(), ones, sizeof ones), 0);

    call("pushShadowData", 0, context);
    EXPECT_EQ(GetShaderData(547), &target.mShadow);
    call("popShadowData", 0, context);
    EXPECT_EQ(GetShaderData(547), nullptr);
    // The push publishes a pointer to a zero word, and the pop withdraws the pointer rather than
    // changing the word.
    call("pushShadowControl", 0, context);
    ASSERT_NE(GetShaderData(676), nullptr);
    EXPECT_EQ(*static_cast<const uint32_t*>(GetShaderData(676)), 0u);
    call("popShadowControl", 0, context);
    EXPECT_EQ(GetShaderData(676), nullptr);
    call("DrawDebugEditor", 0, context);
}

// The default name is used both without a property list and with a list that lacks the property.
// Only a stored value replaces it.
TEST(EditorBackdropTest, TheLevelComesFromTheEditorPropertiesOrTheDefault)
{
    EXPECT_EQ(EditorBackdropLevelName(nullptr), "Lobby_Spaceship_Veski.level");
    auto* list = new cPropertyList;
    list->AddRef();
    EXPECT_EQ(EditorBackdropLevelName(list), "Lobby_Spaceship_Veski.level");
    const std::string level = "Test.Level";
    ZoVariant name;
    name.SetString8(&level);
    list->SetProperty(kBackdropLevelProperty, name);
    EXPECT_EQ(EditorBackdropLevelName(list), "Test.Level");
    list->Release();
}

TEST(EditorBackdropTest, TheSampleCreatureConfigurationsNameTheSampleLevel)
{
    // The game's own creature configuration and the animal creature's.
    for (const char* name : {"GameCreature.txt", "AnimalCreature.txt"})
    {
        std::ifstream file(QmTest::TestPath("QM_SOURCE_DIR") + "/data/default/Properties/Editor/" + name);
        // A failed ASSERT leaves the test at once. It stands before the counted objects are made,
        // so a missing file leaks nothing.
        ASSERT_TRUE(file.good()) << name;
        std::stringstream text;
        text << file.rdbuf();
        auto* list = new cPropertyList;
        list->AddRef();
        LineScript::Parser* parser = LineScript::CreateParser();
        parser->AddRef();
        cPropertyTextReader reader;
        reader.ReadText(text.str(), *parser, *list);
        // The parser is needed only while the text is read. The values are in the list by then, so
        // it can go before they are checked.
        parser->Release();
        EXPECT_EQ(EditorBackdropLevelName(list), "Test.Level") << name;
        list->Release();
    }
}

} // namespace

namespace {

// Offers a model world that knows model 100 and an editor world built on top of it. The model must
// be described before an instance of it is made.
class PartMaterialInfoTest : public ModelWorldTest::Fixture
{
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        mWorld = MakeWorld();
        mWorld->SetEnabled(true);
        SetLodKeys(Describe(100), {{0, 2}});
        mEditor = new cEditorModelWorld(mWorld);
        mEditor->AddRef();
    }
    void TearDown() override
    {
        // The editor world was built on the model world, so it is let go before the base fixture
        // takes its worlds down.
        mEditor->Release();
        Fixture::TearDown();
    }
    cModelWorld* mWorld = nullptr;
    cEditorModelWorld* mEditor = nullptr;
};

TEST_F(PartMaterialInfoTest, APartsRenderObjectGetsOneMaterialInformationAndAPartWithoutNone)
{
    auto* made = new cEditorRigblock;
    made->AddRef();
    cEditorRigblock& part = *made;
    EXPECT_EQ(EditorPartMaterialInfo(part), nullptr); // no world, no render object
    part.mpModelWorld = mEditor;
    EXPECT_EQ(EditorPartMaterialInfo(part), nullptr); // no render object
    EditorInstance* instance = mEditor->CreateInstance(100, ModelWorldTest::kModels, 2);
    ASSERT_NE(instance, nullptr);
    part.mpModelInstance = instance;
    const ModelHandle handle = mEditor->GetModelOf(instance);
    // Shows that the object had no material information yet, so the one found below was made by
    // the call.
    ASSERT_EQ(mWorld->GetMaterialOverride(handle, -1), nullptr);
    cMaterialInfo* info = EditorPartMaterialInfo(part);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(mWorld->GetMaterialOverride(handle, -1), info); // the render object's own
    EXPECT_EQ(EditorPartMaterialInfo(part), info);            // made once
    WriteHighlightEntry(*info, 0.5f);
    EXPECT_EQ(mWorld->GetMaterialOverride(handle, -1)->FindData(kHighlightEntry), 0);
    // The part forgets the instance and the world before the instance is freed, so its own release
    // finds no pointer to a freed object.
    part.mpModelInstance = nullptr;
    part.mpModelWorld = nullptr;
    mEditor->FreeInstance(instance);
    made->Release();
}

} // namespace

namespace {

// A state machine without states whose steps are logged.
class LoggingMachine final : public cStateMachine
{
public:
    explicit LoggingMachine(cCallLog& log) : mLog(log) {}
    void Update() override { mLog.Add("machine.update"); }
    void PostUpdate() override { mLog.Add("machine.postUpdate"); }

protected:
    // The machine can have a current state id without a state object, which is all the frame test
    // needs.
    cState* CreateState(int32_t) override { return nullptr; }

private:
    // Kept as a reference, so the log must outlive the machine. The test declares the fakes first
    // for that reason.
    cCallLog& mLog;
};

TEST(EditorGameFrameTest, StartingTurnsTheFeaturesOnRegistersWithThePipelineAndStartsTheGameGraphics)
{
    cFakeNeighbours fakes;
    void* savedMaterials = GetMaterialManager();
    SetMaterialManager(nullptr);
    // Without the pipeline: the features and the game graphics still start.
    EXPECT_FALSE(StartEditorGameGraphics(nullptr, true, kCreatureModelType));
    EXPECT_EQ(fakes.mLog.Lines(),
              (std::vector<std::string>{"render.set 15 1", "render.set 29 1", "graphics.event 38311bdc"}));

    auto* materials = new Materials::cMaterialManager();
    SetMaterialManager(materials);
    // The test and the manager's slot each count for themselves, which is why the slot is emptied
    // and the pipeline released separately below.
    auto* pipeline = new Materials::cScriptRenderer; // starts with the test's reference
    materials->SetPipeline(cAppModeEditor::kEditorPipeline, pipeline);
    EXPECT_EQ(EditorRenderPipeline(), pipeline);
    fakes.mLog.Clear();
    EXPECT_TRUE(StartEditorGameGraphics(nullptr, true, kCreatureModelType));
    EXPECT_EQ(pipeline->GetCallbacks().size(), 8u);
    EXPECT_EQ(fakes.mLog.Lines().back(), "graphics.event 38311bdc");
    materials->SetPipeline(cAppModeEditor::kEditorPipeline, nullptr);
    pipeline->Release();
    // The former manager is put back before this one is released, so the global pointer never
    // names a deleted object.
    SetMaterialManager(savedMaterials);
    materials->Release();
}

// Calls the custom function of that name as a pipeline's script does.
void CallCustom(RecordingPipeline& pipeline, const char* name, uint32_t argument)
{
    auto found = pipeline.mCustom.find(name);
    // ASSERT returns from this helper alone. The calling test goes on after the failure, but the
    // missing entry is not called.
    ASSERT_NE(found, pipeline.mCustom.end()) << name;
    found->second.first(found->second.second, argument, 0, nullptr, nullptr);
}

// The editor pipeline of the data is a Lua one: the eight callbacks go into its "Custom" table
// (so the editor does not clear the frame its pipeline began), each reaching the mode; its
// stages are its options; the mode's release takes the eight out again and lets it go.
TEST(EditorGameFrameTest, ALuaEditorPipelineTakesTheCallbacksAsCustomFunctionsUntilTheyAreReleased)
{
    cFakeNeighbours fakes;
    void* savedMaterials = GetMaterialManager();
    auto* materials = new Materials::cMaterialManager();
    SetMaterialManager(materials);
    // Lives on the stack and only counts its references. The manager must drop it before the scope
    // ends, which the count of 0 near the end confirms.
    RecordingPipeline pipeline;
    materials->SetPipeline(cAppModeEditor::kEditorPipeline, &pipeline);
    // The two lookups exclude each other: a pipeline that is not a cScriptRenderer is found only
    // as a script pipeline.
    EXPECT_EQ(EditorRenderPipeline(), nullptr);
    EXPECT_EQ(EditorScriptPipeline(), &pipeline);

    Recorder target;
    EXPECT_TRUE(StartEditorGameGraphics(&target, true, kCreatureModelType));
    std::vector<std::string> names;
    for (const auto& [name, entry] : pipeline.mCustom)
        names.push_back(name);
    // Walking the table gives the names in byte order, with the capital D first, and not in the
    // order in which they were registered.
    EXPECT_EQ(names, (std::vector<std::string>{"DrawDebugEditor", "popShadowControl", "popShadowData",
                                               "pushShadowControl", "pushShadowData", "renderCreatureAnim",
                                               "setMaterialControl", "setSkinModelColorsHack"}));
    CallCustom(pipeline, "pushShadowData", 0);
    EXPECT_EQ(GetShaderData(547), &target.mShadow);
    CallCustom(pipeline, "popShadowData", 0);
    EXPECT_EQ(GetShaderData(547), nullptr);
    EXPECT_TRUE(SetEditorPipelineStage(cAppModeEditor::kBuildStage, true));
    EXPECT_EQ(pipeline.mSet, (std::vector<std::pair<uint32_t, bool>>{{kCreatureStage, true},
                                                                     {cAppModeEditor::kBuildStage, true}}));
    EXPECT_EQ(pipeline.mRefs, 2); // the manager's and the callbacks'

    ReleaseEditorDrawCallbacks();
    EXPECT_TRUE(pipeline.mCustom.empty());
    EXPECT_EQ(pipeline.mRefs, 1);
    materials->SetPipeline(cAppModeEditor::kEditorPipeline, nullptr);
    EXPECT_EQ(pipeline.mRefs, 0);
    EXPECT_FALSE(SetEditorPipelineStage(cAppModeEditor::kBuildStage, false));
    SetMaterialManager(savedMaterials);
    materials->Release();
}

TEST(EditorGameFrameTest, AFrameRunsTheStateMachineOnlyWithACurrentStateThenTheGraphicsAndTheUI)
{
    cFakeNeighbours fakes;
    LoggingMachine machine(fakes.mLog);
    fakes.mClient.mpMachine = &machine;
    // The counter is global and earlier tests may have moved it, so the test compares differences
    // and not absolute counts.
    const uint64_t frames = Gameplay::GetGlobalFrameCount();
    AdvanceEditorGameClock();
    EXPECT_EQ(Gameplay::GetGlobalFrameCount(), frames + 1);
    RunEditorGameFrame(); // no current state yet; the clock is the mode's first step
    EXPECT_EQ(Gameplay::GetGlobalFrameCount(), frames + 1);
    EXPECT_EQ(fakes.mLog.Lines(), (std::vector<std::string>{"render.set 29 1", "client.visibleSet", "graphics.frame 0",
                                                            "ui.update", "triggers.update"}));
    // Gives the machine a current state id, which is what the frame checks before it runs the two
    // machine steps.
    machine.Start();
    ASSERT_NE(machine.GetCurrentId(), kStateNone);
    fakes.mLog.Clear();
    RunEditorGameFrame();
    EXPECT_EQ(fakes.mLog.Lines(),
              (std::vector<std::string>{"render.set 29 1", "client.visibleSet", "machine.update", "machine.postUpdate",
                                        "graphics.frame 0", "ui.update", "triggers.update"}));
    // The client must forget the machine before it is shut down and leaves the stack.
    fakes.mClient.mpMachine = nullptr;
    machine.Shutdown();
}

} // namespace
