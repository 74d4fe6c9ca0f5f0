/*
 * Drives the two console commands as a user would: the fixture's tests type lines into a
 * CheatManager and check the printed text or the state the effects manager is left in. The fixture
 * wires a real manager to a resource manager that reads the sample package, and makes that
 * resource manager the global one while a test runs. Run gives back the output of one line, and
 * Playing steps the manager with no time passing to find a playing effect. Tests that start
 * effects load the sample collection first. Script locations are tested without the fixture.
 */
#include "effects/console/EffectCommand.h"
#include "effects/console/EffectsManagerCommand.h"
#include "effects/console/ScriptLocation.h"

#include "effects/IEffectsGroundQuery.h"
#include "effects/IGraphicsHost.h"
#include "effects/components/EffectsRegistration.h"
#include "effects/components/SampleCollection.h"
#include "effects/core/CollectionResource.h"
#include "effects/core/EffectCollection.h"
#include "effects/core/VisualEffect.h"
#include "effects/world/EffectsManager.h"
#include "effects/world/EffectsWorld.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/assets/RandomHelpers.h"
#include "app/resources/ResourceManager.h"
#include "app/resources/package/DatabasePackedFile.h"
#include "app/resources/tests/ResourceTestSupport.h"
#include "app/script/console/CheatManager.h"
#include "app/script/linescript/Parser.h"
#include "app/script/tests/support/ConsoleTestSupport.h"

#include "Core/AxlKernel/io/FileStream.h"
#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "Core/AxlKernel/text/TextEncoding.h"
#include "graphics/core/maths/Transform.h"
#include "testing/paths/TestPaths.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Plexa;

namespace
{

// Counts references but never deletes itself, because the fixture owns it as a member; the count
// starts at 1 for that owner.
class cBareHost final : public IGraphicsHost
{
public:
    int32_t AddRef() override { return ++mRefs; }
    int32_t Release() override { return --mRefs; }
    int32_t mRefs = 1;
};

// A flat ground from (0, 0) to (10, 20) at height 4, covering only x below 8.
class cGround final : public IEffectsGroundQuery
{
public:
    void GetBounds(float minimum[3], float maximum[3]) const override
    {
        minimum[0] = minimum[1] = minimum[2] = 0.0f;
        maximum[0] = 10.0f, maximum[1] = 20.0f, maximum[2] = 4.0f;
    }
    // Narrower than the bounds, so that x = 9 lies inside them but has no ground; the position
    // test needs such a point.
    bool Covers(float x, float) const override { return x < 8.0f; }
    float GetHeight(float, float) const override { return 4.0f; }
};

// The same hash, blind to case, names effects in the manager and models in an effect's parameters.
uint32_t Id(const char* name) { return Zo::StdC::FNV1HashString8NoCase(name); }

std::string Listed(const char* name)
{
    char text[16];
    // Playing effects are listed by hash, so this text is both the expected name and the pattern
    // for -kill. It takes 10 characters and a terminator, within the 16.
    std::snprintf(text, sizeof text, "0x%08x", Id(name));
    return text;
}

class EffectConsole : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterEffectsTypes();
        mManager = CreateEffectsManager();
        ASSERT_NE(mManager, nullptr);
        mManager->SetResourceRegistry(&mHost);
        ASSERT_TRUE(mManager->Init());
        mCheats = new CheatManager;
        mCheats->Init();
        mCheats->AddListener(&mListener);
        mCheats->RegisterCommand(kEffectsManagerCommandName, CreateEffectsManagerCommand(mManager), false);
        mCheats->RegisterCommand(kEffectCommandName, CreateEffectCommand(mManager), false);

