/*
 * Takes the aura component from script text to a description, then to a running instance, and back
 * and forth through its stored bytes. Define parses the lines into a description, Run creates an
 * instance of type 51 from it, and the instance reaches the recording renderer through the hook in
 * EffectRenderers(). The tests then compare what the recorder was asked for with the instance's
 * state. The hook is set while a fixture lives, so a test that runs an instance releases it before
 * the test body ends.
 */
#include "EffectScriptFixture.h"

#include "graphics/renderers/effects/components/EffectRenderers.h"
#include "graphics/renderers/effects/components/TarnAura.h"

#include <gmock/gmock.h>

#include <cstring>

using namespace GameEffects;
using GameEffectsTest::EffectScript;

namespace
{

// Records what the aura component asks of the aura renderer; refuses records while full.
class RecordingAuras final : public IEffectAuras
{
public:
    // The id is logged before the refusal, so a refused request still counts in mCreated. The
    // returned slot is just a distinct non-null address and is not read as a record. The size is
    // taken after the push: the first request gets slot 1, the fourth slot 0, and the fifth shares
    // slot 1 again.
    AuraRecord* CreateAura(const Transform&, uint32_t materialId) override
    {
        mCreated.push_back(materialId);
        if (mFull || materialId == 0)
            return nullptr;
        return reinterpret_cast<AuraRecord*>(&mRecords[mCreated.size() % 4]);
    }
    void ReleaseAura(AuraRecord*) override { ++mReleased; }
    void SetAuraTransform(AuraRecord*, const Transform& transform) override { mLastScale = transform.mScale; }
    // The block arrives untyped and is copied at the full size of AuraParameters, so the caller
    // must pass at least that many bytes. Copying lets a test look at the values after the call
    // has returned.
    void SetAuraParameters(AuraRecord*, const void* block) override
    {
        std::memcpy(&mParameters, block, sizeof mParameters);
        ++mParameterCalls;
    }
    void SetAuraFlag(AuraRecord*, bool on) override { mFlags.push_back(on); }

    bool mFull = false;
    std::vector<uint32_t> mCreated;
    int mReleased = 0;
    int mParameterCalls = 0;
    float mLastScale = 0.0f;
    AuraParameters mParameters{};
    std::vector<bool> mFlags;
    alignas(8) char mRecords[4][8] = {};
};

// The hook is a lambda without captures, so it finds the current fixture's recorder through this
// pointer.
RecordingAuras* gAuras = nullptr;

class AuraScript : public EffectScript
{
protected:
    AuraScript()
    {
        gAuras = &mAuras;
        EffectRenderers().mAuras = [] { return static_cast<IEffectAuras*>(gAuras); };
        // The two words of the id differ, 5 high and 7 low, so a test can tell which half is
        // passed to CreateAura.
        mParser.SetResourceName(Plexa::kResourceMaterial, "glowring", 0x0000000500000007ull);
    }
    // This body runs before mAuras is destroyed, so the hook is gone before the recorder it leads
    // to.
    ~AuraScript() override
    {
        EffectRenderers().mAuras = nullptr;
        gAuras = nullptr;
    }
    cTarnAuraData* Aura(const std::string& header, std::vector<const char*> lines)
    {
        return Define<cTarnAuraData>("tarnAura", header, lines);
    }
    // A started instance of the description (one reference held by the test).
    cTarnAuraInstance* Run(cTarnAuraData* data)
    {
        Plexa::IComponent* component = Plexa::ComponentTypes()[51].createInstance(data);
        auto* instance = dynamic_cast<cTarnAuraInstance*>(component);
        // Start is the step that asks the renderer for a record, so the recorder must be set up,
        // mFull included, before Run is called.
        instance->Start(0);
        return instance;
    }

    RecordingAuras mAuras;
};

} // namespace

TEST_F(AuraScript, OneColourIsFixedAndTwoAreACurve)
{
    cTarnAuraData* fixed = Aura("red", {"color0 1,0,0"});
    ASSERT_NE(fixed, nullptr);
    EXPECT_EQ(fixed->mChannels[0].mColor, (Float3{1, 0, 0}));
    EXPECT_TRUE(fixed->mChannels[0].mColors.empty());
    EXPECT_EQ(fixed->mFlags, 0x3u);
    cTarnAuraData* fade = Aura("fade", {"color0 1,0,0 0,0,1", "life 2"});
    ASSERT_EQ(fade->mChannels[0].mColors.size(), 2u);
    EXPECT_EQ(fade->mChannels[0].mColor, (Float3{1, 1, 1})) << "the fixed value stays";
    const AuraParameters mid = BuildAuraParameters(*fade, 0.5f);
    // Colours are packed with alpha in the top byte, then blue, green and red. Halfway from red to
    // blue each of the two is 0.5 x 255 = 127.5, cut down to 0x7F, and green stays 0.
    EXPECT_EQ(mid.mColors[0], 0xFF7F007Fu) << "half red, half blue, alpha 1";
    EXPECT_EQ(BuildAuraParameters(*fade, 1.0f).mColors[0], 0xFFFF0000u);
    // Over-bright and negative values are kept to [0, 1] before they are packed.
    cTarnAuraData* bright = Aura("bright", {"color0 1.5,0,0", "glow0 1.5", "glow3 -1", "alpha2 2"});
    const AuraParameters p = BuildAuraParameters(*bright, 0.0f);
    EXPECT_EQ(p.mColors[0], 0xFF0000FFu);
    EXPECT_EQ(p.mColors[2], 0xFFFFFFFFu);
    // Glows share one word with channel 0 in the low byte. The 1.5 is clamped to 1 and gives 0xFF;
    // the -1 is clamped to 0 and leaves its byte clear.
    EXPECT_EQ(p.mGlows, 0x000000FFu);
}

