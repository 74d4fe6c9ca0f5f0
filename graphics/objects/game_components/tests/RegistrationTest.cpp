/*
 * Checks the type tables that the game's effect components are registered in, and then the script
 * lines that build their descriptions. The registration tests look entries up by number and
 * compare keywords, versions and hooks. The script tests feed blocks and group lines to a parser,
 * which stores descriptions in a collection; a group line leaves a component with a type and an
 * index, and the pair finds the description again. Names matter throughout: they select templates,
 * existing descriptions and the uses in a group.
 */
#include "GameComponentsFixture.h"

#include "graphics/objects/game_components/Beam.h"
#include "graphics/objects/game_components/GameModelComponent.h"
#include "graphics/objects/game_components/GameModelDescription.h"
#include "graphics/objects/game_components/LightComponent.h"
#include "graphics/objects/game_components/SplitController.h"
#include "graphics/objects/game_components/SplitterDescription.h"
#include "graphics/objects/game_components/TextComponent.h"
#include "graphics/objects/game_components/TextDescription.h"
#include "graphics/objects/game_components/VolumeComponent.h"
#include "graphics/objects/game_components/VolumeDescription.h"

#include "effects/resources/LightData.h"

#include <cstring>

using namespace GameComponents;
using GameComponentsTest::EffectScript;

namespace
{

// The tables are shared by the whole process, so the test restores the state it expects before
// reading them instead of relying on which test ran earlier.
TEST(GameComponentRegistration, EntriesHoldTheirHooksVersionsAndNames)
{
    // The game renderers' light registration runs later and may have changed entry 10 in this
    // process; the twelve calls are made again here in their order.
    for (uint32_t i = 0; i < kGameEffectRegistrationCount; ++i)
        GameEffectRegistrations()[i]();
    struct Expected
    {
        uint32_t mType;
        const char* mName;
        uint32_t mMin, mMax;
        bool mInit, mLister;
    };
    const Expected table[] = {
        {37, "gameModel", 7, 8, true, true},     {40, "volume", 1, 1, false, false},
        {41, "splitController", 1, 1, false, false}, {47, "text", 1, 1, false, false},
        {48, nullptr, 2, 2, true, true},
    };
    for (const Expected& e : table) {
        SCOPED_TRACE(e.mType);
        const Plexa::ComponentTypeRegistration& entry = Plexa::ComponentTypes()[e.mType];
        if (e.mName)
            EXPECT_STREQ(entry.keyword, e.mName);
        else
            EXPECT_EQ(entry.keyword, nullptr); // the beam is listed by its number
        EXPECT_EQ(entry.minVersion, e.mMin);
        EXPECT_EQ(entry.maxVersion, e.mMax);
        EXPECT_NE(entry.registerCommands, nullptr);
        EXPECT_NE(entry.readDescription, nullptr);
        EXPECT_NE(entry.writeDescription, nullptr);
        // A type may be created alone or inside a collection; one of the two hooks is enough.
        EXPECT_TRUE(entry.createInstance != nullptr || entry.createInstanceInCollection != nullptr);
        EXPECT_EQ(entry.initType != nullptr, e.mInit);
        EXPECT_EQ(entry.listResources != nullptr, e.mLister);
    }
    EXPECT_EQ(Plexa::ComponentTypes()[37].initType, &InitGameModelType);
    EXPECT_EQ(Plexa::ComponentTypes()[48].initType, &InitBeamType);
    EXPECT_EQ(Plexa::ComponentTypes()[48].listResources, &ListBeamResources);
    // The splitter is a resource, not a component, so it stands in a table of its own with its own
    // numbering.
    const Plexa::ResourceDescriptionTypeRegistration& splitter = Plexa::ResourceDescriptionTypes()[16];
    EXPECT_STREQ(splitter.keyword, "splitter");
    EXPECT_EQ(splitter.minVersion, 2u);
    EXPECT_EQ(splitter.maxVersion, 2u);
    EXPECT_EQ(splitter.readDescription, &ReadSplitterDescription);
    EXPECT_EQ(splitter.createHook, nullptr);
    EXPECT_EQ(splitter.releaseHook, nullptr);
    const Plexa::ComponentTypeRegistration& light = Plexa::ComponentTypes()[10];
    EXPECT_EQ(light.createInstance, &CreateLightComponent);
    EXPECT_EQ(light.initType, nullptr);
    EXPECT_EQ(light.minVersion, Plexa::LightData::kVersion); // the effects system's light hooks
    EXPECT_NE(light.readDescription, nullptr);
}

TEST(GameComponentRegistration, GameModelResourcesNameTheModelKey)
{
    cGameModelDescription unset;
    // All ones in both halves of the key means that no model is named, and nothing is listed.
    unset.mModelInstance = unset.mModelGroup = ~0u;
    auto* collection = new Plexa::cEffectCollection;
    collection->AddRef();
    Plexa::ResourceListElement out[1];
    EXPECT_EQ(ListGameModelResources(*collection, &unset, out, 1), 0u);
    cGameModelDescription named;
    named.mModelInstance = 0x11223344;
    named.mModelGroup = 0x55667788;
    // The return value is the number of resources, also when there is no array to fill. A caller
    // can therefore ask for the count with a null array and a capacity of 0, then call again with
    // room.
    EXPECT_EQ(ListGameModelResources(*collection, &named, nullptr, 0), 1u);
    EXPECT_EQ(ListGameModelResources(*collection, &named, out, 1), 1u);
    // The group fills the upper 32 bits and the instance the lower 32: 0x55667788 and 0x11223344
    // give 0x5566778811223344.
    EXPECT_EQ(out[0].mId, 0x5566778811223344ull);
    EXPECT_EQ(out[0].mKind, 258u);
    collection->Release();
}

// A template is copied only for a header of the form "name from template". "two base" has two
// arguments, so the block starts from defaults, and a template that can't be found also leaves the
// defaults. In "copied from base" the 7 segments come over, while the block's own "fade 2"
// replaces the copied fade and is stored as a rate, 1 / 2 = 0.5.
TEST_F(EffectScript, BlockLinesCopyATemplateOnlyWithThreeArguments)
{
    ASSERT_NE(Define<cBeamDescription>("beam", "base", {"segments 7", "fade 4"}), nullptr);
    const cBeamDescription* two = Define<cBeamDescription>("beam", "two base", {});
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(two->mSegments, 0);
    const cBeamDescription* unknown = Define<cBeamDescription>("beam", "unknown from missing", {});
    ASSERT_NE(unknown, nullptr);
    EXPECT_EQ(unknown->mSegments, 0);
    EXPECT_EQ(unknown->mFadeInRate, 0.0f);
    const cBeamDescription* copied = Define<cBeamDescription>("beam", "copied from base", {"fade 2"});
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->mSegments, 7);
    EXPECT_EQ(copied->mFadeInRate, 0.5f);
}

