// The program's effects for model views: a view given an effect id gets an effects renderer of
// its own over the program's renderer system, drawing through the view's viewer, and an effects
// world of the effects manager whose effects draw through that renderer; clearing the view's
// world takes both away again.

#include "app/shell/ModelViewEffects.h"
#include "ui/windows/render/UILayeredObject.h"
#include "ui/windows/render/UIModelView.h"

#include "app/kernel/AppServiceTables.h"
#include "effects/world/EffectsManager.h"
#include "graphics/objects/effects_renderer/EffectsRenderer.h"
#include "graphics/objects/effects_renderer/EffectsRendererServices.h"
#include "graphics/objects/effects_renderer/EffectsRendererSystem.h"
#include "graphics/world/Viewer.h"
#include "graphics/world/models/ModelWorldManager.h"

#include <gtest/gtest.h>

namespace {

using namespace OV::UI;

// Both ids are arbitrary. No collection is added to the effects manager here, so the tests check
// the renderer and the worlds, not an effect that plays.
constexpr uint32_t kWorld = 0x5EE0101u;
constexpr uint32_t kEffect = 0x0E1A5E02u;

// The view's viewer, a real one.
class cPlainViewer final : public IUIObjectViewer
{
public:
    // Points into this object, so the result is good only while the view keeps the viewer it was
    // given.
    IViewer* GetViewer() override { return &mViewer; }
    void SetViewport(int32_t, int32_t, int32_t, int32_t) override {}
    void SetAspectRatio(float) override {}
    cViewer mViewer;
};

class UIModelViewProgramEffectsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Plexa::SetEffectsRendererSystem(&mSystem);
        mEffects = new Plexa::cEffectsManager;
        // Made with one reference, the test's.
        SetEffectsManager(mEffects);
        // The view makes its effects through this slot; with it empty the model world still shows,
        // but without effects.
        ModelViewEffectsMakerSlot() = &MakeModelViewEffects;
        mModels = new cModelWorldManager;
        mModels->AddRef();
        ASSERT_TRUE(mModels->Initialize());
    }
    void TearDown() override
    {
        // The views are locals of the test bodies and are gone by now, so the slot and the globals
        // can be cleared before what they point to is released.
        ModelViewEffectsMakerSlot() = nullptr;
        SetEffectsManager(nullptr);
        mEffects->Release();
        Plexa::SetEffectsRendererSystem(nullptr);
        mModels->Shutdown();
        mModels->Release();
    }
    Plexa::cEffectsRendererSystem mSystem;
    Plexa::cEffectsManager* mEffects = nullptr;
    cModelWorldManager* mModels = nullptr;
};

TEST_F(UIModelViewProgramEffectsTest, TheViewsEffectsWorldDrawsThroughARendererOfItsOwnOnTheViewsViewer)
{
    auto* viewer = new cPlainViewer;
    UIModelView view(viewer, mModels);
    ASSERT_TRUE(view.SetModelWorld(kWorld, kEffect, nullptr));
    ASSERT_NE(view.GetEffects(), nullptr);
    // One layer is the model world, the other the effects renderer's.
    EXPECT_EQ(view.GetRenderLayerCount(), 2u);

    Plexa::cEffectsWorld* world = mEffects->GetWorld(kWorld);
    ASSERT_NE(world, nullptr) << "the effects manager keeps the view's effects world under its world id";
    // The cast gives null both for a world with no draw set and for a draw of another type, so the
    // next check covers both.
    auto* renderer = dynamic_cast<Plexa::cEffectsRenderer*>(world->GetEffectsDraw());
    ASSERT_NE(renderer, nullptr);
    EXPECT_NE(renderer, GetGlobalEffectsRenderer()) << "a renderer of the view's own";
    EXPECT_EQ(renderer->GetViewer(), &viewer->mViewer);
    EXPECT_EQ(mEffects->GetEffectsDraw(), nullptr) << "the manager's other worlds keep their renderer";

    view.ClearModelWorld();
    EXPECT_EQ(view.GetEffects(), nullptr);
    EXPECT_EQ(view.GetRenderLayerCount(), 0u);
    EXPECT_EQ(mEffects->GetWorld(kWorld), nullptr) << "the effects world goes with the view's world";
}

TEST_F(UIModelViewProgramEffectsTest, AnEffectsWorldAlreadyUnderTheIdIsLeftToItsOwner)
{
    // Made before the view, with no draw set, so a draw found on it later could only have come
    // from the view.
    Plexa::cEffectsWorld* other = mEffects->CreateWorld(kWorld, "other");
    UIModelView view(new cPlainViewer, mModels);
    // Still succeeds: the id is taken among the effects worlds only, and the model world manager
    // has none under it.
    ASSERT_TRUE(view.SetModelWorld(kWorld, kEffect, nullptr));
    EXPECT_EQ(mEffects->GetWorld(kWorld), other);
    EXPECT_EQ(other->GetEffectsDraw(), nullptr);
    view.ClearModelWorld();
    EXPECT_EQ(mEffects->GetWorld(kWorld), other);
}

TEST_F(UIModelViewProgramEffectsTest, WithoutTheEffectsManagerOrTheRendererSystemTheViewHasNoEffects)
{
    // Pass 0 takes away the manager, pass 1 the renderer system. Each pass sets both globals, so
    // pass 1 gets the manager back.
    for (int without = 0; without < 2; ++without) {
        SetEffectsManager(without == 0 ? nullptr : mEffects);
        Plexa::SetEffectsRendererSystem(without == 1 ? nullptr : &mSystem);
        // Local to the pass: its end destroys the model world, which frees kWorld for the next
        // one.
        UIModelView view(new cPlainViewer, mModels);
        ASSERT_TRUE(view.SetModelWorld(kWorld, kEffect, nullptr)) << without;
        EXPECT_EQ(view.GetEffects(), nullptr) << without;
        // The model world's layer alone, against two when the effects are made.
        EXPECT_EQ(view.GetRenderLayerCount(), 1u) << without;
    }
}

} // namespace
