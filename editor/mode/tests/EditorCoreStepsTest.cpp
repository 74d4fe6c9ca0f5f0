// The sub-mode ambience, the model name text, the geometry complexity score, the first-use
// callout, the refresh of an adopted model's parts and the thumbnail layers.

#include "editor/mode/tests/support/EditorModeTestSupport.h"
#include "editor/mode/tests/support/RecordingSaveServices.h"

#include "editor/model/EditorEffectPlayer.h"
#include "editor/model/EditorModel.h"
#include "editor/model/EditorSingletons.h"
#include "editor/model/tests/support/FakeEffectsManager.h"
#include "editor/parts/EditorRigblock.h"
#include "graphics/world/models/ModelWorldManager.h"

#include "editor/ui/PaletteTabs.h"

#include "app/kernel/AppServiceTables.h"
#include "Core/AxlKernel/messaging/MessageBasicRC.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace editormodetest;
using Calls = std::vector<std::string>;

// Checks separate steps of the editor mode by calling them, or the mode changes and messages that
// lead to them, and then reading what fakes recorded. The ambience tests go through an effect
// player that the fixture installs as the global one and takes away again. The callout and name
// tests read a recording of the save services, and the layer test swaps in its own model manager
// and puts the earlier one back.
constexpr uint32_t kBuild = cAppModeEditorBase::kEffectBuildAmbience;
constexpr uint32_t kPaint = cAppModeEditorBase::kEffectPaintAmbience;

struct CoreSteps : EditorModeFixture
{
    void SetUp() override
    {
        EditorModeFixture::SetUp();
        player = new cEditorEffectPlayer;
        player->AddRef();
        SetEditorEffectPlayer(player);
    }
    void TearDown() override
    {
        // The global pointer is cleared before the player's reference is dropped, so nothing can
        // reach the player through it afterwards.
        SetEditorEffectPlayer(nullptr);
        player->Release();
        // The recording services are locals of the test bodies and are gone by now, so the mode
        // must let go of the pointer before the base teardown runs.
        mode->SetSaveServices(nullptr);
        EditorModeFixture::TearDown();
    }
    // The calls of the effect made for the id (null when none was made).
    const FakeEffectInstance* Made(uint32_t id) const
    {
        // Returns the first match. The ambience makes one effect per id and replays it, so that
        // effect's mCalls holds its whole history.
        for (const auto& effect : effects.mMade)
            if (effect->mId == id)
                return effect.get();
        return nullptr;
    }

    FakeEffectsManager effects;
    cEditorEffectPlayer* player = nullptr;
};

TEST_F(CoreSteps, TheAmbienceHoldsBothAndPlaysAgainWhatTheSubModeAndThePaletteCallFor)
{
    mode->mbPaintPaletteShown = 1;
    mode->PlaySubModeAmbience(0); // a build sub-mode with the paint palette shown: both start
    ASSERT_EQ(effects.mMade.size(), 2u);
    EXPECT_EQ(effects.mMade[0]->mId, kPaint);
    EXPECT_EQ(effects.mMade[1]->mId, kBuild);
    EXPECT_NE(player->FindEffect(kPaint), nullptr);
    EXPECT_NE(player->FindEffect(kBuild), nullptr);

    // The step holds both effects and then starts the ones that are called for. The paint effect
    // therefore gains "stop 1" and "start 1", while the build effect gains just "stop 1". A newly
    // made effect gets "start 0" and a replayed one "start 1".
    mode->PlaySubModeAmbience(1); // paint: the build ambience is held, the paint one restarts
    EXPECT_EQ(effects.mMade.size(), 2u);
    EXPECT_EQ(Made(kPaint)->mCalls, (Calls{"transform", "start 0", "stop 1", "start 1"}));
    EXPECT_EQ(Made(kBuild)->mCalls, (Calls{"transform", "start 0", "stop 1"}));

    mode->mbPaintPaletteShown = 0;
    mode->PlaySubModeAmbience(0); // palette hidden: the paint ambience stays held
    EXPECT_EQ(effects.mMade.size(), 2u);
    EXPECT_EQ(Made(kPaint)->mCalls.back(), "stop 1");
    // Two stops stand in a row because the build effect was held in the paint step and again at
    // the start of this one, before its restart.
    EXPECT_EQ(Made(kBuild)->mCalls, (Calls{"transform", "start 0", "stop 1", "stop 1", "start 1"}));
}

