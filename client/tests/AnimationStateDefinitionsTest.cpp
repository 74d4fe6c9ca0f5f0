/*
 * Reads animation state definitions from text and from resource databases into an
 * AnimationStateMachine, then looks the states up by the hash of their names. The first tests feed
 * text blocks to LoadText and check what is stored, what is left out and what an error costs. The
 * loading tests install a resource manager first, because Init takes its definition files from the
 * current one. States and meta states share one space of ids, so the order of definitions decides
 * which of two equal names is kept.
 */
#include "client/animation/AnimationStateMachine.h"

#include "app/kernel/tests/PropertyTestDatabase.h"
#include "app/resources/DatabaseDirectoryFiles.h"
#include "app/resources/ResourceManager.h"
#include "Core/AxlKernel/memory/GeneralAllocator.h"
#include "Core/AxlKernel/memory/GlobalNew.h"
#include "Core/AxlKernel/resources/ResourceKey.h"
#include "testing/paths/TestPaths.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// Ids worked out by hand from the lower-case FNV-1 of the names.
constexpr uint32_t kWalk = 0x7DB16DBEu;
constexpr uint32_t kRun = 0x2A72B9A8u;
constexpr uint32_t kRex = 0x3A72D28Eu;
constexpr uint32_t kIdle = 0x6FB760FFu;

// The result tells whether the whole text was read without an error. Even when it is false, blocks
// completed before the fault stay in the machine.
bool Load(AnimationStateMachine& machine, const std::string& text)
{
    return machine.LoadText(text.data(), text.size(), "test");
}

// A file that can't be opened gives an empty string and no error, so callers must check for that.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(AnimStateNames, IdIsTheLowerCaseFnv1OfTheName)
{
    EXPECT_EQ(AnimStates::NameId("animState"), AnimationStateMachine::kDefinitionType);
    EXPECT_EQ(AnimStates::NameId("WALK"), kWalk);
}

// An empty block is no error, it just stores nothing. "walk" and "Walk" have the same id, so the
// second block is ignored, and so is the one in a later text. The stored name keeps the spelling
// of the first block, and the animation stays 11.
TEST(AnimStateDefinitions, EmptyBlockStoresNothingAndTheFirstDefinitionWins)
{
    AnimationStateMachine machine;
    EXPECT_TRUE(Load(machine, "animState walk\nend\n"));
    EXPECT_EQ(machine.FindAnimState(kWalk), nullptr);

    EXPECT_TRUE(Load(machine, "animState walk\n anim 11\nend\nanimState Walk\n anim 12\nend\n"));
    EXPECT_TRUE(Load(machine, "animState walk\n anim 13\nend\n")); // another file
    const AnimState* walk = machine.FindAnimState(kWalk);
    ASSERT_NE(walk, nullptr);
    EXPECT_EQ(walk->name, "walk");
    ASSERT_EQ(walk->anims.size(), 1u);
    EXPECT_EQ(walk->anims[0].animId, 11u);
}

// Numbers may be hexadecimal or expressions: 2*3 gives animation 6. A blend time that isn't
// written stays at -1, which differs from a written 0 as in the outro, and a missing weight is 1.
TEST(AnimStateDefinitions, LinesFillTheStateAndDefaultsStay)
{
    AnimationStateMachine machine;
    ASSERT_TRUE(Load(machine, "animState run\n"
                              " introAnim 0x10 -blendIn 0.5\n"
                              " anim 2*3 -weight 2 -blendOut 0.25\n"
                              " anim 7\n"
                              " outroAnim 8 -blendIn 0.1 -blendOut 0\n"
                              " playbackMode 1\n shouldInterruptSelf true\n shouldInterruptOthers 1\n"
                              " overlayScale 0.5\n"
                              "end\n"));
    const AnimState* run = machine.FindAnimState(kRun);
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(run->intro.animId, 0x10u);
    EXPECT_FLOAT_EQ(run->intro.blendIn, 0.5f);
    EXPECT_FLOAT_EQ(run->intro.blendOut, -1.0f);
    ASSERT_EQ(run->anims.size(), 2u);
    EXPECT_EQ(run->anims[0].animId, 6u);
    EXPECT_FLOAT_EQ(run->anims[0].weight, 2.0f); // mode 1 keeps weights as written
    EXPECT_FLOAT_EQ(run->anims[0].blendIn, -1.0f);
    EXPECT_FLOAT_EQ(run->anims[0].blendOut, 0.25f);
    EXPECT_FLOAT_EQ(run->anims[1].weight, 1.0f);
    EXPECT_EQ(run->outro.animId, 8u);
    EXPECT_FLOAT_EQ(run->outro.blendOut, 0.0f);
    EXPECT_EQ(run->playbackMode, 1);
    EXPECT_TRUE(run->shouldInterruptSelf);
    EXPECT_TRUE(run->shouldInterruptOthers);
    EXPECT_FALSE(run->isWarmup);
    EXPECT_FLOAT_EQ(run->overlayScale, 0.5f);
}