        mPackage = new DatabasePackedFile();
        mPackage->AddRef();
        mPackage->Init();
        const std::string path = QmTest::TestPath("QM_BUILD_DATA_DIR") + "/Effects/Sample.package";
        mPackage->SetPath(ConvertToString16FromString8(path).c_str());
        // Opened before it is registered as a database. A failure prints the path, since the
        // sample package comes from the build's data directory.
        ASSERT_TRUE(mPackage->Open(Zo::IO::kAccessFlagRead, Zo::IO::kDispositionDefault, false)) << path;
        ASSERT_TRUE(mResources.Initialize());
        mResources.RegisterDatabase(true, mPackage, 0);
        mResources.RegisterCache(true, &mCache, 0);
        mFactory = CollectionFactoryMakerSlot()();
        mResources.RegisterFactory(true, mFactory, 0);
        // The commands find resources through the global manager, so the fixture's own takes its
        // place and the former one is kept for TearDown.
        mPreviousResources = GetResourceManager();
        SetResourceManager(&mResources);
    }
    void TearDown() override
    {
        // The commands go first: they hold the manager's address and references on loaded
        // collections. The manager follows, and the resource manager is taken apart only after
        // both.
        mCheats->UnregisterCommand(kEffectCommandName);
        mCheats->UnregisterCommand(kEffectsManagerCommandName);
        mCheats->Release();
        mManager->Shutdown();
        mManager->Release();
        // Restored before mResources shuts down, so the global never names a manager that is
        // already shut down.
        SetResourceManager(mPreviousResources);
        mResources.RegisterFactory(false, mFactory, 0);
        mFactory->Release();
        mResources.RegisterCache(false, &mCache, 0);
        mResources.RegisterDatabase(false, mPackage, 0);
        mResources.Shutdown();
        mPackage->Close();
        mPackage->Release();
    }
    std::string Run(const std::string& line)
    {
        // Cleared first, so the result holds only what this line printed; an empty result means it
        // printed nothing.
        mListener.mText.clear();
        mCheats->ExecuteLine(line.c_str());
        return mListener.mText;
    }
    // The newest effect of the sample collection's effect name in the default world, or null
    // (new effects join the world's list at its next update, run here with no time passing).
    cVisualEffect* Playing(const char* name)
    {
        mManager->Update(0.0f, 0.0f);
        std::vector<EffectListEntry> found;
        mManager->GetDefaultWorld()->ListEffects(found, Listed(name).c_str(), 2);
        // The pointer carries no reference, since the listing's own ends with this call. A test
        // that needs the effect after its slot drops it must take one.
        return found.empty() ? nullptr : found.back().mEffect.Get();
    }

    cBareHost mHost;
    cEffectsManager* mManager = nullptr;
    CheatManager* mCheats = nullptr;
    testsupport::RecordingListener mListener;
    DatabasePackedFile* mPackage = nullptr;
    ResourceManager mResources;
    KeepingCache mCache;
    IResourceFactory* mFactory = nullptr;
    ResourceManager* mPreviousResources = nullptr;
};

// Follows the heading format of ListWorlds: the name fills 60 columns and the others at least 5,
// so longer words such as "sim_ms" are printed whole. Both must change together.
const char* const kHeader = " effect name                                                   sim_ms effects cmpts meta  quad  "
                            "model decal ribbon\n";

} // namespace

TEST_F(EffectConsole, CollectionsLoadAndUnloadByName)
{
    // A name without a record and a known collection that isn't loaded give different messages;
    // unloading twice below shows the second.
    EXPECT_EQ(Run("effectsManager -load nosuch"), "No such collection: nosuch\n");
    EXPECT_EQ(Run("effectsManager -load sample"), "");
    EXPECT_EQ(Run("effectsManager -collections"), "collection 0x23da98ff\n");
    EXPECT_TRUE(mManager->HasEffect(Id("puddle_stomp"), 0));
    EXPECT_EQ(Run("effectsManager -unload sample"), "");
    EXPECT_FALSE(mManager->HasEffect(Id("puddle_stomp"), 0));
    EXPECT_EQ(Run("effectsManager -unload sample"), "Collection not loaded: sample\n");
    EXPECT_EQ(Run("effectsManager -unload nosuch"), "No such collection: nosuch\n");
    EXPECT_EQ(Run("effectsManager -save"), "") << "compiled collections have no sections to save";
    EXPECT_EQ(Run("effectsManager -version"), "Manager version: 1,  Script version: 1\n");
    EXPECT_EQ(Run("effectsManager -v"), "Manager version: 1,  Script version: 1\n");
}

