// The hub's life: creation in order, the frame, the minimap lists, the level reset and the
// shutdown in order.

#include "graphics/objects/hub/tests/HubTestSupport.h"

#include "graphics/objects/hub/LootModelMessageHandler.h"
#include "graphics/objects/hub/TerrainSurface.h"

#include "app/kernel/NeighbourServices.h"
#include "client/audio/SoundTriggers.h"
#include "client/game/GameGraphicsCreator.h"
#include "effects/world/EffectsWorld.h"
#include "graphics/world/models/AttachmentModelWorld.h"
#include "graphics/world/models/ModelWorld.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace HubTest;

namespace {

// The clock's functions are lambdas without captures, so the values they read have to live at
// namespace scope. They therefore outlast a single test and must be reset for the next one.
bool gPaused = false;
float gSimulationSeconds = 0.0f;
const cGameGraphicsClock kClock = {[] { return gSimulationSeconds; }, [] { return gPaused; }};

// The hub fixture with a clock the tests set by hand. The clock is installed after the base set-up
// and taken away before the base tear-down, so no test leaves a paused or advanced clock behind.
struct GameGraphicsTest : HubFixture
{
    void SetUp() override
    {
        HubFixture::SetUp();
        gPaused = false;
        gSimulationSeconds = 0.0f;
        cGameGraphics::SetClock(&kClock);
    }
    void TearDown() override
    {
        // Some tests make the hub current and do not undo it themselves, and a failed ASSERT
        // returns early, so the current hub is cleared here in any case.
        cGameGraphics::SetCurrent(nullptr);
        cGameGraphics::SetClock(nullptr);
        HubFixture::TearDown();
    }
};

} // namespace

TEST_F(GameGraphicsTest, InitialisationMakesTheRenderersInOrderWithTheirTags)
{
    MakeHub();
    const Log expected = {
        "make OV_Graphics/cStatTrackingListener",
        "make OV_Graphics/paintEffects",
        "make OV_Graphics/ModelRenderer",
        "make OV_Graphics/LightRenderer",
        "make OV_Graphics/GlobalShadowRenderer",
        "make OV_Graphics/SpotShadowRenderer",
        "make OV_Graphics/WaterRenderer",
        "make OV_Graphics/GrassRenderer",
        "make OV_Graphics/DecalRenderer",
        "make OV_Graphics/MiniMapRenderer",
        "make OV_Graphics/AuraRenderer",
        "make OV_Graphics/GammaRamp",
        "make OV_Graphics/DecalManager with decal renderer",
        "decal manager startup",
        "make OV_Graphics/OccluderManager",
        "lights slot parallel0 0",
        "lights slot parallel1 1",
        "lights slot parallel2 2",
        "make OV_Graphics/WebLayer",
        "web start",
        "make OV_Graphics/ModelRendererCheat",
        "cheats current models lights",
    };
    // The size is checked with an ASSERT because the next line forms an iterator that far into the
    // log, which would run past the end of a shorter one. Only the beginning is compared; later
    // entries are free to follow.
    ASSERT_GE(mLog.size(), expected.size());
    EXPECT_EQ(Log(mLog.begin(), mLog.begin() + long(expected.size())), expected);
    // The shadow renderers get their targets, then the light renderer both of them.
    EXPECT_NE(std::find(mLog.begin(), mLog.end(), "lights shadow renderers global spot"), mLog.end());
    EXPECT_EQ(mHub->GetModelRenderer()->GetOccluderManager(), mHub->GetOccluderManager());
    // The decal manager is the effects manager's default one (priority -1).
    EXPECT_EQ(mManager->GetDecalManager(-1), &mMakers.mDecals);
    // No update has run yet. Zero is the number before the first frame and does not come back when
    // the counter wraps, see FrameNumberSkipsZero.
    EXPECT_EQ(mHub->GetFrameNumber(), 0u);
}