// A state needs an intro, a main or an outro animation to be stored; a playback mode alone isn't
// enough. A warmup state must also loop or have an outro. Leaving a state out isn't an error, so
// the load succeeds in each case.
TEST(AnimStateDefinitions, WhichStatesAreStored)
{
    struct Case
    {
        const char* body;
        bool stored;
    } cases[] = {
        {" outroAnim 5\n", true},
        {" introAnim 5\n", true},
        {" playbackMode 2\n", false},
        {" anim 0\n", true}, // an entry, even of animation 0, is a main animation list
        {" anim 5\n isWarmup true\n", false},
        {" anim 5\n isWarmup true -loop\n", true},
        {" anim 5\n outroAnim 6\n isWarmup true\n", true},
        {" anim 5\n isWarmup false\n", true},
    };
    for (const Case& c : cases)
    {
        AnimationStateMachine machine;
        EXPECT_TRUE(Load(machine, std::string("animState walk\n") + c.body + "end\n"));
        EXPECT_EQ(machine.FindAnimState(kWalk) != nullptr, c.stored) << c.body;
    }
}

// Modes 2 and 3 sort the animations by rising weight and store running sums divided by the total.
// Weights 3 and 1 become 1/4 = 0.25 and (1 + 3)/4 = 1, with animation 2 now first. When the total
// is zero the weights stay 0 and the order is unchanged. Mode 4 keeps the weights as written.
TEST(AnimStateDefinitions, DrawingModesStoreSortedRunningSums)
{
    struct Case
    {
        const char* body;
        uint32_t firstId;
        float first;
        float second;
    } cases[] = {
        {" anim 1 -weight 3\n anim 2 -weight 1\n playbackMode 2\n", 2, 0.25f, 1.0f},
        {" anim 1 -weight 1\n anim 2 -weight 3\n playbackMode 3\n", 1, 0.25f, 1.0f},
        {" anim 1 -weight 0\n anim 2 -weight 0\n playbackMode 2\n", 1, 0.0f, 0.0f},
        {" anim 1 -weight 3\n anim 2 -weight 1\n playbackMode 4\n", 1, 3.0f, 1.0f},
    };
    for (const Case& c : cases)
    {
        AnimationStateMachine machine;
        ASSERT_TRUE(Load(machine, std::string("animState walk\n") + c.body + "end\n"));
        const AnimState* walk = machine.FindAnimState(kWalk);
        ASSERT_NE(walk, nullptr) << c.body;
        ASSERT_EQ(walk->anims.size(), 2u);
        EXPECT_EQ(walk->anims[0].animId, c.firstId) << c.body;
        EXPECT_FLOAT_EQ(walk->anims[0].weight, c.first) << c.body;
        EXPECT_FLOAT_EQ(walk->anims[1].weight, c.second) << c.body;
    }
}

// Whichever kind takes an id first keeps it: walk stays a state and run stays a meta state. The
// later block of the other kind is dropped, and the load still succeeds.
TEST(AnimStateDefinitions, StatesAndMetaStatesNeverShareAnId)
{
    AnimationStateMachine machine;
    ASSERT_TRUE(Load(machine, "animState walk\n anim 1\nend\n"
                              "metaAnimState walk\n state run\nend\n"
                              "metaAnimState run\n state walk\nend\n"
                              "animState run\n anim 2\nend\n"));
    EXPECT_NE(machine.FindAnimState(kWalk), nullptr);
    EXPECT_EQ(machine.FindMetaAnimState(kWalk), nullptr);
    EXPECT_NE(machine.FindMetaAnimState(kRun), nullptr);
    EXPECT_EQ(machine.FindAnimState(kRun), nullptr);
}

