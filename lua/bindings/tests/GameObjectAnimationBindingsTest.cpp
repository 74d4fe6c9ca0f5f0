/*
 * Checks the Lua functions that fill an object's effect slots and set its animation states.
 * Results show up in two places: the fields of the object and the messages queued in the
 * simulator's outgoing events, whose bytes are read at fixed offsets. Creatures reach their
 * animation data through a noun and a catalog asset that point at one record inside the fixture,
 * so a test can change that record between two script calls. The last test runs outside client
 * mode and calls the binding from an ability's Lua thread, since the play speed depends on that
 * thread and its ability instance.
 */
#include "lua/bindings/GameObjectAnimationBindings.h"
#include "lua/bindings/tests/BindingFixture.h"

#include "ai/behavior/AbilityInstances.h"
#include "ai/behavior/AgentBrain.h"
#include "ai/messages/SimulatorMessages.h"
#include "data/descriptors/TypeRegistry.h"
#include "data/descriptors/level/AttributeVocabulary.h"
#include "data/descriptors/tables/CharacterRecords.h"
#include "data/descriptors/tables/GlobalDefinitions.h"
#include "gameplay/rules/AttributeSnapshot.h"
#include "data/descriptors/tables/ObjectRecords.h"
#include "simulator/assets/Asset.h"
#include "simulator/assets/AssetCatalog.h"
#include "src/Message.h"

#include <cstring>