TEST_F(GameGraphicsTest, InitialisationRegistersTheThreeSurfacesAndTheWorlds)
{
    MakeHub();
    // The ids do not run in the order of the kinds: the id ending in 2A is kind 2 and the one
    // ending in 29 is kind 3.
    const struct
    {
        uint32_t id;
        int32_t kind;
    } surfaces[] = {{0x2E892928, 1}, {0x2E89292A, 2}, {0x2E892929, 3}};
    for (const auto& s : surfaces)
    {
        // The cast gives null both for an id that is not registered and for a surface of another
        // type, so the one ASSERT covers both before the kind is read.
        auto* surface = dynamic_cast<cTerrainSurface*>(mManager->FindSurface(s.id, 0));
        ASSERT_NE(surface, nullptr) << std::hex << s.id;
        EXPECT_EQ(surface->GetKind(), s.kind);
    }
    ASSERT_NE(mHub->GetEffectsWorld(), nullptr);
    EXPECT_EQ(mManager->GetWorld(cGameGraphics::kEffectsWorldId), mHub->GetEffectsWorld());
    ASSERT_NE(mHub->GetModelWorld(), nullptr);
    EXPECT_EQ(mModels->GetWorld(cGameGraphics::kModelWorldId), mHub->GetModelWorld());
    EXPECT_EQ(mHub->GetAnimationWorld(), nullptr);
    EXPECT_EQ(mServer.GetHandlerCount(kMessageEffectsModelOwner), 1u);
    EXPECT_EQ(mServer.GetHandlerCount(kMessageEffectsModelLoaded), 1u);
    // A record carries its own place in the pool, so record i must say i. That holds from the
    // start, while no record is in use.
    for (uint32_t i = 0; i < cGameGraphics::kLightRecords; ++i)
        EXPECT_EQ(mHub->GetLightRecord(i)->mPoolIndex, int32_t(i));
    EXPECT_EQ(mHub->GetLightRecordsInUse(), 0u);
}

TEST_F(GameGraphicsTest, HighlightColoursAndToonControl)
{
    MakeHub();
    // Kinds 0 to 3 have no colour and alpha 0; kinds 4 to 6 have a colour with alpha 1. Kind 5,
    // for example, is red 0.4 and green 0.2.
    const float expected[7][4] = {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0},
                                  {0, 0.4f, 0, 1}, {0.4f, 0.2f, 0, 1}, {0.5f, 0.5f, 0, 1}};
    for (int i = 0; i < 7; ++i)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(mHub->GetHighlightColour(i)[c], expected[i][c]) << i << " " << c;
    EXPECT_EQ(mHub->GetToonControl()[0], 0x809744DAu); // FNV-1 "defaultrenderingconfig"
    EXPECT_EQ(mHub->GetHighlightMaterial(), 0xA4C53608u); // FNV-1 "tarnhighlight"
}

TEST_F(GameGraphicsTest, CreaturesAttachedModelsGoToTheGameModelWorldWhileItLives)
{
    EXPECT_EQ(GetAttachmentModels(), nullptr);
    MakeHub();
    auto* models = dynamic_cast<cAttachmentModelWorld*>(GetAttachmentModels());
    ASSERT_NE(models, nullptr);
    EXPECT_EQ(models->CreateModel(0x1234, 0x5678), 0u); // no description of that key
    DestroyHub();
    EXPECT_EQ(GetAttachmentModels(), nullptr);
}

TEST_F(GameGraphicsTest, ShutdownReleasesInOrder)
{
    MakeHub();
    // The entries of the initialisation are dropped, so the whole log can be compared below and an
    // extra or repeated deletion shows as well.
    mLog.clear();
    DestroyHub();
    // The order follows who uses whom: the light renderer goes before the two shadow renderers it
    // was given, and the decal manager is shut down and released before the decal renderer it was
    // made with. The cheats let go of the light and model renderers, unregister and are then
    // deleted.
    const Log expected = {
        "delete paint effects",
        "delete model renderer",
        "delete light renderer",
        "delete spot shadow renderer",
        "delete global shadow renderer",
        "delete water renderer",
        "delete grass renderer",
        "decal manager release", // the effects manager's reference
        "decal manager shutdown",
        "decal manager release",
        "delete decal renderer",
        "delete minimap renderer",
        "delete aura renderer",
        "web shutdown",
        "delete web layer",
        "cheats current",
        "cheats unregister lr mr",
        "delete cheats",
        "delete listener",
        "delete gamma ramp",
    };
    EXPECT_EQ(mLog, expected);
    EXPECT_EQ(mManager->GetDecalManager(-1), nullptr);
    for (uint32_t id : cGameGraphics::kSurfaceIds)
        EXPECT_EQ(mManager->FindSurface(id, 0), nullptr);
    EXPECT_EQ(mManager->GetWorld(cGameGraphics::kEffectsWorldId), nullptr);
    EXPECT_EQ(mModels->GetWorld(cGameGraphics::kModelWorldId), nullptr);
}