// A choice has a single match, so in the first line the later -character replaces -morph. A choice
// with neither option matches always, under the name "none". Match names keep their spelling, as
// "Quad" shows. A meta state without choices isn't stored.
TEST(AnimStateDefinitions, MetaStateChoices)
{
    AnimationStateMachine machine;
    ASSERT_TRUE(Load(machine, "metaAnimState walk\n"
                              " state run -morph quad -character rex\n"
                              " state idle -weight 2.5\n"
                              " state run -morph Quad\n"
                              " playbackMode 4\n"
                              "end\n"
                              "metaAnimState empty\nend\n"));
    const MetaAnimState* walk = machine.FindMetaAnimState(kWalk);
    ASSERT_NE(walk, nullptr);
    EXPECT_EQ(walk->playbackMode, 4);
    ASSERT_EQ(walk->entries.size(), 3u);
    EXPECT_EQ(walk->entries[0].stateId, kRun);
    EXPECT_EQ(walk->entries[0].matchKind, kAnimMatchCharacter);
    EXPECT_STREQ(walk->entries[0].matchName, "rex");
    EXPECT_EQ(walk->entries[0].matchHash, kRex);
    EXPECT_EQ(walk->entries[1].stateId, kIdle);
    EXPECT_FLOAT_EQ(walk->entries[1].weight, 2.5f);
    EXPECT_EQ(walk->entries[1].matchKind, kAnimMatchAlways);
    EXPECT_STREQ(walk->entries[1].matchName, "none");
    EXPECT_EQ(walk->entries[1].matchHash, 0x2CA33BDBu);
    EXPECT_EQ(walk->entries[2].matchKind, kAnimMatchMorphology);
    EXPECT_STREQ(walk->entries[2].matchName, "Quad");
    EXPECT_EQ(machine.FindMetaAnimState(AnimStates::NameId("empty")), nullptr);
}

// The stored name holds 63 characters and the terminator. The hash covers all 100, so hashing the
// stored name again wouldn't give matchHash.
TEST(AnimStateDefinitions, LongMatchNameIsCutToItsStorageAndHashedWhole)
{
    const std::string name(100, 'Q');
    AnimationStateMachine machine;
    ASSERT_TRUE(Load(machine, "metaAnimState walk\n state run -character " + name + "\nend\n"));
    const MetaAnimState* walk = machine.FindMetaAnimState(kWalk);
    ASSERT_NE(walk, nullptr);
    const MetaAnimEntry& entry = walk->entries[0];
    EXPECT_EQ(std::string(entry.matchName), std::string(63, 'Q'));
    EXPECT_EQ(entry.matchHash, 0xE7AF5A41u); // of all 100 characters
}

// The choices have to survive the move from the in-place storage to a larger block, so the last
// one, at index 16, is checked by its id.
TEST(AnimStateDefinitions, SeventeenChoicesLeaveTheInPlaceStorage)
{
    std::string text = "metaAnimState walk\n";
    for (int i = 0; i < 17; ++i)
        text += " state s" + std::to_string(i) + "\n";
    AnimationStateMachine machine;
    ASSERT_TRUE(Load(machine, text + "end\n"));
    const MetaAnimState* walk = machine.FindMetaAnimState(kWalk);
    ASSERT_NE(walk, nullptr);
    ASSERT_EQ(walk->entries.size(), 17u);
    EXPECT_EQ(walk->entries[16].stateId, AnimStates::NameId("s16"));
}

