/*
 * Drives the model effect component, type 49 in the component table, from script lines or stored
 * bytes and checks what it asks of the model renderer. The fixture points the
 * EffectRenderers().mModels hook at a recording fake, so no real renderer takes part. A test gets
 * a cTarnModelData from a script, from golden bytes or by hand, turns it into a started instance
 * with Run, and steps time itself through Update. It then reads back the keys, channel times, tint
 * and release counts that the fake stored. The hook reaches the fake through gModels, which is
 * valid only while a fixture object lives.
 */
#include "EffectScriptFixture.h"

#include "graphics/renderers/effects/components/EffectRenderers.h"
#include "graphics/renderers/effects/components/TarnModel.h"
#include "graphics/renderers/models/ModelRenderer.h"

#include "effects/core/EffectMaths.h"
#include "effects/core/EffectParams.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "Core/AxlKernel/messaging/MessageServer.h"

#include <gmock/gmock.h>

using namespace GameEffects;
using GameEffectsTest::EffectScript;

namespace
{

// The model renderer as the component sees it: one clip "walk" of 3 s; records the calls.
class RecordingModels final : public IEffectModels
{
public:
    // The key is recorded before the refusal check, so a refused request still counts in mCreated.
    // The slot comes from the count after the push: the first model is slot 1, the fourth slot 0,
    // and the fifth shares slot 1 with the first.
    cModel* CreateModel(uint32_t instance, uint32_t group) override
    {
        mCreated.push_back({instance, group});
        return mRefuse ? nullptr : &mModels[mCreated.size() % 4];
    }
    void ReleaseModel(cModel*) override { ++mReleased; }
    int32_t UpdateLoad(cModel*) override { return mLoaded ? 1 : 0; }
    void SetModelTransform(cModel*, const Transform& transform) override { mLastScale = transform.mScale; }
    void SetModelVisible(cModel*, bool visible) override { mVisible = visible; }
    float GetModelDiagonal(cModel*) override { return mDiagonal; }
    void SetMaterialParam(cModel*, uint32_t parameter, const float* values, uint32_t count) override
    {
        // Keeps only the latest parameter and a copy of its values, so a test can compare them
        // after the caller's array is gone.
        mParameter = parameter;
        mTint.assign(values, values + count);
    }
    // AddModelTime accumulates and SetModelTime replaces, both on the same total, so mModelTime
    // ends as the clock the component left on the model.
    void AddModelTime(cModel*, float seconds) override { mModelTime += seconds; }
    void SetModelTime(cModel*, float seconds) override { mModelTime = seconds; }
    // Hands out the address of raw storage as a non-null handle. No Animation is constructed
    // there, so the fake must never look inside the pointer; it only stores and compares it.
    Animation* CreateAnimation(cModel*) override { return reinterpret_cast<Animation*>(&mAnimationStorage); }
    void ReleaseAnimation(Animation*) override { ++mAnimationsReleased; }
    void AttachAnimation(cModel*, Animation* animation) override { mAttached = animation; }
    int32_t FindChannel(Animation*, uint32_t nameHash, float& length) override
    {
        // Names are compared by hash without regard to case, so "Walk" in a script finds this
        // clip. Any other name gives length 0 and channel -1.
        length = nameHash == Zo::StdC::FNV1HashString8NoCase("walk") ? 3.0f : 0.0f;
        return nameHash == Zo::StdC::FNV1HashString8NoCase("walk") ? 0 : -1;
    }
    // Appends instead of overwriting, so a test can check how often the time was set as well as
    // the last value.
    void SetChannelTime(Animation*, int32_t channel, float seconds) override { mTimes.push_back({channel, seconds}); }

