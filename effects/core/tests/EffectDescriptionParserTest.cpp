/*
 * Checks how the option text of a script line becomes component entries and draw settings, and how
 * names become description indexes and resource ids. The fixture joins a line parser, a test store
 * for descriptions and the parser under test, with one description named "Spark" already
 * registered. Entry turns an option string into a single component entry, which most of the
 * placement and flag tests inspect. The parser keeps state between calls, such as the choice
 * group, the effect switch and the names it knows, so the order of steps within a test matters.
 */
#include "effects/core/EffectDescriptionParser.h"

#include "effects/core/tests/TestStore.h"

#include "app/script/linescript/Line.h"
#include "app/script/linescript/Parser.h"

#include "Core/AxlKernel/script/LineScriptError.h"
#include "Core/AxlKernel/script/LineScriptSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

using namespace Plexa;

namespace
{

// Gives a registered description a resource id that a test can set, so that looking up a material
// by name has something to return.
class cMaterial final : public cDescription
{
public:
    uint64_t GetResourceId() const override { return mId; }
    uint64_t mId = 0;
};

class EffectDescriptionParser : public ::testing::Test
{
protected:
    // The comma expression takes the reference on the line parser before handing it on. It relies
    // on the members being declared in this order, as mLineParser and mStore must exist before
    // mParser is built from them.
    EffectDescriptionParser() : mLineParser(LineScript::CreateParser()), mParser((mLineParser->AddRef(), *mLineParser), mStore) {}
    ~EffectDescriptionParser() override { mLineParser->Release(); }

    // The entry of one component line ("keyword options...") added by name.
    EffectComponentEntry Entry(const char* options)
    {
        // Emptied so that the entry returned is the one from this call. The result is a copy and
        // stays valid when the next call clears the list.
        mParser.mComponents.clear();
        std::string text = std::string("light spark ") + options;
        LineScript::Line line(text.c_str());
        // Steps over the keyword "light", so that parsing starts behind it.
        line.SkipArgument();
        mParser.AddNamedComponent(line, "spark", 10, false);
        EXPECT_EQ(mParser.mComponents.size(), 1u) << options;
        // An empty list has already been reported by the check above; the default entry only
        // avoids indexing into it.
        return mParser.mComponents.empty() ? EffectComponentEntry{} : mParser.mComponents[0];
    }
    void SetUp() override
    {
        cDescription* spark = new cDescription;
        // Registered with a capital while Entry asks for "spark", so the tests that go through
        // Entry also need names to ignore case. It gets index 0 of type 10.
        mParser.RegisterNamedDescription("Spark", 10, spark);
    }

    LineScript::Parser* mLineParser;
    PlexaTesting::cTestStore mStore;
    cEffectDescriptionParser mParser;
};

} // namespace

TEST_F(EffectDescriptionParser, BareLineGivesTheDefaults)
{
    // Any value other than zero would do: it shows that the group comes from the state of the
    // parser and not from the line.
    mParser.mCurrentChoiceGroup = 7;
    const EffectComponentEntry e = Entry("");
    EXPECT_EQ(e.mType, 10u);
    EXPECT_EQ(e.mDescriptionIndex, 0);
    EXPECT_EQ(e.mPlacement.mFlags, 0);
    EXPECT_EQ(e.mPlacement.mScale, 1.0f);
    EXPECT_EQ(e.mPlacement.mPosition[0], 0.0f);
    EXPECT_EQ(e.mLodMin, 1);
    EXPECT_EQ(e.mLodMax, 255);
    EXPECT_TRUE(e.mPoints.empty());
    EXPECT_EQ(e.mProbability, 0);
    EXPECT_EQ(e.mChoiceGroup, 7);
    EXPECT_EQ(e.mTimeScale, 1.0f);
    EXPECT_EQ(e.mFlags, 0u);
}