TEST_F(EffectConsole, WorldListingsAndTheirTags)
{
    Run("effectsManager -load sample");
    EXPECT_EQ(Run("effect puddle_stomp"), "");
    mManager->Update(0.05f, 0.05f);
    Run("effectsManager -createWorld 7");
    ASSERT_NE(mManager->GetWorld(7), nullptr);
    EXPECT_EQ(mManager->GetWorld(7)->GetDebugName(), "CommandLine");
    Run("effectsManager -createWorld 8 fog");
    ASSERT_NE(mManager->GetWorld(8), nullptr);
    EXPECT_EQ(mManager->GetWorld(8)->GetDebugName(), "fog");
    Run("effectsManager -removeWorld 8");

    // Held by the world, the command's slot and the listing: no tag. Two active components:
    // the distribute (it neither draws nor has children, so it generates nothing and keeps
    // running) and the splash particles (quad particles).
    const std::string entry = "  " + Listed("puddle_stomp") +
                              "                                                   0.000     1     2     0     1     0     0     0 \n";
    const std::string defaultWorld = "world 0x00000000 [active] [default]:\n";
    // World 7 is active but empty, so -listActive leaves it out, while -list below prints its
    // heading.
    EXPECT_EQ(Run("effectsManager -listActive"), defaultWorld + kHeader + entry) << "world 7 has no effect";
    const std::string all = Run("effectsManager -list nomatch");
    EXPECT_NE(all.find(defaultWorld + kHeader), std::string::npos) << all;
    EXPECT_NE(all.find(std::string("world 0x00000007 [active]:\n") + kHeader), std::string::npos) << all;
    // Only effect rows contain "0.000", so its absence shows that the headings came without rows.
    EXPECT_EQ(all.find("0.000"), std::string::npos) << "no effect matches";

    // Drops the slot's reference. The world's and the listing's remain, which makes 2, the limit
    // for the tag.
    EXPECT_EQ(Run("effect -clear"), "");
    const std::string orphan = Run("effectsManager -listActive");
    EXPECT_NE(orphan.find("0     0     0 [Orphan]\n"), std::string::npos) << orphan;
    cVisualEffect* effect = Playing("puddle_stomp");
    ASSERT_NE(effect, nullptr);
    // Both flags are set to show that one tag is printed and that [Internal] wins over [Child].
    effect->mFlags |= cVisualEffect::kFlagInternal | cVisualEffect::kFlagChild;
    // With its only effect filtered out the active world has an empty list, so even the heading is
    // missing.
    EXPECT_EQ(Run("effectsManager -listActive"), "") << "internal effects are not listed in mode 0";
    const std::string internal = Run("effectsManager -listActive -all");
    EXPECT_NE(internal.find("[Orphan][Internal]\n"), std::string::npos) << internal;
    EXPECT_EQ(internal.find("[Child]"), std::string::npos) << internal;

    EXPECT_EQ(Run("effectsManager -state paused 7"), "");
    EXPECT_EQ(mManager->GetWorld(7)->GetState(), WorldState::kPaused);
    EXPECT_EQ(Run("effectsManager -worlds").find("world 0x00000007, 0 effects, paused \n") != std::string::npos, true);
    EXPECT_EQ(Run("effectsManager -removeWorld 7"), "");
    EXPECT_EQ(mManager->GetWorld(7), nullptr);
    EXPECT_EQ(Run("effectsManager -state hidden"), "");
    EXPECT_EQ(mManager->GetDefaultWorld()->GetState(), WorldState::kHidden);
}