TEST_F(CoreSteps, EnteringTheEditAndItsSubModesAndAPaletteTabPlayTheAmbience)
{
    ASSERT_TRUE(manager->SetModeById(kEditorsModeId));
    ASSERT_NE(Made(kBuild), nullptr); // the graphics set-up plays sub-mode 0's ambience
    EXPECT_EQ(Made(kPaint), nullptr);
    ASSERT_TRUE(mode->SetSubMode(1, false));
    EXPECT_EQ(Made(kBuild)->mCalls.back(), "stop 1");

    // Entering the paint sub-mode with the palette hidden made no paint effect. The call list
    // checked below begins with "transform", which shows that the tab message made it.
    mode->mbPaintPaletteShown = 1;
    OV::MessageBasicRC tab(kMsgPaletteTabSelected);
    mode->HandleMessage(kMsgPaletteTabSelected, &tab);
    ASSERT_NE(Made(kPaint), nullptr);
    EXPECT_EQ(Made(kPaint)->mCalls, (Calls{"transform", "start 0"}));

    ASSERT_TRUE(mode->SetSubMode(2, false)); // outside paint mode a tab plays nothing
    // Counted after the sub-mode change, which may itself stop or start effects, so that a
    // difference can come from the tab message alone. The palette flag is still 1 here, so it is
    // the sub-mode that keeps the tab quiet.
    const size_t made = effects.mMade.size();
    const size_t paintCalls = Made(kPaint)->mCalls.size();
    mode->HandleMessage(kMsgPaletteTabSelected, &tab);
    EXPECT_EQ(effects.mMade.size(), made);
    EXPECT_EQ(Made(kPaint)->mCalls.size(), paintCalls);
}

TEST_F(CoreSteps, TheModelNameTextIsKeptAndGivenToTheNamePanelWhenThereIsOne)
{
    mode->SetModelNameText(u"Grimble");
    EXPECT_EQ(mode->GetModelNameText(), u"Grimble");
    cRecordingSaveServices services;
    mode->SetSaveServices(&services);
    mode->SetModelNameText(u"Quill");
    EXPECT_EQ(mode->GetModelNameText(), u"Quill");
    // "Grimble" is absent: setting the services does not hand over a name that was stored earlier.
    EXPECT_EQ(services.mNameTexts, (std::vector<std::u16string>{u"Quill"}));
}

TEST(GeometryComplexityScore, TheLargerOfATenthPercentOfTheSecondCountsAndAFiftiethOfAPercentOfTheFirst)
{
    using Groups = std::vector<std::vector<cAppModeEditorBase::FaceGroupCounts>>;
    // The outer list is the meshes and the inner one their face groups, each with a first and a
    // second count. Counts are summed over the meshes: in the third case the firsts give 300 and
    // the seconds 400, so 0.4 wins over 0.06.
    struct Case
    {
        Groups mMeshes;
        float mScore;
    };
    const Case cases[] = {
        {{}, 0.0f},
        {{{{1000, 0}}}, 0.2f},                          // 0.0002 x 1000
        {{{{100, 300}}, {{200, 100}}}, 0.4f},           // max(0.001 x 400, 0.0002 x 300)
        {{{{10000, 1}}, {}}, 2.0f},                     // max(0.001 x 1, 0.0002 x 10000)
        {{{{4000000000u, 0}, {4000000000u, 0}}}, 1.6e6f}, // 8e9 does not wrap
    };
    // In the last case the firsts add up to 8,000,000,000, and 0.0002 of that is 1.6e6. A 32-bit
    // sum would wrap to 3,705,032,704 and score about 741,000.
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(cAppModeEditorBase::GeometryComplexityScore(c.mMeshes), c.mScore);
}

TEST_F(CoreSteps, TheFirstUseCalloutShowsOnTheFirstEntryOfCategoriesZeroAndOneOnly)
{
    struct Case
    {
        uint32_t mInfoType;
        bool mbCallouts;
        uint8_t mbUsageCounters;
        Calls mFirst; // on the first entry; a second entry shows nothing
    };
    const Calls shown0{"first-use callout 0", "refresh hints 0 1"};
    const Calls shown1{"first-use callout 1", "refresh hints 0 1"};
    // Three conditions must hold together: category 0 or 1, a callout manager, and usage counters
    // on the creature info. The last two cases each take one condition away from the second.
    const Case cases[] = {
        {0x1D2EC0A0u, true, 1, shown0},  // category 0
        {0x465C50BAu, true, 1, shown1},  // category 1
        {0xBDD15F3Du, true, 1, {}},      // category 2
        {0x465C50BAu, false, 1, {}},     // no callout manager
        {0x465C50BAu, true, 0, {}},      // no usage counters
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mInfoType);
        // A new mode for each case, so that no case starts with an entry already made by an
        // earlier one.
        auto* fresh = new cTestEditorMode;
        fresh->AddRef();
        manager->AddMode(fresh, 0x7E570001u, "Fresh");
        cRecordingSaveServices services;
        services.mbCallouts = c.mbCallouts;
        fresh->SetSaveServices(&services);
        auto* info = new cEditorCreatureInfo;
        // The cast is needed because the field is signed and an id such as 0xBDD15F3D is above the
        // largest int32_t.
        info->mModelType = int32_t(c.mInfoType);
        info->mbUsageCounters = c.mbUsageCounters;
        fresh->SetCreatureInfo(info);
        ASSERT_TRUE(manager->SetModeById(0x7E570001u));
        EXPECT_EQ(services.mCalls, c.mFirst);
        // Leaving for another mode makes the next SetModeById a real second entry. The log is
        // cleared after leaving, so calls made on the way out do not count against that entry.
        ASSERT_TRUE(manager->SetModeById(kTrundleModeId));
        services.mCalls.clear();
        ASSERT_TRUE(manager->SetModeById(0x7E570001u));
        EXPECT_TRUE(services.mCalls.empty());
        // The mode is left before it is removed, so the manager never removes its current mode.
        // The services are unhooked next because they end with this pass of the loop.
        ASSERT_TRUE(manager->SetModeById(kTrundleModeId));
        manager->RemoveMode(0x7E570001u);
        fresh->SetSaveServices(nullptr);
        fresh->Release();
    }
}