TEST_F(EffectDescriptionParser, LevelsAndScaleRows)
{
    // A single level n is stored as the range n to n + 1, so 3 becomes 3 to 4, while -lodRange
    // keeps its two numbers as given. Both ends count, which makes two levels here and thus two
    // points. Each scale option fills one slot of a point and leaves the others at 1: emit is slot
    // 0, size slot 1 and alpha slot 2.
    EffectComponentEntry e = Entry("-lod 3 -emitScale 1 0");
    EXPECT_EQ(e.mLodMin, 3);
    EXPECT_EQ(e.mLodMax, 4);
    ASSERT_EQ(e.mPoints.size(), 2u);
    EXPECT_EQ(e.mPoints[0], (Float3{1.0f, 1.0f, 1.0f}));
    EXPECT_EQ(e.mPoints[1], (Float3{0.0f, 1.0f, 1.0f}));

    e = Entry("-lodRange 2 5 -sizeScale 2 4");
    EXPECT_EQ(e.mLodMin, 2);
    EXPECT_EQ(e.mLodMax, 5);
    ASSERT_EQ(e.mPoints.size(), 4u);
    // Two values over the four levels 2 to 5 are spread evenly: the step is (4 - 2) / 3, about
    // 0.667.
    const float sizes[] = {2.0f, 2.6666667f, 3.3333333f, 4.0f};
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_NEAR(e.mPoints[i][1], sizes[i], 1e-5f) << i;
        EXPECT_EQ(e.mPoints[i][0], 1.0f);
    }

    // A single value stays a single point, although the range covers four levels.
    e = Entry("-lodRange 1 4 -emitScale 0.5");
    ASSERT_EQ(e.mPoints.size(), 1u);
    EXPECT_EQ(e.mPoints[0], (Float3{0.5f, 1.0f, 1.0f}));

    // With as many values as levels, three for 0 to 2, each level takes its own value and nothing
    // is interpolated.
    e = Entry("-lodRange 0 2 -alphaScale 0.1 0.2 0.3");
    ASSERT_EQ(e.mPoints.size(), 3u);
    EXPECT_FLOAT_EQ(e.mPoints[2][2], 0.3f);
}

TEST_F(EffectDescriptionParser, ProbabilityTimeScaleAndRotation)
{
    EXPECT_EQ(Entry("-prob 0.5").mProbability, 32768);
    // The probability is held on a 16-bit scale, so 1 has to give the top value 65535, as 65536
    // would no longer fit.
    EXPECT_EQ(Entry("-prob 1").mProbability, 65535);
    EXPECT_EQ(Entry("-timeScale 2.5").mTimeScale, 2.5f);
    // Angles are fractions of a full turn, so 0.25 is 90 degrees. The matrix is stored row by row:
    // elements 0 to 2 are the turned x axis and element 3 starts the turned y axis, which now
    // points along -x.
    const EffectComponentEntry e = Entry("-rotateZ 0.25 -offset 1,2,3 -scale 2");
    EXPECT_NEAR(e.mPlacement.mRotation[0], 0.0f, 1e-6f); // x now along y
    EXPECT_NEAR(e.mPlacement.mRotation[1], 1.0f, 1e-6f);
    EXPECT_NEAR(e.mPlacement.mRotation[3], -1.0f, 1e-6f);
    EXPECT_EQ(e.mPlacement.mPosition[2], 3.0f);
    EXPECT_EQ(e.mPlacement.mScale, 2.0f);
    // The target has length 5 but the row must come out with length 1, so the direction is
    // normalised.
    const EffectComponentEntry aligned = Entry("-alignXTo 0,0,5");
    EXPECT_NEAR(aligned.mPlacement.mRotation[2], 1.0f, 1e-5f); // row 0 along z
    EXPECT_NEAR(aligned.mPlacement.mRotation[3], 1.0f, 1e-5f); // row 1 = x
}

TEST_F(EffectDescriptionParser, FlagsAndSwitches)
{
    // Flag 33 lands on bit 1, as 33 - 32, and flag 4 on bit 4, so the mask is 0x2 + 0x10 = 0x12.
    // Only the flag given as true enters the value. The parser also gathers the mask for itself in
    // mUsedFlagMask.
    EffectComponentEntry e = Entry("-flag 33 true -flag 4 false");
    EXPECT_EQ(e.mAppFlagMask, 0x12u);
    EXPECT_EQ(e.mAppFlagValue, 0x2u);
    EXPECT_EQ(mParser.mUsedFlagMask, 0x12u);
    // The later -respectLength takes back -ignoreLength, so only the other two bits remain.
    e = Entry("-ignoreLength -respectLength -rigid -ignoreParams");
    EXPECT_EQ(e.mFlags, EffectComponentEntry::kFlagRigid | EffectComponentEntry::kFlagIgnoreParams);
    // This switch lives in the parser and marks entries added by name, even when their line has no
    // options.
    mParser.mEffectSwitchA = true;
    EXPECT_EQ(Entry("").mFlags, EffectComponentEntry::kFlagSwitchA);
}