TEST_F(EffectConsole, EffectNamesFlagsAndSwitches)
{
    Run("effectsManager -load sample");
    EXPECT_EQ(Run("effectsManager -listEffects puddle*"), " puddle_stomp\n") << "one match: no total";
    const std::string two = Run("effectsManager -listEffects sample_*");
    EXPECT_NE(two.find(" sample_spark\n"), std::string::npos) << two;
    EXPECT_NE(two.find(" sample_banded\n"), std::string::npos) << two;
    // spark, banded, trail, model, attach, embers, disc, chime, sequence, and the game's beam,
    // text, volume and game model
    EXPECT_NE(two.find("13 total effects\n"), std::string::npos) << two;

    // Without a second value the flag is shown; with one it is set and nothing is printed.
    EXPECT_EQ(Run("effectsManager -appFlag 3"), "off\n");
    EXPECT_EQ(Run("effectsManager -appFlag 3 1"), "");
    EXPECT_TRUE(mManager->GetAppFlag(3));
    EXPECT_EQ(Run("effectsManager -appFlag 3"), "on\n");

    // Several options on one line all take effect. Marker size and wind are written by the parser
    // itself, the switches by ParseLine.
    Run("effectsManager -showBounds 1 -noAlpha 1 -showEffects 1 0.5 -windDir 1,0,0");
    const GlobalEffectSettings& settings = *mManager->GetSettings();
    EXPECT_EQ(settings.mDisplay.mShowBounds, 1);
    EXPECT_EQ(settings.mDisplay.mNoAlpha, 1);
    EXPECT_EQ(settings.mDisplay.mShowEffects, 1);
    EXPECT_EQ(settings.mDisplay.mMarkerSize, 0.5f);
    EXPECT_EQ(settings.mDirections.mWind.mBase[0], 1.0f);

    // Memory statistics of a collection of two effects and one description of unnamed type 63.
    auto* collection = new cEffectCollection();
    // The test's own reference, so the collection outlives its removal from the manager below.
    collection->AddRef();
    collection->AddEffect(EffectRecord{});
    collection->AddEffect(EffectRecord{});
    collection->AddDescription(63, new cDescription());
    // Takes the sample collection out, so the counts come from the new collection alone.
    ASSERT_TRUE(mManager->RemoveCollection(mManager->GetCollection(0)));
    ASSERT_TRUE(mManager->AddCollection(collection));
    const std::string memory = Run("effectsManager -memStats");
    EXPECT_NE(memory.find("descriptions =    2\n"), std::string::npos) << memory;
    EXPECT_NE(memory.find("cmpt63               descriptions =    1\n"), std::string::npos) << memory;
    mManager->RemoveCollection(collection);
    collection->Release();
}

TEST_F(EffectConsole, KillByPatternAndAllBut)
{
    Run("effectsManager -load sample");
    Run("effect puddle_stomp -id 1");
    Run("effect sample_spark -id 2");
    mManager->Update(0.05f, 0.05f);
    ASSERT_TRUE(Playing("puddle_stomp") && Playing("sample_spark"));
    Run("effectsManager -kill " + Listed("puddle_stomp"));
    // A stopped effect is still listed here, so Playing finds it and only IsRunning has changed.
    EXPECT_FALSE(Playing("puddle_stomp")->IsRunning());
    EXPECT_TRUE(Playing("sample_spark")->IsRunning());
    // Started again in slot 1; Playing then gives this newest copy, not the stopped one.
    Run("effect puddle_stomp -id 1");
    Run("effectsManager -killAllBut " + Listed("puddle_stomp"));
    EXPECT_TRUE(Playing("puddle_stomp")->IsRunning());
    EXPECT_FALSE(Playing("sample_spark")->IsRunning());
}

TEST_F(EffectConsole, EffectSlotsStartStopAndReplace)
{
    Run("effectsManager -load sample");
    Run("effect puddle_stomp");
    cVisualEffect* first = Playing("puddle_stomp");
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->IsRunning());
    // Keeps the effect alive after the slot lets it go, so that its flags can still be read.
    first->AddRef();
    Run("effect puddle_stomp"); // the slot's effect is stopped and replaced
    EXPECT_NE(first->mFlags & (cVisualEffect::kFlagStopping), 0u);
    first->Release();
    Run("effect");
    std::vector<EffectListEntry> running;
    mManager->GetDefaultWorld()->ListEffects(running, "*", 2);
    // An effect may run on while it stops, so only one that runs without the stopping flag counts
    // as a failure.
    for (const EffectListEntry& entry : running)
        EXPECT_FALSE(entry.mEffect->IsRunning() && !(entry.mEffect->mFlags & cVisualEffect::kFlagStopping))
            << "\"effect\" alone stops slot 0";
    EXPECT_EQ(Run("effect nosuch"), "") << "an unknown name leaves the slot empty";
    EXPECT_EQ(Run("effect -id 1024 puddle_stomp"), "Effect slot 1024 is out of range (0 to 1023)\n");
    EXPECT_EQ(Run("effect -id 5 sample_spark"), "");
    ASSERT_NE(Playing("sample_spark"), nullptr);
    // With -hard the effect must have ended by the next update, even though no time passes in it.
    Run("effect -id 5 -stop -hard");
    EXPECT_FALSE(Playing("sample_spark")->IsRunning());

    // Both commands accept a null manager and answer with a message. They get names of their own
    // here, so the fixture's commands stay registered.
    cEffectsManager* none = nullptr;
    LineScript::Command* orphaned = CreateEffectCommand(none);
    mCheats->RegisterCommand("effect0", orphaned, false);
    EXPECT_EQ(Run("effect0 puddle_stomp"), "No effects manager.\n");
    mCheats->UnregisterCommand("effect0");
    mCheats->RegisterCommand("effectsManager0", CreateEffectsManagerCommand(nullptr), false);
    EXPECT_EQ(Run("effectsManager0 -stats"), "No effects manager.\n");
    mCheats->UnregisterCommand("effectsManager0");
}

