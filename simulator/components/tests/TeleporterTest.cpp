// Teleporters in a client: the volume made from the marker's definition, the plain, tunnel and
// arena teleporters refusing, and the boss teleporter posting its message once per entering
// player object without moving anything.

#include "simulator/components/Teleporter.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "Core/AxlKernel/messaging/MessageServer.h"
#include "data/descriptors/RecordArena.h"
#include "data/descriptors/tables/LevelMarkers.h"
#include "data/descriptors/tables/TeleporterRecords.h"
#include "data/descriptors/tables/TriggerVolumes.h"
#include "simulator/components/NamedHandlers.h"
#include "simulator/components/TriggerVolume.h"
#include "simulator/core/tests/SimFixture.h"

namespace {

template <class T>
T* ArenaNew()
{
    OV::cRecordArena& arena = OV::cRecordArena::Global();
    auto* at = static_cast<T*>(arena.Resolve(arena.Allocate(sizeof(T))));
    *at = T{};
    return at;
}

class TeleporterTest : public SimFixture
{
protected:
    void SetUp() override
    {
        SimFixture::SetUp();
        mSim->BeginPlay(nullptr, 0, 0);
        mServer.Init();
        mPrevious = Zo::Messaging::SetMessageServer(&mServer);
        mDestination.mMarkerId = 2;
        mNeighbours.mGameWorld.mMarkers[2] = &mDestination;
    }
    void TearDown() override
    {
        Zo::Messaging::SetMessageServer(mPrevious);
        mServer.Shutdown();
        SimFixture::TearDown();
    }

    cGameObject* Teleporter(const char* handler)
    {
        auto* trigger = ArenaNew<OV::TriggerVolumeDef>();
        trigger->mShape = OV::kTriggerShape_Sphere;
        trigger->mSphereRadius = 2.0f;
        trigger->mEnterHandler = OV::TriggerHandlers().Find(Zo::StdC::FNV1HashString8NoCase(handler));
        auto* def = ArenaNew<OV::TeleporterDef>();
        def->mDestinationMarkerId = 2;
        def->mTriggerVolume.Set(trigger);
        mOwn.mMarkerId = 1;
        mOwn.mComponentData.mTeleporter.Set(def);
        mNeighbours.mGameWorld.mMarkers[1] = &mOwn;
        Gameplay::cObjectCreateRequest request;
        request.mMarkerId = 1;
        request.mCreateData = &mOwn;
        return mOwner->CreateObject(request);
    }
    cGameObject* Player(uint8_t index, float x)
    {
        mSim->AddPlayer(index, 0);
        cGameObject* object = mOwner->Create(x, 0.0f, 0.0f);
        object->mbPlayerControlled = true;
        object->mPlayerIdx = index;
        return object;
    }
    size_t Posted()
    {
        size_t count = 0;
        for (const auto& entry : mServer.GetQueue())
            count += entry.mMessageId == kBossTeleporterMessageId ? 1 : 0;
        return count;
    }

    Zo::Messaging::MessageServer mServer;
    Zo::Messaging::MessageServer* mPrevious = nullptr;
    OV::cTarnMarker mOwn{};
    OV::cTarnMarker mDestination{};
};

TEST_F(TeleporterTest, TheMarkersDefinitionGivesTheObjectAVolumeFreedWithIt)
{
    cGameObject* teleporter = Teleporter("Teleporter_OnEnter");
    ASSERT_NE(teleporter->mTeleporterTrigger, nullptr);
    EXPECT_EQ(teleporter->mTeleporterTrigger->mOwner, teleporter);
    const uint32_t volume = teleporter->mTeleporterTrigger->mHandle;
    mOwner->DestroyObject(teleporter->mHandle);
    EXPECT_EQ(FindTriggerVolume(volume), nullptr);
}

TEST_F(TeleporterTest, PlainTunnelAndArenaTeleportersRefuseInAClient)
{
    for (const char* name : {"Teleporter_OnEnter", "TunnelTeleporter_OnEnter", "ArenaTeleporter_OnEnter"}) {
        cGameObject* teleporter = Teleporter(name);
        cGameObject* player = Player(1, 0.0f);
        const OV::TriggerHandlerFn handler = teleporter->mTeleporterTrigger->mEnterHandler;
        ASSERT_NE(handler, nullptr) << name;
        EXPECT_FALSE(handler(teleporter->mTeleporterTrigger, player)) << name;
        EXPECT_EQ(player->mPosition.x, 0.0f);
    }
}

TEST_F(TeleporterTest, TheBossTeleporterPostsOncePerEnteringPlayerAndMovesNothing)
{
    mDestination.mPos = {100.0f, 0.0f, 0.0f};
    Teleporter("BossTeleporter_OnEnter");
    cGameObject* a = Player(1, 10.0f);
    cGameObject* b = Player(2, 10.0f);
    cGameObject* creature = mOwner->Create(10.0f, 0.0f, 0.0f); // no player's
    a->mPosition.x = 0.5f;
    creature->mPosition.x = 0.5f;
    Tick(16);
    Tick(16);
    EXPECT_EQ(Posted(), 1u);
    b->mPosition.x = -0.5f;
    Tick(16);
    EXPECT_EQ(Posted(), 2u);
    EXPECT_EQ(a->mPosition.x, 0.5f);
    EXPECT_EQ(b->mPosition.x, -0.5f);
}

TEST_F(TeleporterTest, NoDestinationMarkerNoMessage)
{
    mNeighbours.mGameWorld.mMarkers.erase(2);
    Teleporter("BossTeleporter_OnEnter");
    Player(1, 0.0f);
    Tick(16);
    EXPECT_EQ(Posted(), 0u);
}

} // namespace