TEST_F(AuraScript, DefinitionsCopyTheirThirdArgumentAndListsTakeTheLastLine)
{
    cTarnAuraData* original = Aura("a", {"alpha1 0.25", "glow2 0.5 1", "glow2 0.75 0.5 0.25"});
    ASSERT_NE(original, nullptr);
    // The second glow2 line replaces the list of the first: three values remain, not five.
    EXPECT_EQ(original->mChannels[2].mGlows, (std::vector<float>{0.75f, 0.5f, 0.25f}));
    cTarnAuraData* copy = Aura("b x a", {});
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->mChannels[1].mAlpha, 0.25f);
    EXPECT_EQ(copy->mChannels[2].mGlows.size(), 3u);
    EXPECT_EQ(copy->mTypeTag, cTarnAuraData::kTypeTag);
    // A source is read from the third argument alone. Here "a" is the second, so alpha1 keeps its
    // default of 1 and not the 0.25 of the aura named a.
    cTarnAuraData* fresh = Aura("c a", {});
    EXPECT_EQ(fresh->mChannels[1].mAlpha, 1.0f) << "two arguments start from the defaults";
    cTarnAuraData* unknown = Aura("d x nothing", {});
    EXPECT_EQ(unknown->mFlags, 0u);
}

TEST_F(AuraScript, BlockLineArgumentCounts)
{
    EXPECT_THAT(LineError("tarnAura"), ::testing::HasSubstr("Expecting at least 1 arguments"));
    // The keyword is not counted: this line has four arguments after it, one over the limit.
    EXPECT_THAT(LineError("tarnAura a b c d"), ::testing::HasSubstr("Expecting at most 3 arguments"));
}

TEST_F(AuraScript, PivotsAndMaterialsDoNotAnimate)
{
    cTarnAuraData* d = Aura("still", {"pivot2 0.5", "material glowRing"});
    // A single number fills both parts of the pivot.
    EXPECT_EQ(d->mChannels[2].mPivot, (Float2{0.5f, 0.5f}));
    EXPECT_EQ(d->mFlags, 0x40000u | 0x2000000u);
    EXPECT_EQ(d->mMaterial, 0x0000000500000007ull);
    cTarnAuraInstance* instance = Run(d);
    EXPECT_EQ(mAuras.mCreated, (std::vector<uint32_t>{7u})) << "the material's low word";
    for (int i = 0; i < 100; ++i)
        instance->Update(1.0f, 0.0f, nullptr);
    EXPECT_TRUE(instance->IsActive()) << "not animated: no timeout";
    EXPECT_EQ(mAuras.mParameters.mPivots[2][0], 0.5f);
    // An unknown material name does not fail the definition; the description is still registered
    // and holds the "no resource" id.
    EXPECT_EQ(Aura("unknown", {"material nosuch"})->mMaterial, Plexa::kNoResource);
    instance->Release();
}

TEST_F(AuraScript, LoopAndSustainLives)
{
    cTarnAuraInstance* loop = Run(Aura("loop", {"life 2 -loop 3", "alpha0 1 0", "material glowring"}));
    int updates = 0;
    // The bound of 20 ends the loop if the component never stops. Four updates of 0.5 s make one
    // cycle of 2 s, so three cycles take 12. The record is returned at that point, before the test
    // drops its reference.
    while (loop->IsActive() && updates < 20) {
        loop->Update(0.5f, 0.0f, nullptr);
        ++updates;
    }
    EXPECT_EQ(updates, 12) << "three cycles of 2 s";
    EXPECT_EQ(mAuras.mReleased, 1);
    cTarnAuraInstance* hold = Run(Aura("hold", {"life 2 -sustain", "alpha0 1 0", "material glowring"}));
    // Ten updates reach 5 s, well past the life of 2 s, so the alpha read below is the held end of
    // the 1 to 0 curve.
    for (int i = 0; i < 10; ++i)
        hold->Update(0.5f, 0.0f, nullptr);
    EXPECT_TRUE(hold->IsActive());
    EXPECT_EQ(mAuras.mParameters.mColors[0] >> 24, 0u) << "the end value holds";
    cTarnAuraData* plain = Aura("plain", {"life 2"});
    EXPECT_EQ(plain->mRepeat, 0u) << "no option keeps the repeat count of 0";
    // When options conflict, -single beats -loop and gives one pass, whatever count -loop names.
    // On the next line -loop beats -sustain, so the sustain bit stays clear.
    EXPECT_EQ(Aura("single", {"life 2 -single -loop 4"})->mRepeat, 1u);
    EXPECT_EQ(Aura("loopwins", {"life 2 -loop 4 -sustain"})->mFlags & cTimedDescription::kFlagSustain, 0u);
    loop->Release();
    hold->Release();
}