namespace {

using Bytes = std::vector<uint8_t>;

// Builds the value from the lowest byte up, whatever the host's byte order: FF 60 B7 6F reads as
// 0x6FB760FF. The caller must make sure that at + 4 bytes are present.
uint32_t U32(const Bytes& b, size_t at)
{
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

// Objects under test borrow the network component and the animation record from this fixture, so
// both are members that last for the whole test.
class Animation : public BindingTest::Fixture
{
protected:
    static void SetUpTestSuite() { OV::InitTypeDescriptors(); }
    void SetUp() override
    {
        Fixture::SetUp();
        // The catalog is started and shut down for each test, which lets several tests create
        // assets under the same names.
        OV::AssetCatalog::Init({});
        uint32_t count = 0;
        const cLuaNamespaceEntry* entries = GameObjectAnimationEntries(&count);
        Enter("nGameObject", entries, count);
    }
    void TearDown() override
    {
        // Takes the lent component back before the base tear-down. It is a member of this fixture
        // and does not belong to the objects.
        for (cGameObject* object : mAnnouncing)
            if (mOwner->FindObject(object->mHandle) == object)
                object->mNetworkComponent = nullptr;
        Fixture::TearDown();
        // Comes last, after the base tear-down, because objects hold catalog slots in their
        // effects and nouns.
        OV::AssetCatalog::Shutdown();
    }
    // An effect asset known to the catalog, as a global holding its id.
    uint32_t Effect(const char* global, const char* name)
    {
        OV::cAsset* asset = OV::AssetCatalog::CreateAsset(name);
        EXPECT_NE(asset, nullptr);
        SetHandle(global, asset->mId);
        // Lua is given the asset's id while an effect slot stores the catalog slot, so the caller
        // gets the latter to compare with mEffectAsset.
        return OV::AssetCatalog::SlotOf(asset);
    }
    // Lends the object a network component whose flags are given.
    void Announce(cGameObject* object, uint32_t flags)
    {
        // There is one component for all objects, so a later call also changes the flags seen by
        // objects announced earlier.
        mNetwork.mFlags = flags;
        object->mNetworkComponent = &mNetwork;
        mAnnouncing.push_back(object);
    }
    // Copies the bytes of the queued messages with this id, in queue order. Nothing is removed
    // from the queue, so counts grow over a test and the newest message is the last.
    std::vector<Bytes> Messages(uint32_t id) const
    {
        std::vector<Bytes> out;
        for (const auto& e : mSim->GetOutgoingEvents())
            if (e.mMessage && e.mMessage->GetMessageId() == id)
                out.emplace_back(e.mMessage->GetStart(), e.mMessage->GetStart() + e.mMessage->GetLength());
        return out;
    }
    // A creature with a combat data record and an animation record the test fills in.
    cGameObject* Creature(const char* name)
    {
        // Slots resolve only to catalog entries.
        OV::cAsset* animation = OV::AssetCatalog::CreateAsset("Beast.CharacterAnimation");
        EXPECT_NE(animation, nullptr);
        // The asset points straight at the fixture's record, which was not allocated for it, hence
        // the owner value below. Later writes to mRecord are seen by the next script call.
        animation->mData = &mRecord;
        animation->mDataOwner = OV::kAssetDataNone;
        OV::cAsset* noun = nullptr;
        OV::Noun& record = NewNoun("Beast.Noun", &noun);
        record.mCharacterAnimationData.SetOffset(OV::AssetCatalog::SlotOf(animation));
        // Has to be set before the object is created: the check below expects combat data, and the
        // death states depend on it.
        record.mHasCombatantComponent = true;
        cGameObject* object = CreateWithNoun(name, noun, 0, 0, 0);
        EXPECT_NE(object->mCombatantData, nullptr);
        return object;
    }

    cNetworkComponent mNetwork{};
    std::vector<cGameObject*> mAnnouncing;
    OV::CharacterAnimation mRecord{};
};

TEST_F(Animation, EffectsTakeTheLowestFreeOfSixteenSlots)
{
    cGameObject* a = Create("a", 0, 0, 0);
    const uint32_t fx = Effect("fx", "spark.ServerEventDef");
    // The same effect is added sixteen times and each call takes a new slot, 0 to 15. Duplicates
    // are not merged.
    for (int i = 0; i < 16; ++i)
        ASSERT_EQ(Eval("nGameObject.AddEffect(a, fx, 1, 2, 3)"), std::to_string(i));
    EXPECT_EQ(Eval("nGameObject.AddEffect(a, fx)"), "-1");
    // Frees a slot in the middle of a full table, so the next add must return 3 and not 16 or 0.
    EXPECT_EQ(Eval("nGameObject.RemoveEffectIndex(a, 3)"), "1");
    EXPECT_EQ(a->mEffectSlots[3].mEffectAsset, 0u);
    EXPECT_EQ(Eval("nGameObject.AddEffect(a, fx)"), "3");
    EXPECT_EQ(a->mEffectSlots[3].mEffectAsset, fx);
    EXPECT_FLOAT_EQ(a->mEffectSlots[2].mVector.z, 3.0f);
    // Slots outside 0..15 and missing objects change nothing.
    EXPECT_EQ(Eval("select('#', nGameObject.RemoveEffectIndex(a, 16))"), "0");
    // select('#') counts the returned values, so 0 means that no value came back, which a
    // comparison with nil could not tell.
    EXPECT_EQ(Eval("select('#', nGameObject.RemoveEffectIndex(a, -1))"), "0");
    EXPECT_EQ(Eval("nGameObject.AddEffect(nil, fx)"), "-1");
    // An asset id the catalog does not know is no effect.
    EXPECT_EQ(Eval("nGameObject.RemoveEffectIndex(a, 0)"), "1");
    SetHandle("unknown", 0x12345678u);
    // Slot 0 was freed just before, so the -1 is due to the unknown id and not to a full table.
    EXPECT_EQ(Eval("nGameObject.AddEffect(a, unknown)"), "-1");
    EXPECT_EQ(a->mEffectSlots[0].mEffectAsset, 0u);
}

TEST_F(Animation, AThirdArgumentAttachesAndFiveGiveAnOffset)
{
    cGameObject* a = Create("a", 0, 0, 0);
    cGameObject* b = Create("b", 1, 0, 0);
    Effect("fx", "spark.ServerEventDef");
    EXPECT_EQ(Eval("nGameObject.AddEffect(a, fx, b)"), "0");
    // A lone third argument is taken as an object: its handle goes into mValue and the vector
    // stays zero. With three numbers it is the other way round.
    EXPECT_EQ(a->mEffectSlots[0].mValue, b->mHandle);
    EXPECT_FLOAT_EQ(a->mEffectSlots[0].mVector.x, 0.0f);
    EXPECT_EQ(Eval("nGameObject.AddEffect(a, fx, 1, 2, 3)"), "1");
    EXPECT_EQ(a->mEffectSlots[1].mValue, 0u);
    EXPECT_FLOAT_EQ(a->mEffectSlots[1].mVector.y, 2.0f);
}

TEST_F(Animation, RemovingAnEffectClearsItsLowestSlotOnly)
{
    cGameObject* a = Create("a", 0, 0, 0);
    const uint32_t fx = Effect("fx", "spark.ServerEventDef");
    Effect("other", "smoke.ServerEventDef");
    // This order puts fx into slots 2 and 5, with other effects around them. Removing by effect
    // must then clear 2 and leave 5.
    for (const char* effect : {"other", "other", "fx", "other", "other", "fx"})
        Eval(std::string("nGameObject.AddEffect(a, ") + effect + ")");
    EXPECT_EQ(Eval("nGameObject.RemoveEffect(a, fx)"), "1");
    EXPECT_EQ(a->mEffectSlots[2].mEffectAsset, 0u);
    EXPECT_EQ(a->mEffectSlots[5].mEffectAsset, fx);
    // Four arguments name the slot, whatever it holds.
    EXPECT_EQ(Eval("nGameObject.RemoveEffect(a, fx, true, 0)"), "1");
    EXPECT_EQ(a->mEffectSlots[0].mEffectAsset, 0u);
    EXPECT_EQ(Eval("select('#', nGameObject.RemoveEffect(a, fx, true, 16))"), "0");
    // Slot 5 holds the last fx. Once it is cleared, a further removal finds no match and returns
    // no value.
    EXPECT_EQ(Eval("nGameObject.RemoveEffect(a, fx)"), "1");
    EXPECT_EQ(Eval("select('#', nGameObject.RemoveEffect(a, fx))"), "0");
}

TEST_F(Animation, EffectChangesAreAnnouncedOnlyWithNetworkFlagBitZero)
{
    cGameObject* quiet = Create("quiet", 0, 0, 0);
    cGameObject* loud = Create("loud", 0, 0, 0);
    // The value 2 has bit zero clear, so a component with flags set still sends nothing.
    Announce(quiet, 2);
    Eval("nGameObject.AddEffect(quiet, nil)");
    Effect("fx", "spark.ServerEventDef");
    Eval("nGameObject.AddEffect(quiet, fx)");
    EXPECT_TRUE(Messages(nSimMessages::kGmsServerEvent).empty());
    // The checks on the quiet object must be done by now, because this call changes the flags of
    // the shared component.
    Announce(loud, 1);
    Eval("nGameObject.AddEffect(loud, fx, 1, 2, 3)");
    Eval("nGameObject.RemoveEffectIndex(loud, 0, true)");
    // One message for the add and one for the removal.
    EXPECT_EQ(Messages(nSimMessages::kGmsServerEvent).size(), 2u);
    (void)quiet;
}

TEST_F(Animation, StateNamesHashWithoutRegardToCase)
{
    cGameObject* a = Create("a", 0, 0, 0);
    // Time moves only here, so each stored or sent play time in this test must equal now.
    mClock.AdvanceMilliseconds(1500);
    mSim->UpdateClock();
    const uint64_t now = mSim->GetTimeMs64();
    struct Case
    {
        const char* argument;
        uint32_t state;
    };
    // FNV-1 of the lower-cased names, worked out by a separate script.
    for (const Case& c : {Case{"'Idle'", 0x6FB760FFu}, Case{"'idle'", 0x6FB760FFu}, Case{"nil", 0u}})
    {
        // Overwritten before each case, so that 'idle' cannot pass on the value left by 'Idle',
        // and the 0 for nil is a real write.
        a->mLastAnimationState = 1;
        Eval(std::string("nGameObject.SetAnimationState(a, ") + c.argument + ")");
        EXPECT_EQ(a->mLastAnimationState, c.state) << c.argument;
        EXPECT_EQ(a->mLastAnimationPlayTimeMs, now);
    }
    // A handle value is used as the state itself and is not hashed.
    SetHandle("raw", 0xABCDEF01u);
    Eval("nGameObject.SetAnimationState(a, raw)");
    EXPECT_EQ(a->mLastAnimationState, 0xABCDEF01u);

    const std::vector<Bytes> sent = Messages(nSimMessages::kGmsSetAnimationState);
    // Three named cases and the raw one. The nil case sends a message too, with state 0.
    ASSERT_EQ(sent.size(), 4u);
    // Layout relied on here: object handle at 0, state at 4, the low 32 bits of the time at 8 and
    // the layer byte at 16.
    EXPECT_EQ(U32(sent[0], 0), a->mHandle);
    EXPECT_EQ(U32(sent[0], 4), 0x6FB760FFu);
    EXPECT_EQ(U32(sent[0], 8), uint32_t(now));
    EXPECT_EQ(sent[0][16], 0); // base layer

    // The overlay only sends; the override move state only stores.
    Eval("nGameObject.SetOverlayAnimationState(a, 'Run')");
    EXPECT_EQ(a->mLastAnimationState, 0xABCDEF01u);
    const std::vector<Bytes> overlay = Messages(nSimMessages::kGmsSetAnimationState);
    ASSERT_EQ(overlay.size(), 5u);
    // Index 4 is the newest message, as the four earlier ones are still queued. 'Run' here and
    // 'RUN' below give the same hash.
    EXPECT_EQ(U32(overlay[4], 4), 0x2A72B9A8u);
    EXPECT_EQ(overlay[4][16], 1);
    Eval("nGameObject.SetOverrideMoveAnimationState(a, 'RUN')");
    EXPECT_EQ(a->mOverrideMoveIdleAnimationState, 0x2A72B9A8u);
    // Still five, so the override move state sent nothing.
    EXPECT_EQ(Messages(nSimMessages::kGmsSetAnimationState).size(), 5u);
}

TEST_F(Animation, AggroPlaysTheFirstOrSubsequentStateOrTheBuiltInOne)
{
    cGameObject* beast = Creature("beast");
    mRecord.mAggroAnimStateKey.mInstance = 0x1111u;
    mRecord.mAggroAnimDuration = 1.5f;
    // Without a second argument the call counts as the first aggro. It returns the duration from
    // the record, here 1.5.
    EXPECT_EQ(Eval("nGameObject.SetAnimationStateToAggro(beast)"), "1.5");
    EXPECT_EQ(beast->mLastAnimationState, 0x1111u);
    // Only the first-time state set, asked for a later time: the built-in state for 3 seconds.
    EXPECT_EQ(Eval("nGameObject.SetAnimationStateToAggro(beast, false)"), "3");
    EXPECT_EQ(beast->mLastAnimationState, 0x5990655Du);
    mRecord.mSubsequentAggroAnimStateKey.mInstance = 0x2222u;
    mRecord.mSubsequentAggroAnimDuration = 0.5f;
    // Now that the record has a subsequent state, false picks it with its own duration instead of
    // the built-in 3 seconds.
    EXPECT_EQ(Eval("nGameObject.SetAnimationStateToAggro(beast, false)"), "0.5");
    EXPECT_EQ(beast->mLastAnimationState, 0x2222u);
    // A missing object gives the built-in duration too, not an empty result.
    EXPECT_EQ(Eval("nGameObject.SetAnimationStateToAggro(nil)"), "3");
}

TEST_F(Animation, ACriticalKnockbackDeathFallsBackToTheCriticalStateThenTheDeathState)
{
    cGameObject* beast = Creature("beast");
    mRecord.mDeathAnimStateKey.mInstance = 0xD0u;
    mRecord.mCyberCritDeathAnimStateKey.mInstance = 0xC0u;
    mRecord.mCyberCritKnockbackDeathAnimStateKey.mInstance = 0xCBu;
    beast->mCombatantData->mHitDescriptors = 0x1 | 0x8 | 0x400; // critical, cyber, knockback
    struct Case
    {
        uint32_t knockbackState, criticalState, expected;
    };
    // The hit bits stay the same throughout and only the record loses states: 0xCB is played
    // first, then 0xC0 once the knockback state is 0, then 0xD0 once both are 0.
    for (const Case& c : {Case{0xCBu, 0xC0u, 0xCBu}, Case{0, 0xC0u, 0xC0u}, Case{0, 0, 0xD0u}})
    {
        mRecord.mCyberCritKnockbackDeathAnimStateKey.mInstance = c.knockbackState;
        mRecord.mCyberCritDeathAnimStateKey.mInstance = c.criticalState;
        Eval("nGameObject.SetAnimationStateToDeath(beast)");
        EXPECT_EQ(beast->mLastAnimationState, c.expected);
    }
    // Without combat data nothing plays.
    cGameObject* plain = Create("plain", 0, 0, 0);
    // A marker value that must survive the call.
    plain->mLastAnimationState = 7;
    Eval("nGameObject.SetAnimationStateToDeath(plain)");
    EXPECT_EQ(plain->mLastAnimationState, 7u);
}

TEST_F(Animation, RecordStatesAndResets)
{
    cGameObject* beast = Creature("beast");
    // The record has no such state yet: the duration is 0 and state 0 is still written.
    EXPECT_EQ(Eval("nGameObject.SetAnimationStateToEnterPassiveIdle(beast)"), "0");
    EXPECT_EQ(beast->mLastAnimationState, 0u);
    mRecord.mEnterPassiveIdleAnimStateKey.mInstance = 0xE1u;
    mRecord.mEnterPassiveIdleAnimDuration = 2.5f;
    mRecord.mPreAggroIdleAnimStateKey.mInstance = 0xA1u;
    mRecord.mRandomAbility2AnimStateKey.mInstance = 0xB2u;
    EXPECT_EQ(Eval("nGameObject.SetAnimationStateToEnterPassiveIdle(beast)"), "2.5");
    EXPECT_EQ(beast->mLastAnimationState, 0xE1u);
    Eval("nGameObject.SetAnimationStateToPreAggroIdle(beast)");
    EXPECT_EQ(beast->mLastAnimationState, 0xA1u);
    // The id comes back in decimal: 0xB2 is 178. Index 4 gives the null id.
    EXPECT_EQ(Eval("nGameObject.GetRandomAbilityAnimationState(beast, 2)"), "h178");
    EXPECT_EQ(Eval("nGameObject.GetRandomAbilityAnimationState(beast, 4)"), "h0");
    Eval("nGameObject.ResetAnimationState(beast)");
    EXPECT_EQ(beast->mLastAnimationState, 0u);

    Eval("nGameObject.SetGraphicsState(beast, 9)");
    EXPECT_EQ(beast->mGraphicsState, 9u);
    EXPECT_EQ(Messages(nSimMessages::kGmsSetObjectGfxState).size(), 1u);
    Eval("nGameObject.SetIsVisible(beast, false)");
    EXPECT_FALSE(beast->mVisible);
}

class ServerAnimation : public Animation
{
protected:
    // Set in the constructor because googletest runs it before SetUp, so the base set-up already
    // finds the mode switched.
    ServerAnimation() { mClientMode = false; }
};

// The play speed a basic attack's ability thread gives a base state: 1 / (1 - AttackSpeedScale).
TEST_F(ServerAnimation, ABasicAttackPlaysAtItsAttackSpeed)
{
    cGameObject* a = Create("a", 0, 0, 0);
    cAttributeSnapshot values{};
    values.mValues[kAttribute_AttackSpeedScale] = 0.25f;
    // The instance refers to a snapshot by handle, so the local values are copied into one that
    // has a handle. Later changes must go through this pointer, not through values.
    cAttributeSnapshot* snapshot = Gameplay::CopyAttributeSnapshot(values);
    ASSERT_NE(snapshot, nullptr);
    OV::ability basic{};
    basic.mDescriptors = 0x2;
    cAbilityInstanceData* instance = cAbilityInstanceData::Create();
    ASSERT_NE(instance, nullptr);
    // The instance only points at the local ability, so changing its descriptors below affects the
    // next run without a new instance.
    instance->mAbility = &basic;
    instance->mSnapshot = snapshot->mHandle;
    // The state is set from inside a function that a thread can start, because a call from outside
    // would have no ability instance to take the speed from.
    ASSERT_TRUE(Run("nTest = {}\nfunction nTest.Swing() nGameObject.SetAnimationState(a, 'Swing') end\n"));

    struct Case
    {
        uint32_t controlMode;
        uint32_t descriptors;
        float speed;
    };
    // Both conditions are needed: control mode 1 and descriptor 0x2 give 1 / (1 - 0.25) = 1.333.
    // With either one missing the speed stays 1.
    for (const Case& c : {Case{1, 0x2, 1.0f / 0.75f}, Case{0, 0x2, 1.0f}, Case{1, 0x4, 1.0f}})
    {
        basic.mDescriptors = c.descriptors;
        cLuaThread* thread = mLua.CreateThread(false);
        ASSERT_NE(thread, nullptr);
        thread->mControlMode = c.controlMode;
        ASSERT_TRUE(thread->StartFunction("nTest", "Swing", instance->mHandle, nullptr, 0));
        ASSERT_EQ(thread->Resume(), cLuaThread::kStateFinished);
        const std::vector<Bytes> sent = Messages(nSimMessages::kGmsSetAnimationState);
        ASSERT_FALSE(sent.empty());
        float speed = 0.0f;
        // The speed is a float right after the layer byte, at offset 17. That is not aligned for a
        // float, so it is copied out.
        std::memcpy(&speed, &sent.back()[17], sizeof speed);
        EXPECT_FLOAT_EQ(speed, c.speed) << c.controlMode << " " << c.descriptors;
        mLua.DestroyThread(thread->GetHandle());
    }
    // A scale of 1 leaves nothing to divide by: speed 0.
    snapshot->mValues[kAttribute_AttackSpeedScale] = 1.0f;
    basic.mDescriptors = 0x2;
    cLuaThread* thread = mLua.CreateThread(false);
    thread->mControlMode = 1;
    ASSERT_TRUE(thread->StartFunction("nTest", "Swing", instance->mHandle, nullptr, 0));
    thread->Resume();
    // Starts at -1 so that the 0 checked below must come from the message.
    float speed = -1.0f;
    std::memcpy(&speed, &Messages(nSimMessages::kGmsSetAnimationState).back()[17], sizeof speed);
    EXPECT_EQ(speed, 0.0f);
    (void)a;
}

} // namespace