// The later block doesn't overwrite or merge: its size of 30 is dropped and the lookup by name
// still gives 12. Tests that define several descriptions in one collection therefore need a new
// name for each.
TEST_F(EffectScript, ASecondBlockOfAUsedNameKeepsTheFirst)
{
    Define<cTextDescription>("text", "label", {"pointSize 12"});
    const cTextDescription* kept = Define<cTextDescription>("text", "label", {"pointSize 30"});
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->mPointSize, 12.0f);
}

// The 255 forms divide by 255, so 128 becomes about 0.50196 and 51 becomes 0.2, while the plain
// forms keep their numbers. Each value on a line is one more key of the curve, and a vector in
// brackets counts as one key.
TEST_F(EffectScript, ByteScaledColoursAndAlphas)
{
    const cBeamDescription* d =
        Define<cBeamDescription>("beam", "scaled", {"color255 (255, 128, 0) 51", "alpha255 51 255"});
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->mColorCurve.size(), 2u);
    EXPECT_FLOAT_EQ(d->mColorCurve[0][0], 1.0f);
    EXPECT_NEAR(d->mColorCurve[0][1], 0.50196f, 1e-5f);
    EXPECT_EQ(d->mColorCurve[0][2], 0.0f);
    EXPECT_NEAR(d->mColorCurve[1][2], 0.2f, 1e-6f); // one number is all three channels
    ASSERT_EQ(d->mAlphaCurve.size(), 2u);
    EXPECT_NEAR(d->mAlphaCurve[0], 0.2f, 1e-6f);
    EXPECT_NEAR(d->mAlphaCurve[1], 1.0f, 1e-6f);
    const cTextDescription* t = Define<cTextDescription>("text", "plain", {"colour 0.5", "alpha 0.25"});
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->mColorCurve, (std::vector<Float3>{{0.5f, 0.5f, 0.5f}}));
    EXPECT_EQ(t->mAlphaCurve, (std::vector<float>{0.25f}));
}

// A line with a bare name uses the description defined before under that name; a line with
// options, or with nothing after the keyword, makes a description on the spot. The components keep
// the order of the lines, so index 1 is the text and index 3 the game model. The dynamic_cast
// would give null if an index led to a description of another type.
TEST_F(EffectScript, GroupLinesAddNamedOrInlineUses)
{
    Define<cVolumeDescription>("volume", "fog", {});
    EffectDefinitionLine("volume fog");
    EffectDefinitionLine("text -string hello -pointSize 9 -centre");
    EffectDefinitionLine("splitController");
    EffectDefinitionLine("gameModel");
    ASSERT_EQ(mParser.mComponents.size(), 4u);
    EXPECT_EQ(mParser.mComponents[0].mType, 40u);
    EXPECT_EQ(mParser.mComponents[1].mType, 47u);
    EXPECT_EQ(mParser.mComponents[2].mType, 41u);
    EXPECT_EQ(mParser.mComponents[3].mType, 37u);
    const auto* text = dynamic_cast<const cTextDescription*>(mCollection->GetDescription(
        mParser.mComponents[1].mDescriptionIndex, 47));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->mText, u"hello");
    EXPECT_EQ(text->mPointSize, 9.0f);
    EXPECT_EQ(text->AlignmentCode(), 5u);
    // An inline game model without "name" takes every default.
    const auto* model = dynamic_cast<const cGameModelDescription*>(mCollection->GetDescription(
        mParser.mComponents[3].mDescriptionIndex, 37));
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->mSize, 1.0f);
    EXPECT_EQ(model->mModelInstance, 0u);
    EXPECT_EQ(model->mFlags, 0u);
}

} // namespace