TEST_F(EffectConsole, PositionsScaleGroundAndOverrides)
{
    Run("effectsManager -load sample");
    // Lives on this test's stack, so the manager's query is set back to null before the end.
    cGround ground;
    mManager->SetGroundQuery(&ground);
    Transform at;
    Run("effect sample_spark -pos 1 2");
    Playing("sample_spark")->GetSourceTransform(at);
    EXPECT_EQ(at.mPosition[0], 1.0f);
    EXPECT_EQ(at.mPosition[1], 2.0f);
    EXPECT_EQ(at.mPosition[2], 4.0f) << "z from the ground";
    // No effect name: the line acts on the effect already in slot 0.
    Run("effect -offset 1,2,3");
    Playing("sample_spark")->GetSourceTransform(at);
    EXPECT_EQ(at.mPosition[2], 3.0f) << "-offset keeps its z";
    // 9 is not below 8, so Covers answers false and no height is taken.
    Run("effect -pos 9 2");
    Playing("sample_spark")->GetSourceTransform(at);
    EXPECT_EQ(at.mPosition[2], 0.0f) << "outside the ground z stays as given";
    Run("effect -pos 1 2 3 -scale 2");
    Playing("sample_spark")->GetSourceTransform(at);
    EXPECT_EQ(at.mScale, 2.0f);
    // The expected values are the given position times 1 minus the scale: 1 * (1 - 2) = -1, and
    // likewise -2 and -3.
    EXPECT_EQ(at.mPosition[0], -1.0f);
    EXPECT_EQ(at.mPosition[1], -2.0f);
    EXPECT_EQ(at.mPosition[2], -3.0f);
    // A new effect without a position is placed at the ground's centre.
    Run("effect puddle_stomp -id 3");
    // The bounds run from (0, 0) to (10, 20), so the centre is (5, 10); x = 5 is covered and the
    // height is 4.
    Playing("puddle_stomp")->GetSourceTransform(at);
    EXPECT_EQ(at.mPosition[0], 5.0f);
    EXPECT_EQ(at.mPosition[1], 10.0f);
    EXPECT_EQ(at.mPosition[2], 4.0f);
    mManager->SetGroundQuery(nullptr);

    // One pointer serves the checks below, because those lines change the effect in slot 0 and
    // don't replace it.
    cVisualEffect* spark = Playing("sample_spark");
    int32_t count = 0;
    Run("effect -models (rock tree) (1)");
    EXPECT_EQ(spark->GetIntParam(0, count), nullptr) << "two names, one set: nothing";
    Run("effect -model rock 3");
    const int32_t* model = spark->GetIntParam(0, count);
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(uint32_t(model[0]), Id("rock"));
    EXPECT_EQ(model[1], 3);
    Run("effect -frame 2");
    const int32_t* frame = spark->GetIntParam(2, count);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame[0], 2);
    Run("effect -hidden 1 -paused 1");
    EXPECT_TRUE(spark->IsHidden());
    EXPECT_TRUE(spark->IsPaused());

    Run("effect broken_effect -id 4 -seed 0");
    EXPECT_EQ(ProgramRandomState(), 0xAAAAAAAAu) << "seed 0 becomes 0xAAAAAAAA before the start";
}

TEST(ScriptLocation, LocationsAreShownNeverOpened)
{
    std::string path, line;
    SplitScriptLocation("effects/fire.fx:12", path, line);
    EXPECT_EQ(path, "effects/fire.fx");
    EXPECT_EQ(line, "12");
    SplitScriptLocation("c:/fx/a.fx:7", path, line);
    EXPECT_EQ(path, "c:/fx/a.fx") << "split at the last colon";
    SplitScriptLocation("nocolon", path, line);
    EXPECT_EQ(path, "nocolon");
    EXPECT_EQ(line, "");
    LineScript::Parser parser;
    // Everything after the last colon is mere text: it is printed and the answer is false.
    EXPECT_FALSE(OpenScriptLocation("x.fx:3; rm -rf /", &parser)) << "no program is started";
}