TEST_F(GameGraphicsTest, ShutdownRemovesTheHandlerOfBothMessagesWhenNoneArrived)
{
    // No message is sent between creation and shutdown, so the removal of the handlers cannot hang
    // on one having arrived. Each count was 1 after the initialisation.
    MakeHub();
    DestroyHub();
    EXPECT_EQ(mServer.GetHandlerCount(kMessageEffectsModelOwner), 0u);
    EXPECT_EQ(mServer.GetHandlerCount(kMessageEffectsModelLoaded), 0u);
}

TEST_F(GameGraphicsTest, ObjectsThatWereNotMadeAreSkipped)
{
    // No renderer, no support object: initialisation, frames, activation and shutdown skip
    // every null member.
    mMakers.mNull = {GameGraphicsTags::kModelRenderer,  GameGraphicsTags::kLightRenderer,
                     GameGraphicsTags::kGlobalShadowRenderer, GameGraphicsTags::kSpotShadowRenderer,
                     GameGraphicsTags::kWaterRenderer, GameGraphicsTags::kGrassRenderer,
                     GameGraphicsTags::kDecalRenderer, GameGraphicsTags::kMiniMapRenderer,
                     GameGraphicsTags::kAuraRenderer,  GameGraphicsTags::kGammaRamp,
                     GameGraphicsTags::kOccluderManager, GameGraphicsTags::kWebLayer,
                     GameGraphicsTags::kModelRendererCheat, GameGraphicsTags::kStatTrackingListener,
                     GameGraphicsTags::kPaintEffects};
    MakeHub();
    EXPECT_EQ(mHub->GetModelRenderer(), nullptr);
    // Nothing is checked after these calls. The test passes by getting through them, since a null
    // member used without a check would bring it down.
    mHub->Update(true);
    mHub->Activate(0x1234);
    mHub->DeactivateWorlds();
    mHub->ResetLevel();
    DestroyHub();
}

TEST_F(GameGraphicsTest, FrameNumberSkipsZero)
{
    MakeHub();
    mHub->Update(true);
    EXPECT_EQ(mHub->GetFrameNumber(), 1u);
    // Starting two below the wrap, the first update gives 0xFFFFFFFF. The next would give 0 in 32
    // bits, and the hub goes on to 1 instead.
    mHub->SetFrameNumber(0xFFFFFFFEu);
    mHub->Update(true);
    EXPECT_EQ(mHub->GetFrameNumber(), 0xFFFFFFFFu);
    mHub->Update(true);
    EXPECT_EQ(mHub->GetFrameNumber(), 1u);
}

TEST_F(GameGraphicsTest, PausedUpdateStillCollects)
{
    MakeHub();
    gSimulationSeconds = 2.5f;
    // Frame 1 runs with the clock going and the flag set, so both the animation and the time-based
    // step note frame 1, and the simulation time is taken from the clock.
    mHub->Update(true);
    EXPECT_EQ(mHub->GetLastAnimationFrame(), 1u);
    EXPECT_EQ(mHub->GetLastTimedFrame(), 1u);
    EXPECT_EQ(mHub->GetSimulationTime(), 2.5f);
    gPaused = true;
    // Frame 2 is paused: the animation and timed frames stay at 1 although the flag is set, while
    // the collecting step still notes frame 2.
    mHub->Update(true);
    EXPECT_EQ(mHub->GetLastAnimationFrame(), 1u);
    EXPECT_EQ(mHub->GetLastTimedFrame(), 1u);
    EXPECT_EQ(mHub->GetLastCollectFrame(), 2u);
    // Running, but without the flag: the time-based step runs, animation does not advance.
    gPaused = false;
    // Frame 3 separates the two conditions. The timed frame jumps from 1 to 3 because only the
    // pause holds it back; the animation also needs the flag and stays at 1.
    mHub->Update(false);
    EXPECT_EQ(mHub->GetLastAnimationFrame(), 1u);
    EXPECT_EQ(mHub->GetLastTimedFrame(), 3u);
}