    struct Key
    {
        uint32_t instance, group;
        bool operator==(const Key&) const = default;
    };
    cModel mModels[4] = {};
    bool mRefuse = false, mLoaded = true, mVisible = false;
    float mDiagonal = 0.0f, mLastScale = 0.0f, mModelTime = 0.0f;
    std::vector<Key> mCreated;
    int mReleased = 0, mAnimationsReleased = 0;
    uint32_t mParameter = 0;
    std::vector<float> mTint;
    Animation* mAttached = nullptr;
    std::vector<std::pair<int32_t, float>> mTimes;
    alignas(16) char mAnimationStorage[16] = {};
};

// Read at each call of the hook, not when the hook is installed. The fixture sets it in its
// constructor and clears it in its destructor.
RecordingModels* gModels = nullptr;

// An override list that lives on the test's stack. The reference calls return a constant and
// delete nothing, so the component may take and drop references without ending its life.
class Overrides final : public IModelOverrideList
{
public:
    int32_t AddRef() override { return 1; }
    int32_t Release() override { return 1; }
    uint32_t GetOverrideCount() const override { return uint32_t(mEntries.size()); }
    ModelOverrideEntry GetOverride(uint32_t i) const override { return mEntries[i]; }
    std::vector<ModelOverrideEntry> mEntries;
};

class ModelScript : public EffectScript
{
protected:
    ModelScript()
    {
        gModels = &mModels;
        EffectRenderers().mModels = [] { return static_cast<IEffectModels*>(gModels); };
        // A fixed seed makes the random lengths and speeds the same in every run.
        Plexa::SeedRandom(7);
    }
    ~ModelScript() override
    {
        // The hook goes before the pointer it reads, so it is never left installed over a cleared
        // gModels.
        EffectRenderers().mModels = nullptr;
        gModels = nullptr;
    }
    cTarnModelData* Model(const std::string& header, std::vector<const char*> lines)
    {
        return Define<cTarnModelData>("tarnModel", header, lines);
    }
    // Creates the instance through the component table, as type 49, and starts it. The parameters
    // go in with Attach, before Start, so they are in place when the model is first created. The
    // caller owns the instance and ends it with Release.
    cTarnModelInstance* Run(cTarnModelData* data, const Plexa::EffectParams* params = nullptr)
    {
        auto* instance = dynamic_cast<cTarnModelInstance*>(Plexa::ComponentTypes()[49].createInstance(data));
        instance->Attach(nullptr, nullptr, params);
        instance->Start(0);
        return instance;
    }

    RecordingModels mModels;
};

} // namespace

TEST_F(ModelScript, TimeDrivenAnimationPlaysTheChannelThenLoops)
{
    // The key text puts the group first and the instance second, so 0x10 is the group and 0x20 the
    // instance.
    cTarnModelData* d = Model("walker", {"name 0x00000010!0x00000020", "animate 0 1 -length 2 -channel Walk"});
    ASSERT_EQ(d->mAnimations.size(), 1u);
    EXPECT_EQ(d->mInstance, 0x20u);
    EXPECT_EQ(d->mGroup, 0x10u);
    cTarnModelInstance* instance = Run(d);
    ASSERT_NE(instance->Model(), nullptr);
    for (int i = 0; i < 4; ++i)
        instance->Update(0.5f, 0.0f, nullptr);
    ASSERT_EQ(mModels.mTimes.size(), 5u) << "once at load, then once an update";
    // The animation runs from 0 to 1 over 2 s while the clip lasts 3 s. Each update of 0.5 s moves
    // the position by 0.25, which is 0.75 s of the clip, so the fourth update lands exactly on the
    // clip's end at 3 s.
    const float expected[5] = {0.0f, 0.75f, 1.5f, 2.25f, 3.0f};
    for (int i = 0; i < 5; ++i)
        EXPECT_FLOAT_EQ(mModels.mTimes[size_t(i)].second, expected[i]) << i;
    instance->Update(0.5f, 0.0f, nullptr);
    // The fifth update would take the position to 1.25. It goes back to exactly 0; the extra 0.25
    // is not carried into the next round, which would have shown as 0.75 s.
    EXPECT_EQ(mModels.mTimes.back().second, 0.0f) << "past the end it loops";
    EXPECT_TRUE(instance->IsActive());
    EXPECT_EQ(mModels.mParameter, cTarnModelInstance::kParamDiffuseTint);
    EXPECT_EQ(mModels.mParameter, Zo::StdC::FNV1HashString8NoCase("diffuseTint"));
    // The model's own clock runs on plain update time, 5 x 0.5 s, and is neither scaled by -length
    // nor reset by the loop.
    EXPECT_FLOAT_EQ(mModels.mModelTime, 2.5f);
    instance->Release();
}