TEST_F(EffectDescriptionParser, NamedDescriptionsFoldCaseAndTheFirstWins)
{
    cDescription* second = new cDescription;
    // The test's own reference keeps the object alive when the parser turns the duplicate away. A
    // count still at 1 afterwards shows that the parser kept none.
    second->AddRef();
    mParser.RegisterNamedDescription("SPARK", 10, second);
    EXPECT_EQ(mStore.mDescriptions[10].size(), 1u); // not stored
    EXPECT_EQ(second->GetRefCount(), 1);
    second->Release();
    EXPECT_EQ(mParser.FindNamedDescriptionIndex("sPaRk", 10), 0);
    // Names are kept apart by type, so the same name under type 11 is unknown.
    EXPECT_EQ(mParser.FindNamedDescriptionIndex("spark", 11), -1);
    const char* args[] = {"light", "x", "SPARK"};
    // The name sits in args[2], so a count of 3 takes it in and a count of 2 leaves it out.
    EXPECT_EQ(mParser.FindNamedDescription(args, 3, 10), mStore.mDescriptions[10][0]);
    EXPECT_EQ(mParser.FindNamedDescription(args, 2, 10), nullptr);

    // An unknown name adds nothing; an inline description is always stored.
    LineScript::Line line("light nothing");
    line.SkipArgument();
    mParser.AddNamedComponent(line, "nothing", 10, false);
    EXPECT_TRUE(mParser.mComponents.empty());
    cDescription* inlined = new cDescription;
    mParser.mEffectSwitchA = true;
    // The same object is passed twice and gets two slots, 1 and 2 behind "spark" at 0, as inline
    // descriptions are not compared with stored ones. The last argument decides whether the entry
    // ignores the length.
    mParser.AddInlineComponent(line, 10, inlined, true);
    mParser.AddInlineComponent(line, 10, inlined, false);
    ASSERT_EQ(mParser.mComponents.size(), 2u);
    EXPECT_EQ(mParser.mComponents[0].mDescriptionIndex, 1);
    EXPECT_EQ(mParser.mComponents[1].mDescriptionIndex, 2);
    EXPECT_EQ(mParser.mComponents[0].mFlags, EffectComponentEntry::kFlagIgnoreLength); // no switch bits inline
}

TEST_F(EffectDescriptionParser, DrawOptions)
{
    mParser.SetResourceName(kResourceTexture, "Smoke", 0x55);
    struct Case
    {
        const char* mOptions;
        uint8_t mMode, mFlags, mLayer;
        int16_t mPriority;
        uint64_t mSecond;
    };
    // In the last case -noShadow clears what -shadow set, leaving only the 0x80 of -user3. In the
    // first, "smoke" finds the name registered as "Smoke" and its id goes into the second key.
    const Case cases[] = {
        {"-draw additive smoke -buffer 2 -layer -3", 4, 0, 2, -3, 0x55},
        {"-draw normalMapDepth -light -noCull", 9, 0x11, 0, 0, kNoResource},
        {"-shadow -noShadow -user3", 0, 0x80, 0, 0, kNoResource},
    };
    for (const Case& k : cases)
    {
        // Fresh settings for each case, as options only change what they name and would otherwise
        // carry over.
        DrawSettings settings;
        std::string text = std::string("particles ") + k.mOptions;
        LineScript::Line line(text.c_str());
        line.SkipArgument();
        mParser.ParseDrawOptions(line, settings);
        EXPECT_EQ(settings.mDrawMode, k.mMode) << k.mOptions;
        EXPECT_EQ(settings.mDrawFlags, k.mFlags) << k.mOptions;
        EXPECT_EQ(settings.mLayer, k.mLayer) << k.mOptions;
        EXPECT_EQ(settings.mSortPriority, k.mPriority) << k.mOptions;
        EXPECT_EQ(settings.mSecondKey, k.mSecond) << k.mOptions;
    }
    DrawSettings material;
    material.mDrawMode = DrawSettings::kMaterialMode;
    LineScript::Line line("particles -texture smoke -draw additive");
    line.SkipArgument();
    mParser.ParseDrawOptions(line, material);
    EXPECT_EQ(material.mSecondKey, 0x55u);
    EXPECT_EQ(material.mDrawMode, DrawSettings::kMaterialMode); // "draw" is not read in material mode

    DrawSettings bad;
    LineScript::Line unknown("particles -draw glowing");
    unknown.SkipArgument();
    EXPECT_THROW(mParser.ParseDrawOptions(unknown, bad), Zo::LineScript::cError);
}