TEST_F(GameGraphicsTest, MinimapTrackingRemovesByMovingTheLast)
{
    // Without a hub nothing happens.
    cGameGraphics::TrackOnMinimap(5, true);
    cGameGraphics::AddMinimapMarker(7, true);
    cGameGraphics::SetPathPoints(std::vector<cPathPoint>(2));
    MakeHub();
    // The static minimap calls find their hub through the current one, so it has to be set before
    // they have any effect. Setting it also publishes the hub to the neighbour services, and
    // setting null withdraws it.
    cGameGraphics::SetCurrent(mHub);
    EXPECT_EQ(gNeighbourServices.mGameGraphics, mHub);
    // Handle 5, tracked before there was a hub, was dropped and not saved up for it.
    EXPECT_TRUE(mHub->GetTrackedObjects().empty());
    for (uint32_t handle : {1u, 2u, 3u, 4u})
        cGameGraphics::TrackOnMinimap(handle, true);
    // Untracking a handle that is not in the list leaves the list as it is.
    cGameGraphics::TrackOnMinimap(9, false);
    EXPECT_EQ(mHub->GetTrackedObjects(), (std::vector<uint32_t>{1, 2, 3, 4}));
    // Handle 2 is at index 1. The last handle, 4, is moved into its place and the list shortened,
    // which turns 1, 2, 3, 4 into 1, 4, 3. Nothing may rely on the order of tracking.
    cGameGraphics::TrackOnMinimap(2, false);
    EXPECT_EQ(mHub->GetTrackedObjects(), (std::vector<uint32_t>{1, 4, 3}));
    // Here the flag chooses between two lists; it does not mean add or remove as it does for
    // TrackOnMinimap. The 7 is found once, so the earlier call without a hub left nothing.
    cGameGraphics::AddMinimapMarker(7, true);
    cGameGraphics::AddMinimapMarker(8, false);
    EXPECT_EQ(mHub->GetMinimapMarkers(true), (std::vector<uint32_t>{7}));
    EXPECT_EQ(mHub->GetMinimapMarkers(false), (std::vector<uint32_t>{8}));
    // The points replace the former ones and are not appended: three, then none after an empty
    // vector.
    cGameGraphics::SetPathPoints(std::vector<cPathPoint>(3));
    EXPECT_EQ(mHub->GetPathPoints().size(), 3u);
    cGameGraphics::SetPathPoints(std::vector<cPathPoint>());
    EXPECT_TRUE(mHub->GetPathPoints().empty());
    cGameGraphics::SetCurrent(nullptr);
    EXPECT_EQ(gNeighbourServices.mGameGraphics, nullptr);
}

TEST_F(GameGraphicsTest, ResetLevelEmptiesTheCandidatesAndTracking)
{
    MakeHub();
    // Needed for the tracking call below, which reaches the hub through the current one. Both the
    // candidates and the tracking are filled first so that the reset has something to empty.
    cGameGraphics::SetCurrent(mHub);
    mHub->SetCandidateCount(12);
    cGameGraphics::TrackOnMinimap(3, true);
    mHub->ResetLevel();
    EXPECT_EQ(mHub->GetCandidateCount(), 0u);
    EXPECT_TRUE(mHub->GetTrackedObjects().empty());
}