TEST_F(ModelScript, LengthSpreadAndVary)
{
    cTarnModelData* d = Model("spread", {"animate 0 1 -length 2 0.5 -vary 0.1"});
    // The second number of -length is a spread around the first: 2 with 0.5 is stored as the range
    // 1.5 to 2.5.
    EXPECT_EQ(d->mAnimations[0].mLength, (Float2{1.5f, 2.5f}));
    std::vector<ModelAnimationState> states;
    // Each pass draws new random values. The rate is one over the drawn length, so it lies between
    // 1/2.5 = 0.4 and 1/1.5 = 0.667, the longest length giving the lowest rate. -vary 0.1 keeps
    // the speed within 0.9 to 1.1. The 1e-6 margins allow for float rounding at the ends.
    for (int i = 0; i < 200; ++i) {
        InitAnimationStates(d->mAnimations, states, 0);
        EXPECT_GE(states[0].mRate, 1.0f / 2.5f - 1e-6f);
        EXPECT_LE(states[0].mRate, 1.0f / 1.5f + 1e-6f);
        EXPECT_GE(states[0].mSpeed, 0.9f - 1e-6f);
        EXPECT_LE(states[0].mSpeed, 1.1f + 1e-6f);
    }
}

TEST_F(ModelScript, SpeedScaleFollowsTheDistanceMoved)
{
    // With -speedScale the -length of 4 acts as a distance to travel, not as a number of seconds.
    cTarnModelInstance* instance = Run(Model("rolling", {"animate 0 1 -length 4 -speedScale 1 -channel walk"}));
    Transform parent, local;
    // Two full seconds pass without any movement. Driven by time, the position would already be at
    // 0.5.
    instance->Update(1.0f, 0.0f, nullptr);
    instance->Update(1.0f, 0.0f, nullptr);
    EXPECT_EQ(instance->States()[0].mPosition, 0.0f) << "a still model keeps its pose";
    const float at[3] = {1.0f, 0.0f, 0.0f};
    parent.SetPosition(at);
    // The movement is given to the parent transform alone, while the local one stays at its
    // default; that is enough to advance the animation.
    instance->SetTransforms(local, parent);
    // The step is short on purpose: 0.01 s of 4 would be only 0.0025 if time counted, so the 0.25
    // below can come only from the distance.
    instance->Update(0.01f, 0.0f, nullptr);
    EXPECT_FLOAT_EQ(instance->States()[0].mPosition, 0.25f) << "1 unit of 4";
    instance->Release();
}

TEST_F(ModelScript, SingleEntriesStopAtTheirEndWithTheMessages)
{
    Zo::Messaging::MessageServer server;
    server.Init();
    // The server has to be in place before Run, because the first of the two expected messages
    // reports the model being shown. The previous server is kept and put back at the end.
    Zo::Messaging::MessageServer* before = Zo::Messaging::SetMessageServer(&server);
    struct Handler final : Zo::Messaging::IHandler
    {
        bool HandleMessage(uint32_t id, Zo::Messaging::IMessageRC* message) override
        {
            // The cast relies on the sender using MessageBasicRC for this id. The values are read
            // by index: 0 is the model, 2 the shown flag, and 4 a further number expected to be 0
            // when the model goes.
            auto* m = static_cast<OV::MessageBasicRC*>(message);
            mSeen.push_back({id, m->GetPointer(0), m->GetUInt32(2), m->GetUInt32(4)});
            return true;
        }
        struct Seen
        {
            uint32_t id;
            void* model;
            uint32_t shown, fifth;
        };
        std::vector<Seen> mSeen;
    } handler;
    const uint32_t id = Zo::StdC::FNV1HashString8NoCase("pop");
    server.AddHandler(&handler, id);
    cTarnModelInstance* instance = Run(Model("once", {"name thing -message pop", "animate 0 1 -length 1 -single"}));
    // Taken now because the instance lets go of its model when it ends, and the second message
    // must still carry this same pointer.
    cModel* model = instance->Model();
    instance->Update(0.5f, 0.0f, nullptr);
    EXPECT_TRUE(instance->IsActive());
    // 0.5 + 0.6 = 1.1 s passes the length of 1 s. With -single the entry stops there instead of
    // looping, and as it is the only entry the whole instance becomes inactive.
    instance->Update(0.6f, 0.0f, nullptr);
    EXPECT_FALSE(instance->IsActive());
    // The model and its animation are given back by the update that ends the effect, before the
    // instance itself is released.
    EXPECT_EQ(mModels.mReleased, 1);
    EXPECT_EQ(mModels.mAnimationsReleased, 1);
    ASSERT_EQ(handler.mSeen.size(), 2u);
    EXPECT_EQ(handler.mSeen[0].id, id);
    EXPECT_EQ(handler.mSeen[0].model, model);
    EXPECT_EQ(handler.mSeen[0].shown, 1u);
    EXPECT_EQ(handler.mSeen[1].model, model);
    EXPECT_EQ(handler.mSeen[1].shown, 0u);
    EXPECT_EQ(handler.mSeen[1].fifth, 0u);
    instance->Release();
    server.RemoveHandler(&handler, id, Zo::Messaging::kPriorityAny);
    Zo::Messaging::SetMessageServer(before);
    server.Shutdown();
}

