/*
 * Checks how the creature component, type 50, writes colour, material, modes and weights into the
 * override record of a creature. Run hands the instance a target as object parameter 5 and starts
 * it; the instance finds the record through the target's FindInterface, and each Update writes
 * into it. The tests read that record directly, so the target must outlive the instances that use
 * it. The last test covers the stored form of version 2.
 */
#include "EffectScriptFixture.h"

#include "graphics/objects/CreatureEffectOverride.h"
#include "graphics/renderers/effects/components/TarnCreature.h"

using namespace GameEffects;
using GameEffectsTest::EffectScript;

namespace
{

// A creature's graphics object as the effect sees it: it answers the override interface.
class TargetCreature final : public IEffectOverrideSource
{
public:
    // The record is a plain member, so the target keeps one reference on it. The count then rests
    // at 1 once users have released theirs, and cannot drop to zero through them.
    TargetCreature() { mRecord.AddRef(); }
    int32_t AddRef() override { return ++mCount; }
    // This only counts. The targets live on the stack, so reaching zero must not delete them.
    int32_t Release() override { return --mCount; }
    void* FindInterface(uint32_t id) override
    {
        return id == cCreatureEffectOverride::kInterfaceId ? &mRecord : nullptr;
    }

    cCreatureEffectOverride mRecord;
    int32_t mCount = 1;
};

class CreatureScript : public EffectScript
{
protected:
    cTarnCreatureData* Creature(const std::string& header, std::vector<const char*> lines)
    {
        return Define<cTarnCreatureData>("tarnCreature", header, lines);
    }
    cTarnCreatureInstance* Run(cTarnCreatureData* data, TargetCreature& target)
    {
        auto* instance = dynamic_cast<cTarnCreatureInstance*>(Plexa::ComponentTypes()[50].createInstance(data));
        // The parameter travels as an untyped pointer, so the cast decides which base address the
        // receiver gets. The target is set before Start, so that the component has a record to
        // write to when it is first updated.
        EXPECT_TRUE(instance->SetObjectParam(5, static_cast<Zo::COM::IRefCount*>(&target)));
        instance->Start(0);
        return instance;
    }
    // The colour weight at each time (updates from 0 in steps of dt).
    std::vector<float> Weights(cTarnCreatureData* data, float dt, int steps)
    {
        TargetCreature target;
        cTarnCreatureInstance* instance = Run(data, target);
        std::vector<float> weights;
        // Each weight is taken after its update, so entry i belongs to time (i + 1) x dt. The
        // first entry is never time 0.
        for (int i = 0; i < steps; ++i) {
            instance->Update(dt, 0.0f, nullptr);
            weights.push_back(target.mRecord.mColorWeight);
        }
        instance->Release();
        return weights;
    }
};

} // namespace

TEST_F(CreatureScript, BlendInAndBlendOutWeights)
{
    // The weight is 0 up to 0.5 s and reaches 1 at 1 s, so 0.75 s gives 0.5. The direct
    // BlendWeight call at the end gets the same 0.5 without being given the 0.9. Steps of 0.25 s
    // are exact in binary, which allows the exact comparison.
    const std::vector<float> in =
        Weights(Creature("in", {"life 4", "color 1,0,0", "colorOpt -blendIn 0.5 0.9"}), 0.25f, 5);
    EXPECT_EQ(in, (std::vector<float>{0.0f, 0.0f, 0.5f, 1.0f, 1.0f})); // 0.25 .. 1.25 s
    // The fade covers the last second of the 3 s life: at 2.5 s the weight is (3 - 2.5) / 1 = 0.5.
    const std::vector<float> out = Weights(Creature("out", {"life 3 -sustain", "color 1,0,0", "colorOpt -blendOut 1"}), 0.5f, 6);
    EXPECT_EQ(out[3], 1.0f);  // 2 s
    EXPECT_EQ(out[4], 0.5f);  // 2.5 s
    EXPECT_EQ(out[5], 0.0f);  // 3 s
    EXPECT_EQ(BlendWeight(0.75f, 4.0f, 0.5f, 0.0f), 0.5f);
}

TEST_F(CreatureScript, PrioritiesDecideInEitherOrder)
{
    cTarnCreatureData* low = Creature("low", {"color 1,0,0", "priority 1"});
    cTarnCreatureData* high = Creature("high", {"color 0,1,0", "priority 2"});
    cTarnCreatureData* same = Creature("same", {"color 0,0,1", "priority 2"});
    // Both passes start the two components in the same order and swap just the updates. When low
    // updates last, its red must not replace the green of priority 2; when high updates last, it
    // must take over from priority 1.
    for (bool highFirst : {false, true}) {
        TargetCreature target;
        cTarnCreatureInstance* a = Run(low, target);
        cTarnCreatureInstance* b = Run(high, target);
        (highFirst ? b : a)->Update(0.1f, 0.0f, nullptr);
        (highFirst ? a : b)->Update(0.1f, 0.0f, nullptr);
        EXPECT_EQ(target.mRecord.mColor[1], 1.0f) << "priority 2 stands, high first " << highFirst;
        EXPECT_EQ(target.mRecord.mParameterPriority, 2);
        cTarnCreatureInstance* c = Run(same, target);
        c->Update(0.1f, 0.0f, nullptr);
        EXPECT_EQ(target.mRecord.mColor[2], 1.0f) << "equal priority: the later wins";
        a->Release();
        b->Release();
        c->Release();
    }
}

