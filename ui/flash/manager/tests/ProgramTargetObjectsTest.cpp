// The target highlight's view of the running game: the client simulator's objects, their kind
// and team against the local player's, and the outline handed to the published game graphics.

#include "ui/flash/manager/ProgramTargetObjects.h"

#include "client/tests/support/GameClientFixture.h"

#include "app/kernel/NeighbourServices.h"

#include "gameplay/IObjectManager.h"
#include "graphics/objects/IGameGraphics.h"
#include "simulator/assets/Asset.h"
#include "simulator/core/GameObject.h"
#include "simulator/core/GameSimulator.h"
#include "simulator/core/SimPlayer.h"

#include <string>
#include <vector>

namespace {

// Game graphics that record the outlines they are given.
class cOutlineGraphics final : public IGameGraphics
{
public:
    // The interface needs all of these, but only SetOutlineMode records; the rest do nothing or
    // give a fixed answer.
    void Deactivate() override {}
    void SendEvent(uint32_t) override {}
    void PreFrame() override {}
    void FrameStep(int32_t) override {}
    void StartScreenFade(int32_t, float) override {}
    bool IsFadeFinished() override { return true; }
    void ResetScreenFade() override {}
    void SetScreenEffect(int32_t, bool) override {}
    void SetDrawFlag() override {}
    void PreloadLevelGraphics(OV::cAsset*) override {}
    bool AreLevelGraphicsLoaded() override { return true; }
    bool IsFadedOut() override { return false; }
    void SetMinimapFlag(bool) override {}
    void SetOverdriveEffect(float) override {}
    void SetPathPoints(const float*, uint32_t) override {}
    void QueueOverheadLabel(uint32_t, const std::u16string&) override {}
    void ClearObjectMarks() override {}
    void ResetEffects() override {}
    bool RequestCreatureAsset(OV::cAsset*, uint64_t, bool) override { return false; }
    void PrepareCreatureGraphics(OV::cAsset*) override {}
    void ReleaseIdleGraphicsResources() override {}
    bool SetOutlineMode(uint32_t handle, int32_t mode) override
    {
        // A call for object 7 with mode 5 becomes "7 5", so order and values are checked in one
        // comparison.
        mOutlines.push_back(std::to_string(handle) + " " + std::to_string(mode));
        return true;
    }
    std::vector<std::string> mOutlines;
};

// Adds objects of one shared noun to the client's simulator. They differ only in their team and in
// the marks a test puts on them, so a difference in the answers must come from those.
class ProgramTargetObjectsTest : public GameClientFixture
{
protected:
    cGameObject& Add(uint8_t team)
    {
        // The request points to the fixture's noun, which outlives the objects because TearDown
        // destroys them before the members go.
        Gameplay::cObjectCreateRequest request;
        request.mNoun = &mNoun;
        cGameObject* object = mClient->GetSimulator()->GetOwner()->CreateObject(request);
        EXPECT_NE(object, nullptr);
        object->mTeam = team;
        return *object;
    }
    void TearDown() override
    {
        // The marks point to a plain int and not to real loot or interactable data, so they are
        // taken off before the objects are destroyed.
        for (cGameObject* object : mMarked)
            object->mLootData = object->mInteractableData = nullptr;
        // This has to come before the base class's TearDown, since it still needs the client and
        // its simulator.
        mClient->GetSimulator()->GetOwner()->DestroyAllObjects();
        GameClientFixture::TearDown();
    }
    OV::cAsset mNoun{"Target.Noun", 0x71, 0, 0};
    std::vector<cGameObject*> mMarked;
    // Only the address is used: a pointer that is not null makes an object loot or interactable,
    // whatever it points to.
    int mMark = 0;
};

TEST_F(ProgramTargetObjectsTest, ObjectsAnswerTheirKindAndTheirTeamAgainstTheLocalPlayer)
{
    cGameObject& player = Add(1);
    cGameObject& mate = Add(1);
    cGameObject& enemy = Add(2);
    cGameObject& chest = Add(0);
    cGameObject& lever = Add(2);
    chest.mLootData = &mMark;
    lever.mInteractableData = &mMark;
    mMarked = {&chest, &lever};

    // No local player yet: nobody is a team-mate.
    EXPECT_FALSE(ProgramTargetObjects::IsOnLocalPlayerTeam(mate.mHandle));
    // The index 3 is what ties things together: the online side names it as the local player's,
    // and the simulator's player 3 controls the creature on team 1. Teams are compared with that
    // creature's.
    mOnline.mIndex = 3;
    mClient->GetSimulator()->AddPlayer(3, 0)->mCurrentCreatureId = player.mHandle;

    // The mate shares team 1 and the enemy has team 2. The chest on team 0 and the lever on team 2
    // differ from the enemy by their marks. Handle 0 and 0x7FFF7FFF name no object, so all three
    // answers are false.
    const struct
    {
        uint32_t mHandle;
        bool mExists, mLootOrInteractable, mTeamMate;
    } kCases[] = {
        {mate.mHandle, true, false, true},   {enemy.mHandle, true, false, false},
        {chest.mHandle, true, true, false},  {lever.mHandle, true, true, false},
        {player.mHandle, true, false, true}, {0, false, false, false},
        {0x7FFF7FFFu, false, false, false},
    };
    for (const auto& c : kCases)
    {
        EXPECT_EQ(ProgramTargetObjects::ObjectExists(c.mHandle), c.mExists) << c.mHandle;
        EXPECT_EQ(ProgramTargetObjects::IsLootOrInteractable(c.mHandle), c.mLootOrInteractable) << c.mHandle;
        EXPECT_EQ(ProgramTargetObjects::IsOnLocalPlayerTeam(c.mHandle), c.mTeamMate) << c.mHandle;
    }
}

TEST_F(ProgramTargetObjectsTest, TheOutlineReachesThePublishedGraphicsAndNothingWithoutThem)
{
    IGameGraphics* published = gNeighbourServices.mGameGraphics;
    cOutlineGraphics graphics;
    gNeighbourServices.mGameGraphics = &graphics;
    ProgramTargetObjects::SetOutlineMode(7, 5);
    ProgramTargetObjects::SetOutlineMode(7, 0);
    // With no graphics published the call for object 8 must be dropped without a crash, so only
    // the two lines for object 7 remain.
    gNeighbourServices.mGameGraphics = nullptr;
    ProgramTargetObjects::SetOutlineMode(8, 4);
    // Put back before the local graphics object goes out of scope, so the global does not keep a
    // pointer to it.
    gNeighbourServices.mGameGraphics = published;
    EXPECT_EQ(graphics.mOutlines, (std::vector<std::string>{"7 5", "7 0"}));
}

} // namespace