TEST_F(ModelScript, AnEntryWithoutValuesSetsNoChannelTime)
{
    // Scripts always give values; a stored description may not.
    auto* d = new cTarnModelData;
    // The test holds its own reference while it fills in the description. It can drop it right
    // after Run only because the instance keeps one for the updates that follow.
    d->AddRef();
    // Has a length and a known channel but no values to interpolate, unlike "animate 0 1", which
    // supplies two.
    ModelAnimationEntry entry;
    entry.mLength = {2.0f, 2.0f};
    entry.mChannel = Zo::StdC::FNV1HashString8NoCase("walk");
    d->mAnimations.push_back(entry);
    cTarnModelInstance* instance = Run(d);
    d->Release();
    instance->Update(0.5f, 0.0f, nullptr);
    instance->Update(0.5f, 0.0f, nullptr);
    // The animation is still created and attached; only the channel time is left alone, even at
    // load.
    EXPECT_TRUE(mModels.mTimes.empty());
    EXPECT_NE(mModels.mAttached, nullptr);
    instance->Release();
}

TEST_F(ModelScript, KeyParametersAndOverrideSets)
{
    cTarnModelData* d = Model("swap", {"name 0x00000001!0x00000002 -overrideSet 2"});
    EXPECT_EQ(d->mOverrideSet, 2u);
    Plexa::EffectParams params;
    // Parameter 6 lists the instance first and the group second, the reverse of the key text.
    // These two words equal the script's key, so only one model is created.
    const int32_t key[2] = {0x2, 0x1};
    params.SetInts(6, key, 2);
    cTarnModelInstance* instance = Run(d, &params);
    ASSERT_EQ(mModels.mCreated.size(), 1u);
    EXPECT_TRUE(instance->SetIntParam(6, key, 2));
    EXPECT_EQ(mModels.mCreated.size(), 1u) << "the key in use changes nothing";
    // A single word replaces the instance and leaves group 0x1 as it was. The changed key makes
    // the component create a second model while it stays active.
    const int32_t other[1] = {0x99};
    EXPECT_TRUE(instance->SetIntParam(6, other, 1));
    ASSERT_EQ(mModels.mCreated.size(), 2u);
    EXPECT_EQ(mModels.mCreated[1], (RecordingModels::Key{0x99u, 0x1u})) << "one word: the instance only";
    EXPECT_TRUE(instance->IsActive());
    Overrides overrides;
    // The third number of an entry is its set. The script chose set 2, so the first entry is
    // passed over, {0x7, 0x8} is taken, and the later entry of the same set is ignored.
    overrides.mEntries = {{0x5, 0x6, 1}, {0x7, 0x8, 2}, {0x9, 0xA, 2}};
    EXPECT_TRUE(instance->SetObjectParam(3, static_cast<Zo::COM::IRefCount*>(&overrides)));
    ASSERT_EQ(mModels.mCreated.size(), 3u);
    EXPECT_EQ(mModels.mCreated[2], (RecordingModels::Key{0x7u, 0x8u}));
    // A key of all ones means no model: the parameter is accepted, but nothing new is created.
    overrides.mEntries = {{0xFFFFFFFFu, 0xFFFFFFFFu, 2}};
    EXPECT_TRUE(instance->SetObjectParam(3, static_cast<Zo::COM::IRefCount*>(&overrides)));
    EXPECT_EQ(mModels.mCreated.size(), 3u);
    // Parameters the component does not handle return false: object parameter 4 and integer
    // parameter 5.
    EXPECT_FALSE(instance->SetObjectParam(4, nullptr));
    EXPECT_FALSE(instance->SetIntParam(5, key, 2));
    instance->Release();
}

