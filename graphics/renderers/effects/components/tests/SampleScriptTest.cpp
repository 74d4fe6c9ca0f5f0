/*
 * Parses the sample effect script and checks that it yields an aura, a creature, a model and a
 * light description under their expected names. The fixture's constructor does all the parsing, so
 * a test only looks descriptions up by name and type number. The aura, creature and model are also
 * written out and read back.
 */
#include "EffectScriptFixture.h"

#include "graphics/renderers/effects/components/TarnAura.h"
#include "graphics/renderers/effects/components/TarnCreature.h"
#include "graphics/renderers/effects/components/TarnModel.h"

#include "effects/resources/LightData.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"

using namespace GameEffects;

namespace
{

class SampleScript : public GameEffectsTest::EffectScript
{
protected:
    SampleScript()
    {
        // The light type must be registered before its table entry 10 is used, and its commands
        // must be added before ParseFile meets a light in the script.
        Plexa::RegisterLightDescriptionType();
        Plexa::ComponentTypes()[10].registerCommands(*mEffectBlock, *mLineParser);
        mLineParser->ParseFile(QM_DEFAULT_EFFECT_SCRIPTS "/Effects/GameEffectSamples.txt");
    }
    template <class Data>
    Data* Find(const char* name, uint32_t type)
    {
        // A negative index means the name was not found. A description of another class also comes
        // back as null, through the dynamic_cast.
        const int32_t index = mParser.FindNamedDescriptionIndex(name, type);
        return index < 0 ? nullptr : dynamic_cast<Data*>(mCollection->GetDescription(index, type));
    }
};

} // namespace

TEST_F(SampleScript, DefinesOneDescriptionOfEachType)
{
    auto* aura = Find<cTarnAuraData>("sampleAura", 51);
    ASSERT_NE(aura, nullptr);
    EXPECT_EQ(aura->mChannels[0].mColors.size(), 2u);
    EXPECT_EQ(aura->mChannels[1].mGlows.size(), 3u);
    EXPECT_EQ(aura->mChannels[1].mPivot, (Float2{0.5f, 0.5f}));
    EXPECT_EQ(aura->mLife, 2.0f);
    EXPECT_EQ(aura->mRepeat, 0u);

    auto* tint = Find<cTarnCreatureData>("sampleTint", 50);
    ASSERT_NE(tint, nullptr);
    EXPECT_EQ(tint->mBlendIn[0], 0.5f);
    EXPECT_EQ(tint->mBlendOut[0], 1.0f);
    EXPECT_EQ(tint->mPriority, 2);
    EXPECT_NE(tint->mFlags & cTimedDescription::kFlagSustain, 0u);
    EXPECT_EQ(tint->mFlags & 0x4000u, 0x4000u) << "colour addSrc";

    auto* model = Find<cTarnModelData>("sampleModel", 49);
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(model->mAnimations.size(), 2u);
    EXPECT_EQ(model->mAnimations[1].mChannel, Zo::StdC::FNV1HashString8NoCase("sway"));
    EXPECT_EQ(model->mAnimations[1].mLength, (Float2{0.75f, 1.25f}));
    EXPECT_EQ(model->mOverrideSet, 1u);

    auto* light = Find<Plexa::LightData>("sampleLight", 10);
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->mLightType, Plexa::LightData::kTypePoint);
    EXPECT_EQ(light->mStrengths.size(), 3u);

    // Each reads back from its own stored form.
    for (auto [type, description] : {std::pair<uint32_t, Plexa::cDescription*>{51, aura}, {50, tint}, {49, model}}) {
        const std::vector<uint8_t> bytes = GameEffectsTest::WriteBytes(type, *description);
        // Read at the newest version the type supports, the form WriteBytes is expected to
        // produce. Comparing the second set of bytes with the first covers every stored field
        // without naming it.
        Plexa::cDescription* back = GameEffectsTest::ReadBytes(type, bytes, Plexa::ComponentTypes()[type].maxVersion);
        ASSERT_NE(back, nullptr) << type;
        EXPECT_EQ(GameEffectsTest::WriteBytes(type, *back), bytes);
        back->Release();
    }
}