// Each malformed fixture: the block before the fault stays, the block it hits stores nothing.
TEST(AnimStateDefinitions, AnErrorAbortsItsBlockAndItsFileOnly)
{
    struct Case
    {
        const char* file;
        const char* brokenState;
    } cases[] = {
        {"too_few_arguments.txt", "short"},
        {"garbage_after_expression.txt", "garbage"},
        {"unknown_line.txt", "broken"},
    };
    // Each fixture runs on a new machine that already holds walk. Reading a good text afterwards
    // shows that the reader kept nothing of the broken block.
    for (const Case& c : cases)
    {
        const std::string text = ReadFile(QmTest::TestPath("QM_SOURCE_DIR") + "/client/tests/data/animation/" + c.file);
        // Without this check a missing fixture would be read as an empty text, and the failures
        // below would point at the reader.
        ASSERT_FALSE(text.empty()) << c.file;
        AnimationStateMachine machine;
        ASSERT_TRUE(Load(machine, "animState walk\n anim 1\nend\n"));
        EXPECT_FALSE(Load(machine, text)) << c.file;
        EXPECT_EQ(machine.FindAnimState(AnimStates::NameId(c.brokenState)), nullptr) << c.file;
        EXPECT_NE(machine.FindAnimState(kWalk), nullptr) << c.file;
        // The next text reads normally.
        EXPECT_TRUE(Load(machine, "animState run\n anim 2\nend\n")) << c.file;
        EXPECT_NE(machine.FindAnimState(kRun), nullptr) << c.file;
    }
    AnimationStateMachine machine;
    // The block named kept is closed before the unknown line jumpAnim spoils the next one, so it
    // must survive although the load reports failure.
    EXPECT_FALSE(Load(machine, "animState kept\n anim 0x20\nend\nanimState broken\n anim 0x21\njumpAnim 1\nend\n"));
    EXPECT_NE(machine.FindAnimState(AnimStates::NameId("kept")), nullptr);
}

// A block that meets the end of the text before its own end is lost. A block opened inside another
// spoils both, so neither walk nor run is stored, and the same holds for meta states.
TEST(AnimStateDefinitions, UnclosedAndNestedBlocksStoreNothing)
{
    AnimationStateMachine machine;
    EXPECT_FALSE(Load(machine, "animState walk\n anim 1\n"));
    EXPECT_EQ(machine.FindAnimState(kWalk), nullptr);
    EXPECT_FALSE(Load(machine, "animState walk\n anim 1\n animState run\n anim 2\n end\nend\n"));
    EXPECT_EQ(machine.FindAnimState(kWalk), nullptr);
    EXPECT_EQ(machine.FindAnimState(kRun), nullptr);
    EXPECT_FALSE(Load(machine, "metaAnimState walk\n state run\n metaAnimState run\nend\n"));
    EXPECT_EQ(machine.FindMetaAnimState(kWalk), nullptr);
    // After all that, a well-formed text still reads.
    EXPECT_TRUE(Load(machine, "animState walk\n anim 1\nend\n"));
    EXPECT_NE(machine.FindAnimState(kWalk), nullptr);
}

TEST(AnimStateDefinitions, LookUpsDuringPlayDoNotAllocate)
{
    AnimationStateMachine machine;
    std::string text;
    for (int i = 0; i < 128; ++i)
        text += "animState s" + std::to_string(i) + "\n anim " + std::to_string(i + 1) + "\nend\n";
    for (int i = 0; i < 64; ++i)
        text += "metaAnimState m" + std::to_string(i) + "\n state s" + std::to_string(i) + "\nend\n";
    ASSERT_TRUE(Load(machine, text));
    ASSERT_EQ(machine.GetStateCount(), 128u);
    ASSERT_EQ(machine.GetMetaStateCount(), 64u);
    // The ids are computed before the first count is taken, because building the names can
    // allocate memory.
    uint32_t ids[128];
    for (int i = 0; i < 128; ++i)
        ids[i] = AnimStates::NameId(("s" + std::to_string(i)).c_str());
    const uint64_t before = Zo::GetGlobalAllocator()->GetStats().mallocCount;
    // Every id belongs to a state and to no meta state, so the sum of both look-ups over 128 ids
    // must be exactly 128. The meta state look-ups all miss, which puts misses under the
    // allocation check as well.
    int found = 0;
    for (uint32_t id : ids)
        found += (machine.FindAnimState(id) != nullptr) + (machine.FindMetaAnimState(id) != nullptr);
    // The second count is read before any expectation runs, so nothing the test macros do can
    // change the difference.
    const uint64_t after = Zo::GetGlobalAllocator()->GetStats().mallocCount;
    EXPECT_EQ(found, 128);
    EXPECT_EQ(after, before);
}