TEST_F(ModelScript, FixedSizeAndTint)
{
    // Must be set before Run, as the scale is worked out at start, before any update.
    mModels.mDiagonal = 4.0f;
    cTarnModelInstance* instance = Run(Model("fixed", {"size 2 -fixed", "color 1,0.5,0", "alpha 0.5"}));
    EXPECT_FLOAT_EQ(mModels.mLastScale, 0.5f) << "size 2 over the diagonal 4";
    // The parameter multiplies the script's alpha and does not replace it: 0.5 x 0.5 gives the
    // 0.25 in the tint's fourth value.
    const float alpha[1] = {0.5f};
    EXPECT_TRUE(instance->SetFloatParam(4, alpha, 1));
    instance->Update(0.1f, 0.0f, nullptr);
    EXPECT_EQ(mModels.mTint, (std::vector<float>{1.0f, 0.5f, 0.0f, 0.25f}));
    // The last size line wins with its options too: a later one without -fixed clears the flag set
    // by the earlier one.
    EXPECT_EQ(Model("unfixed", {"size 2 -fixed", "size 3"})->mFlags & cTarnModelData::kFlagFixedSize, 0u);
    instance->Release();
}

TEST_F(ModelScript, InlineUsesNeedAName)
{
    LineScript::Line bare("tarnModel -size 2");
    // Steps past the command word, so that ParseLine starts at the options.
    bare.SkipArgument();
    // Caught by hand, not with EXPECT_THROW, because the text of the error is checked as well.
    // ADD_FAILURE is reached only when nothing was thrown.
    try {
        mEffectBlock->FindCommand("tarnmodel")->ParseLine(bare);
        ADD_FAILURE() << "no error";
    } catch (const Zo::LineScript::cError& error) {
        EXPECT_THAT(std::string(error.GetMessage()), ::testing::HasSubstr("Need at least -name for anonymous modelEffect"));
    }
    LineScript::Line inline_("tarnModel -name 0x00000003!0x00000004 -size 2");
    inline_.SkipArgument();
    mEffectBlock->FindCommand("tarnmodel")->ParseLine(inline_);
    // Only the second line adds a component; the failed one left nothing behind in the parser.
    ASSERT_EQ(mParser.mComponents.size(), 1u);
    EXPECT_EQ(mParser.mComponents[0].mType, 49u);
}

TEST_F(ModelScript, StoredFormAndResourceList)
{
    const std::vector<uint8_t> golden = GameEffectsTest::ReadGolden("model_v1.bin");
    ASSERT_EQ(golden.size(), 103u);
    Plexa::cDescription* read = GameEffectsTest::ReadBytes(49, golden, 1);
    ASSERT_NE(read, nullptr);
    // A reference into the object that read points to, so Release must wait until the last use of
    // d.
    auto& d = static_cast<cTarnModelData&>(*read);
    EXPECT_EQ(d.mFlags, 0x14u);
    EXPECT_EQ(d.mInstance, 0x12345678u);
    EXPECT_EQ(d.mGroup, 0x9ABCDEF0u);
    ASSERT_EQ(d.mAnimations.size(), 2u);
    EXPECT_EQ(d.mAnimations[1].mLength, (Float2{1.5f, 2.5f}));
    EXPECT_EQ(d.mAnimations[1].mMode, 2u);
    EXPECT_EQ(d.mOverrideSet, 2u);
    EXPECT_EQ(d.mMessage, 0xCAFEF00Du);
    // Writing the description again must give the same 103 bytes, which also covers the fields not
    // checked one by one above.
    EXPECT_EQ(GameEffectsTest::WriteBytes(49, d), golden);
    Plexa::ResourceListElement out[2];
    EXPECT_EQ(ListTarnModelResources(*mCollection, &d, out, 2), 1u);
    EXPECT_EQ(out[0].mKind, 259u);
    // The id joins the group as the upper 32 bits and the instance as the lower 32.
    EXPECT_EQ(out[0].mId, 0x9ABCDEF012345678ull);
    // The all-ones key again stands for no model, so the resource list stays empty.
    d.mInstance = d.mGroup = 0xFFFFFFFFu;
    EXPECT_EQ(ListTarnModelResources(*mCollection, &d, out, 2), 0u);
    read->Release();
    std::vector<uint8_t> many = golden;
    many[32] = 0x7F; // animation count 0x7F000002 past the bytes
    // A count that the remaining bytes cannot hold makes the whole read fail with null; no partly
    // filled description comes back.
    EXPECT_EQ(GameEffectsTest::ReadBytes(49, many, 1), nullptr);
    std::vector<uint8_t> high = golden;
    // Unlike the bad count, extra flag bits do not fail the read: they are dropped, and the flags
    // come back as 0x14.
    high[3] = 0xD4;
    read = GameEffectsTest::ReadBytes(49, high, 1);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(static_cast<cTarnModelData*>(read)->mFlags, 0x14u);
    read->Release();
}