TEST_F(CoreSteps, AnAdoptedModelsPartsShowTheirSelectionAgain)
{
    ASSERT_TRUE(manager->SetModeById(kEditorsModeId));
    auto* model = new cEditorModel;
    model->AddRef();
    auto* part = new cEditorRigblock;
    part->AddRef();
    model->AddRigblock(part);
    // Written straight to the field, so the applied state stays at 0 and the change seen after
    // SetModel can come only from the adoption.
    part->mbSelected = 1; // selected, but not yet shown as selected
    ASSERT_EQ(part->mAppliedSelected, 0);
    mode->SetModel(model);
    EXPECT_EQ(part->mAppliedSelected, 1);
    part->Release();
    model->Release();
}

TEST_F(CoreSteps, ThumbnailLayersByTheBakeSettingAndTheLayerTablesBits)
{
    auto* models = new cModelWorldManager;
    models->AddRef();
    // The earlier manager is kept so that it can be put back before this one is released;
    // otherwise the global would point at a released object.
    void* previous = GetModelManager();
    SetModelManager(models);
    // Bits in this order: handles 0, model 1, parts 2, skin 3.
    for (uint32_t id : {cAppModeEditorBase::kLayerHandles, cAppModeEditorBase::kLayerModel,
                        cAppModeEditorBase::kLayerParts, cAppModeEditorBase::kLayerSkin})
        models->GetTagBit(id, nullptr);
    // The masks are the layer bits joined. In the first case parts, model and skin give 2 + 4 + 8
    // = 0xE, and the handles give 0x1. In the second the baked layer is bit 4, 0x10, and the
    // excluded handles and unbaked layer are 0x1 + 0x20 = 0x21.
    struct Case
    {
        bool mbBake;
        bool mbSavedCopy;
        std::vector<uint32_t> mInclude;
        std::vector<uint32_t> mExclude;
        uint64_t mIncludeMask;
        uint64_t mExcludeMask;
    };
    // Unknown ids take the next bits: the saved copy's baked layer 4, the unbaked one 5 and the
    // live baked layer 6.
    const Case cases[] = {
        {false, true, {0x9138FD8Du, 0x04FE3913u, 0x0FEB8DF2u}, {0x0FE39DE0u}, 0xEu, 0x1u},
        {true, true, {0x509991E7u}, {0x0FE39DE0u, 0x026F3933u}, 0x10u, 0x21u},
        {true, false, {0x509991E6u}, {0x0FE39DE0u, 0x026F3933u}, 0x40u, 0x21u},
    };
    // The cases depend on their order, since an id gets its bit when it is first asked for. The
    // second case uses up bits 4 and 5, included layer first, which leaves bit 6, 0x40, for the
    // third.
    for (const Case& c : cases)
    {
        mode->mSettings.mbBakeTexturesOnSave = c.mbBake;
        EditorThumbnailRequest request;
        mode->SetThumbnailLayers(request, c.mbSavedCopy);
        EXPECT_EQ(request.mIncludeLayers, c.mInclude);
        EXPECT_EQ(request.mExcludeLayers, c.mExclude);
        EXPECT_EQ(request.mIncludeMask, c.mIncludeMask);
        EXPECT_EQ(request.mExcludeMask, c.mExcludeMask);
    }
    SetModelManager(previous);
    models->Release();

    // A full table leaves the ids it has no bit for out of the masks.
    auto* full = new cModelWorldManager;
    full->AddRef();
    SetModelManager(full);
    // 64 ids take up every bit of the 64-bit masks, and none of them is a layer id that the
    // request uses.
    for (uint32_t id = 1; id <= 64; ++id)
        full->GetTagBit(id, nullptr);
    mode->mSettings.mbBakeTexturesOnSave = false;
    EditorThumbnailRequest request;
    mode->SetThumbnailLayers(request, true);
    // The id list is filled whether or not a bit was found, so a zero mask does not mean that no
    // layers were asked for.
    EXPECT_EQ(request.mIncludeLayers.size(), 3u);
    EXPECT_EQ(request.mIncludeMask, 0u);
    EXPECT_EQ(request.mExcludeMask, 0u);
    SetModelManager(previous);
    full->Release();
}

} // namespace