TEST_F(EffectDescriptionParser, ResourceNames)
{
    EXPECT_EQ(mParser.FindResourceId(kResourceTexture, "anything"), kNoResource); // no resolver: not remembered
    EXPECT_TRUE(mParser.MissingNames(kResourceTexture).empty());
    struct Context
    {
        std::map<std::string, uint64_t> mKnown;
        int mAsked = 0;
    } context;
    context.mKnown["Fire"] = 0x1234;
    // The lambda captures nothing so that it can turn into a plain function pointer; its state
    // travels through the void pointer instead. The map compares names exactly, so "Fire" is found
    // only if the parser passes the spelling on unchanged.
    mParser.SetResolver(
        [](void* c, uint32_t, const char* name, uint64_t& id) {
            auto* known = static_cast<Context*>(c);
            ++known->mAsked;
            const auto found = known->mKnown.find(name);
            if (found == known->mKnown.end())
                return false;
            id = found->second;
            return true;
        },
        &context);
    EXPECT_EQ(mParser.FindResourceId(kResourceTexture, "Fire"), 0x1234u); // asked as given
    EXPECT_EQ(mParser.FindResourceId(kResourceTexture, "Lost"), kNoResource);
    // Misses are remembered in lower case, so "Lost" and "LOST" leave a single name in the set.
    EXPECT_EQ(mParser.FindResourceId(kResourceTexture, "LOST"), kNoResource);
    EXPECT_EQ(mParser.MissingNames(kResourceTexture), (std::set<std::string>{"lost"}));
    mParser.mOptions = cEffectDescriptionParser::kOptionNoMissingNames;
    EXPECT_EQ(mParser.FindResourceId(kResourceModel, "gone"), kNoResource);
    EXPECT_TRUE(mParser.MissingNames(kResourceModel).empty());

    mParser.SetResourceName(kResourceModel, "Rock", 0x99);
    EXPECT_EQ(mParser.FindResourceId(kResourceModel, "ROCK"), 0x99u);
    cMaterial* glass = new cMaterial;
    glass->mId = 0xABCD;
    mParser.RegisterNamedResourceDescription("Glass", 1, glass);
    // The resolver does not know "glass" and would count the question, so an unchanged counter
    // shows that the registered description answered first.
    const int asked = context.mAsked;
    EXPECT_EQ(mParser.FindResourceId(kResourceMaterial, "glass"), 0xABCDu);
    EXPECT_EQ(context.mAsked, asked);
}

TEST_F(EffectDescriptionParser, ListDrawResourcesCountsBeyondTheRoom)
{
    DrawSettings settings;
    settings.mFirstKey = 1;
    settings.mSecondKey = 2;
    settings.mDrawMode = DrawSettings::kMaterialMode;
    ResourceListElement list[2];
    ResourceListElement* cursor = list;
    // Room for one of two keys: both are counted, but only the first is stored, and cursor and
    // room move only for a stored element.
    uint32_t count = 0, room = 1;
    cEffectDescriptionParser::ListDrawResources(settings, false, count, cursor, room);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(room, 0u);
    EXPECT_EQ(cursor, list + 1);
    EXPECT_EQ(list[0].mId, 1u);
    EXPECT_EQ(list[0].mKind, uint32_t(kResourceMaterial));
    // The first call moved the cursor and used up the room, so they are set back before the
    // second. The flag then makes the first key a model, while the second is still listed as a
    // material.
    cursor = list;
    count = 0;
    room = 2;
    cEffectDescriptionParser::ListDrawResources(settings, true, count, cursor, room);
    EXPECT_EQ(list[0].mKind, uint32_t(kResourceModel));
    EXPECT_EQ(list[1].mKind, uint32_t(kResourceMaterial));
}