TEST_F(CreatureScript, MaterialsAndDefault)
{
    cTarnCreatureData* one = Creature("one", {"material Glass"});
    // The name is put in lower case before it is hashed, so "Glass" and "glass" mean the same
    // material.
    EXPECT_EQ(one->mMaterial, 0x920790DFu) << "FNV-1 of \"glass\"";
    EXPECT_EQ(one->mFlags, 0x41u);
    EXPECT_EQ(Creature("def", {"material default"})->mMaterial, 0u);
    cTarnCreatureData* list = Creature("list", {"life 2 -sustain", "material glass default"});
    ASSERT_EQ(list->mMaterials.size(), 2u);
    TargetCreature target;
    // The marker value shows whether an update wrote the material or left it alone.
    target.mRecord.mMaterial = 0x1234;
    cTarnCreatureInstance* instance = Run(list, target);
    instance->Update(0.5f, 0.0f, nullptr);
    EXPECT_EQ(target.mRecord.mMaterial, 0x920790DFu);
    target.mRecord.mMaterial = 0x1234;
    // The total is now 2 s, the end of the life, where the second name is sampled. "default" has
    // the id 0 and means no override, so the restored marker must survive the update.
    instance->Update(1.5f, 0.0f, nullptr); // t 1: the sampled "default"
    EXPECT_EQ(target.mRecord.mMaterial, 0x1234u);
    instance->Release();
}

TEST_F(CreatureScript, DisabledRecordsStopTheComponent)
{
    TargetCreature target;
    cTarnCreatureInstance* instance = Run(Creature("any", {"alpha 0.5"}), target);
    instance->Update(0.1f, 0.0f, nullptr);
    EXPECT_TRUE(instance->IsActive());
    // The owner of the record can switch overrides off at any time; the component notices in its
    // next Update and stops itself.
    target.mRecord.mEnabled = 0;
    instance->Update(0.1f, 0.0f, nullptr);
    EXPECT_FALSE(instance->IsActive());
    EXPECT_FALSE(instance->SetObjectParam(4, nullptr));
    // Null is accepted for parameter 5 and takes the target away, while parameter 4 is refused. A
    // Start without a target is allowed, but the first Update then ends it.
    EXPECT_TRUE(instance->SetObjectParam(5, nullptr));
    instance->Start(0);
    instance->Update(0.1f, 0.0f, nullptr);
    EXPECT_FALSE(instance->IsActive()) << "no record";
    instance->Release();
    // The 1 left is the target's own reference from its constructor.
    EXPECT_EQ(target.mRecord.GetRefCount(), 1) << "the reference went back";
}

TEST_F(CreatureScript, TransitionSizeAndModes)
{
    TargetCreature target;
    // The cases show that the source modes are 0 for replace, 1 for add and 2 for masked.
    // -replaceSrc wins over -addSrc although it comes first, so the order of the options does not
    // decide. The alpha's destination mode stays at 2 because no option sets it.
    cTarnCreatureInstance* instance =
        Run(Creature("modes", {"transition 0.3", "colorOpt -addSrc -replaceDst", "alphaOpt -replaceSrc -addSrc",
                               "glowOpt -masked", "param1Opt -addSrc"}),
            target);
    instance->Update(0.1f, 0.0f, nullptr);
    const cCreatureEffectOverride& r = target.mRecord;
    EXPECT_FLOAT_EQ(r.mTransition, 0.3f);
    EXPECT_EQ(r.mTransitionGiven, 1);
    EXPECT_EQ(r.mSizeGiven, 0);
    EXPECT_EQ(r.mColorSourceMode, 1);
    EXPECT_EQ(r.mColorDestinationMode, 0);
    EXPECT_EQ(r.mAlphaSourceMode, 0) << "-replaceSrc wins";
    EXPECT_EQ(r.mAlphaDestinationMode, 2);
    EXPECT_EQ(r.mGlowSourceMode, 2);
    EXPECT_EQ(r.mParam1SourceMode, 1);
    // Options alone do not switch a channel on: without a "color" line its weight stays 0,
    // although its modes are written.
    EXPECT_EQ(r.mColorWeight, 0.0f) << "colour not given";
    instance->Release();
}

TEST_F(CreatureScript, StoredFormMatchesTheGolden)
{
    const std::vector<uint8_t> golden = GameEffectsTest::ReadGolden("creature_v2.bin");
    ASSERT_EQ(golden.size(), 174u);
    Plexa::cDescription* read = GameEffectsTest::ReadBytes(50, golden, 2);
    ASSERT_NE(read, nullptr);
    const auto& d = static_cast<const cTarnCreatureData&>(*read);
    EXPECT_EQ(d.mFlags, 0x47u);
    EXPECT_EQ(d.mLife, 3.0f);
    EXPECT_EQ(d.mColor, (Float3{1, 0.5f, 0}));
    EXPECT_EQ(d.mParam0, (Float4{1, 2, 3, 4}));
    EXPECT_FLOAT_EQ(d.mTransition, 0.3f);
    EXPECT_EQ(d.mBlendIn[0], 0.5f);
    EXPECT_EQ(d.mBlendOut[0], 1.0f);
    EXPECT_EQ(d.mPriority, 2);
    EXPECT_EQ(d.mAlphas, (std::vector<float>{1.0f, 0.0f}));
    EXPECT_EQ(d.mMaterials, (std::vector<uint32_t>{0x11111111u, 0x2EA8FB98u}));
    // d refers to the object behind read, so the comparison has to come before the Release.
    EXPECT_EQ(GameEffectsTest::WriteBytes(50, d), golden);
    read->Release();
    EXPECT_EQ(GameEffectsTest::ReadBytes(50, std::vector<uint8_t>(golden.begin(), golden.end() - 1), 2), nullptr);
}