TEST_F(AuraScript, WithoutARecordTheTimerRunsUntilARestart)
{
    mAuras.mFull = true;
    cTarnAuraInstance* instance = Run(Aura("full", {"life 2 -loop 0", "material glowring"}));
    EXPECT_EQ(instance->Record(), nullptr);
    instance->Update(1.5f, 0.0f, nullptr);
    EXPECT_FLOAT_EQ(instance->Timer().mElapsed, 1.5f);
    EXPECT_EQ(mAuras.mParameterCalls, 0);
    mAuras.mFull = false;
    instance->Update(0.1f, 0.0f, nullptr);
    // The one entry is the refused request made by Start. Room has been free since mFull was
    // cleared, yet Update does not ask again; it takes a Stop and a new Start to get a record.
    EXPECT_EQ(mAuras.mCreated.size(), 1u) << "no retry while running";
    instance->Stop(1);
    instance->Start(0);
    EXPECT_NE(instance->Record(), nullptr);
    instance->SetVisible(false);
    // A single entry shows that starting did not touch the flag and that the hide was passed on.
    EXPECT_EQ(mAuras.mFlags, (std::vector<bool>{false}));
    Transform local, parent;
    local.SetScale(2.0f);
    parent.SetScale(3.0f);
    instance->SetTransforms(local, parent);
    EXPECT_EQ(mAuras.mLastScale, 6.0f);
    instance->Release();
    cTarnAuraInstance* zero = Run(Aura("zero", {}));
    EXPECT_EQ(zero->Record(), nullptr) << "material 0";
    zero->Release();
}

TEST_F(AuraScript, EffectLinesUseNamedAurasOnly)
{
    Aura("known", {});
    LineScript::Line use("tarnAura known");
    // The command is called directly here, so the keyword has to be skipped first for the aura's
    // name to be the next argument. The second line names an aura that was never defined and adds
    // no component.
    use.SkipArgument();
    mEffectBlock->FindCommand("tarnaura")->ParseLine(use);
    LineScript::Line missing("tarnAura nosuch");
    missing.SkipArgument();
    mEffectBlock->FindCommand("tarnaura")->ParseLine(missing);
    ASSERT_EQ(mParser.mComponents.size(), 1u);
    EXPECT_EQ(mParser.mComponents[0].mType, 51u);
}

TEST_F(AuraScript, StoredFormMatchesTheGolden)
{
    const std::vector<uint8_t> golden = GameEffectsTest::ReadGolden("aura_v1.bin");
    ASSERT_EQ(golden.size(), 298u);
    Plexa::cDescription* read = GameEffectsTest::ReadBytes(51, golden, 1);
    ASSERT_NE(read, nullptr);
    const auto& d = static_cast<const cTarnAuraData&>(*read);
    EXPECT_EQ(d.mFlags, 0x06000003u);
    EXPECT_EQ(d.mLife, 2.0f);
    EXPECT_EQ(d.mRepeat, 3u);
    EXPECT_EQ(d.mChannels[0].mAlpha, 0.5f);
    EXPECT_EQ(d.mChannels[0].mSize, (Float2{1, 2}));
    EXPECT_EQ(d.mChannels[0].mColors.size(), 2u);
    EXPECT_EQ(d.mChannels[0].mSizes, (std::vector<Float2>{{1, 1}}));
    EXPECT_EQ(d.mChannels[3].mColor, (Float3{1, 1, 1}));
    EXPECT_EQ(d.mMaterial, 0x0000000100000002ull);
    // Writing the description back must give the same bytes, which also covers the fields not
    // compared above.
    EXPECT_EQ(GameEffectsTest::WriteBytes(51, d), golden);
    read->Release();

    std::vector<uint8_t> high = golden;
    // The flags are stored big-endian, so byte 0 is their top byte. The reader must drop the
    // unknown high bits: 0xFE000003 comes back as 0x06000003.
    high[0] = 0xFE; // bits 27 to 31 set beside bits 25 and 26
    read = GameEffectsTest::ReadBytes(51, high, 1);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(static_cast<cTarnAuraData*>(read)->mFlags, 0x06000003u);
    read->Release();
    // The cuts range from empty input to one missing byte. Each must give null, never a partly
    // filled description.
    for (size_t cut : {size_t(0), size_t(10), size_t(60), golden.size() - 1})
        EXPECT_EQ(GameEffectsTest::ReadBytes(51, std::vector<uint8_t>(golden.begin(), golden.begin() + long(cut)), 1),
                  nullptr)
            << cut;
}