// Init works on the current ResourceManager, so the fixture puts its own there, backed by a
// database in memory, and gives the place back afterwards.
class AnimStateLoading : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mResources.RegisterDatabase(true, &mDatabase, 0));
        mPrevious = ResourceManager::Set(&mResources);
    }
    // The manager must stop being current, and the database must be unregistered, before the
    // members are destroyed. mDatabase is declared after mResources and so is destroyed first.
    void TearDown() override
    {
        ResourceManager::Set(mPrevious);
        mResources.RegisterDatabase(false, &mDatabase, 0);
    }
    void Put(const char16_t* name, uint32_t type, const char* text)
    {
        mDatabase.Put({Zo::HashKeyName(name), type, 0x1234u}, KernelTest::TextBytes(text));
    }

    ResourceManager mResources;
    KernelTest::MemoryDatabase mDatabase;
    ResourceManager* mPrevious = nullptr;
};

TEST_F(AnimStateLoading, InitReadsEveryFileOfTheTypeAndAReloadForgetsRemovedStates)
{
    Put(u"a", AnimationStateMachine::kDefinitionType, "animState walk\n anim 1\nend\n");
    // The second block has an anim line without an argument. Its error costs only that block: run
    // is kept and Init still returns true.
    Put(u"b", AnimationStateMachine::kDefinitionType, "animState run\n anim 2\nend\nanimState bad\n anim\nend\n");
    Put(u"c", 0x024A0E52u, "animState idle\n anim 3\nend\n"); // another type
    AnimationStateMachine machine;
    EXPECT_TRUE(machine.Init());
    EXPECT_NE(machine.FindAnimState(kWalk), nullptr);
    EXPECT_NE(machine.FindAnimState(kRun), nullptr);
    EXPECT_EQ(machine.FindAnimState(kIdle), nullptr);
    EXPECT_EQ(machine.GetStateCount(), 2u);

    // The same key now holds another text. Init starts from an empty machine, so walk from the
    // first pass is gone, and idle is found for the first time.
    mDatabase.Put({Zo::HashKeyName(u"a"), AnimationStateMachine::kDefinitionType, 0x1234u},
                  KernelTest::TextBytes("animState idle\n anim 3\nend\n"));
    EXPECT_TRUE(machine.Init());
    EXPECT_EQ(machine.FindAnimState(kWalk), nullptr);
    EXPECT_NE(machine.FindAnimState(kIdle), nullptr);
}

TEST_F(AnimStateLoading, SampleDefinitions)
{
    const std::string folder = QmTest::TestPath("QM_SOURCE_DIR") + "/data/default/Animation";
    // The path is widened one byte at a time, which fits ASCII paths only. The database is created
    // with new and given up through Release, not with delete.
    auto* loose = new DatabaseDirectoryFiles(std::u16string(folder.begin(), folder.end()).c_str());
    ASSERT_TRUE(loose->Init());
    ASSERT_TRUE(loose->Open(1, 6, false));
    ASSERT_TRUE(mResources.RegisterDatabase(true, loose, 1));
    AnimationStateMachine machine;
    EXPECT_TRUE(machine.Init());
    // The folder is unregistered, closed and released before the checks, so the look-ups below
    // depend only on what the machine itself stored.
    mResources.RegisterDatabase(false, loose, 1);
    loose->Close();
    loose->Release();

    EXPECT_EQ(machine.GetStateCount(), 14u); // the basic attack's two swings among them
    EXPECT_EQ(machine.GetMetaStateCount(), 3u);
    const AnimState* windup = machine.FindAnimState(AnimStates::NameId("cast_windup"));
    ASSERT_NE(windup, nullptr);
    // A warmup state is stored only if it loops or has an outro, and this one loops.
    EXPECT_TRUE(windup->isWarmup && windup->loop);
    const AnimState* special = machine.FindAnimState(AnimStates::NameId("special_idle"));
    ASSERT_NE(special, nullptr);
    ASSERT_EQ(special->anims.size(), 3u);
    // The weights are running sums in rising order: the shares are 0.25, 0.25 and 0.5, so the
    // heaviest animation, 0x1009, comes last.
    EXPECT_FLOAT_EQ(special->anims[0].weight, 0.25f);
    EXPECT_FLOAT_EQ(special->anims[1].weight, 0.5f);
    EXPECT_FLOAT_EQ(special->anims[2].weight, 1.0f);
    EXPECT_EQ(special->anims[2].animId, 0x1009u);
    const MetaAnimState* body = machine.FindMetaAnimState(AnimStates::NameId("body_taunt"));
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->entries[0].matchKind, kAnimMatchMorphology);
    EXPECT_EQ(body->entries[1].matchKind, kAnimMatchCharacter);
}

} // namespace