TEST_F(GameGraphicsTest, ActivateMakesTheWorldsCurrent)
{
    MakeHub();
    mHub->Activate(0x1234);
    EXPECT_EQ(mModels->GetActiveWorld(), mHub->GetModelWorld());
    EXPECT_TRUE(mHub->GetModelWorld()->IsEnabled());
    EXPECT_EQ(mManager->GetDefaultWorld(), mHub->GetEffectsWorld());
    EXPECT_EQ(mHub->GetPipelineId(), 0x1234u);
    // Deactivation undoes the activation in three places: the model world is disabled, the effects
    // world suspended and the pipeline id set back to 0.
    mHub->DeactivateWorlds();
    EXPECT_FALSE(mHub->GetModelWorld()->IsEnabled());
    EXPECT_EQ(mHub->GetEffectsWorld()->GetState(), Plexa::WorldState::kSuspended);
    EXPECT_EQ(mHub->GetPipelineId(), 0u);
}

TEST_F(GameGraphicsTest, TheEffectsModelMessagesReachTheHandler)
{
    MakeHub();
    mServer.Send(kMessageEffectsModelLoaded, nullptr);
    mServer.Send(kMessageEffectsModelOwner, nullptr);
    // An id the handler is not registered for. It must not be counted, so three messages give a
    // count of 2. The two that count carry no payload.
    mServer.Send(0x12345678, nullptr);
    ASSERT_NE(mHub->GetLootHandler(), nullptr);
    EXPECT_EQ(mHub->GetLootHandler()->GetHandledCount(), 2u);
}

TEST_F(GameGraphicsTest, TheInstalledCreatorPublishesTheHub)
{
    // The installation overwrites a global that other tests share, so its value is kept here and
    // put back at the end.
    const sGameGraphicsCreator saved = gGameGraphicsCreator;
    InstallGameGraphics();
    ASSERT_NE(gGameGraphicsCreator.mCreate, nullptr);
    IGameGraphics* graphics = gGameGraphicsCreator.mCreate();
    ASSERT_NE(graphics, nullptr);
    EXPECT_EQ(gNeighbourServices.mGameGraphics, graphics);
    EXPECT_EQ(cGameGraphics::Get(), graphics);
    // The shipped makers: the model, light, shadow and scene renderers, the decal manager and
    // the occluders exist.
    EXPECT_NE(cGameGraphics::Get()->GetModelRenderer(), nullptr);
    EXPECT_NE(cGameGraphics::Get()->GetOccluderManager(), nullptr);
    EXPECT_NE(cGameGraphics::Get()->GetLightRenderer(), nullptr);
    EXPECT_NE(cGameGraphics::Get()->GetWaterRenderer(), nullptr);
    EXPECT_NE(cGameGraphics::Get()->GetDecalManager(), nullptr);
    // While it runs, the hub is what the render add-ons reach: its light renderer.
    ASSERT_NE(PublishedGameRenderNeighbours(), nullptr);
    EXPECT_NE(PublishedGameRenderNeighbours()->GetLightRenderer(), nullptr);
    // Destroying through the creator has to withdraw the hub from all three places where it can be
    // found; a pointer left in one of them would point at a deleted hub.
    gGameGraphicsCreator.mDestroy(graphics);
    EXPECT_EQ(gNeighbourServices.mGameGraphics, nullptr);
    EXPECT_EQ(cGameGraphics::Get(), nullptr);
    EXPECT_EQ(PublishedGameRenderNeighbours(), nullptr);
    gGameGraphicsCreator = saved;
}

TEST_F(GameGraphicsTest, TheSoundEmitterPoolLivesWithTheHubUnlessTheClientMadeItFirst)
{
    // The first half needs a start without a pool, because a hub that finds one does not take it
    // over.
    ASSERT_FALSE(HasSoundTriggerPool());
    MakeHub();
    EXPECT_TRUE(HasSoundTriggerPool());
    DestroyHub();
    EXPECT_FALSE(HasSoundTriggerPool());
    // The client's own pool stays the client's.
    ASSERT_TRUE(CreateSoundTriggerPool());
    // This hub finds the pool already made, so its shutdown leaves the pool alone.
    MakeHub();
    DestroyHub();
    EXPECT_TRUE(HasSoundTriggerPool());
    // The test made this pool and has to destroy it; otherwise it would outlive the test and break
    // the precondition checked at the top on a repeated run.
    DestroySoundTriggerPool();
}
