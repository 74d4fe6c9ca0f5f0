// In-level pointer input and ability targeting on scripted frames of 0.03 s: clicks, drags,
// held attacks on the sticky target, Shift attacks clamped to range, the edge margin, opening
// definition files, the hot keys by targeting kind and team rule, the action bar and the
// reticle script, and the cursor.

#include "app/shell/states/AbilityTargeting.h"
#include "app/shell/states/InLevelInput.h"
#include "app/shell/states/tests/support/FakeLua.h"
#include "app/shell/states/tests/support/FakeNeighbours.h"

#include "Core/AxlKernel/system/ShellOpen.h"
#include "Core/AxlKernel/tests/ScratchDirectory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace {

constexpr uint32_t kLeft = 1000;
constexpr uint32_t kRight = 1002;
constexpr uint32_t kShift = 16;
constexpr uint32_t kCtrl = 17;
// Object ids, not teams. The tests put object 2 on team 1 and object 3 on team 0, the player's
// own. Object 1 is the player's creature, and 0 as a hovered id means nothing is under the
// pointer.
constexpr uint32_t kEnemy = 2;
constexpr uint32_t kFriend = 3;

// Drives InLevelInputStep directly, without a state machine. Tests set what is held, fired or
// pointed at, run frames, and compare the lines that the fakes write to one shared log.
class InLevelInputTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Team 0, and creature 1, which is added just below at the origin. Distances in the tests
        // are therefore simply the coordinates of the point.
        mFakes.mLevel.mPlayers[0] = {0, 0, 1, u"me"};
        cLevelObjectInfo& me = mFakes.mLevel.AddCreature(1, 0, {0, 0, 0});
        me.mHasPathFinder = true;
        // Slot 0 is the basic attack that the mouse buttons use. Its range of 0 stands for the
        // default range, as the clamping test shows.
        mFakes.mLevel.mAbilities[0] = Ability(0, 0, 0, {0.0f});
        mFakes.mLevel.mpReticle = mLua.CreateThread(0);
        mFakes.mLevel.PointAt({10, 0, 0});
        // The input state lives outside the fixture, so a button held in one test would otherwise
        // carry over to the next.
        ResetInLevelInput();
        InLevelInputStep(0.03f); // settles the reticle script on "no slot"
        mFakes.mLog.Clear();
    }

    static cSlotAbility Ability(int32_t kind, int32_t teamRule, uint32_t flags, std::vector<float> ranges,
                                int32_t rank = 0)
    {
        cSlotAbility ability;
        ability.mId = 0x1234;
        ability.mDefinition = &ability;
        ability.mRank = rank;
        ability.mRanges = std::move(ranges);
        ability.mFlags = flags;
        ability.mTargetingKind = kind;
        ability.mTeamRule = teamRule;
        return ability;
    }
    cFakeTriggerSets& Triggers() { return mFakes.mUI.Triggers(); }
    // The button stays down in each following frame until Release, as the fake does not let go by
    // itself.
    void Hold(uint32_t button) { Triggers().mButtonsHeld.insert(button); }
    void Release(uint32_t button) { Triggers().mButtonsHeld.erase(button); }
    uint32_t Frame(int count = 1)
    {
        // The caller gets the hovered object of the last frame only.
        uint32_t hovered = 0;
        for (int i = 0; i < count; ++i)
        {
            hovered = InLevelInputStep(0.03f);
            // Marks the end of a frame, so that comparing whole lists also checks in which frame a
            // command was given.
            mFakes.mLog.Add("--");
        }
        return hovered;
    }
    // The command lines of the log, with "--" at the end of each frame.
    std::vector<std::string> Commands(const char* prefix = "cmd.") const
    {
        std::vector<std::string> lines;
        for (const std::string& line : mFakes.mLog.Lines())
            if (line == "--" || line.rfind(prefix, 0) == 0)
                lines.push_back(line);
        return lines;
    }
    size_t CountStarting(const std::string& prefix) const
    {
        const auto& lines = mFakes.mLog.Lines();
        // rfind with position 0 can match only at the start of the line, which makes it a prefix
        // test.
        return size_t(std::count_if(lines.begin(), lines.end(),
                                    [&](const std::string& line) { return line.rfind(prefix, 0) == 0; }));
    }

    cFakeNeighbours mFakes;
    // Built from mFakes.mLog, so it has to be declared after mFakes.
    cFakeLuaSystem mLua{mFakes.mLog};
};

std::string Use(int32_t slot, const char* p, const char* t, uint32_t target, int repeat, int clamp, int final)
{
    return "cmd.use " + std::to_string(slot) + " p(" + p + ") t(" + t + ") target " + std::to_string(target) +
           " repeat " + std::to_string(repeat) + " clamp " + std::to_string(clamp) + " final " +
           std::to_string(final);
}

} // namespace

TEST_F(InLevelInputTest, AShortClickMovesOnceAndALongHoldDragsUntilTheReleaseStops)
{
    // Five frames make 0.15 s, well under the 0.5 s of a drag. The move is given once although the
    // button is down in all five.
    Hold(kLeft);
    Frame(5);
    Release(kLeft);
    Frame();
    EXPECT_EQ(CountStarting("cmd.move"), 1u);
    EXPECT_EQ(mFakes.mLog.Count("cmd.move 10.00 0.00 0.00"), 1u);
    EXPECT_EQ(mFakes.mLog.Count("client.event 865593d9"), 1u);
    EXPECT_EQ(CountStarting("cmd.stop"), 0u);

    // 0.03 s a frame: the hold passes 0.5 s in its 17th frame.
    mFakes.mLog.Clear();
    Hold(kLeft);
    // 16 frames make 0.48 s and 17 make 0.51 s. The next three frames are therefore the first
    // three of the drag, with one follow move each.
    Frame(16);
    EXPECT_EQ(mFakes.mLog.Count("cmd.move 10.00 0.00 0.00 follow"), 0u);
    Frame(3);
    EXPECT_EQ(mFakes.mLog.Count("cmd.move 10.00 0.00 0.00 follow"), 3u);
    Release(kLeft);
    Frame();
    std::string lastCommand;
    for (const std::string& line : mFakes.mLog.Lines())
        if (line.rfind("cmd.", 0) == 0)
            lastCommand = line;
    EXPECT_EQ(lastCommand, "cmd.stop");
    // The frame of the release adds no further follow move, only the stop.
    EXPECT_EQ(mFakes.mLog.Count("cmd.move 10.00 0.00 0.00 follow"), 3u);
}

TEST_F(InLevelInputTest, MovingThePointerMoreThanFiveUnitsTurnsAClickIntoADrag)
{
    Hold(kLeft);
    Frame();
    // Four units from the press at 10, still a click.
    mFakes.mLevel.PointAt({14, 0, 0});
    Frame();
    EXPECT_EQ(CountStarting("cmd.move 14.00"), 0u);
    // 5.5 units from the press but only 1.5 from the frame before, so the distance is measured
    // from where the button went down. Three frames are 0.09 s, too short for the hold time to be
    // the cause.
    mFakes.mLevel.PointAt({15.5f, 0, 0});
    Frame();
    EXPECT_EQ(mFakes.mLog.Count("cmd.move 15.50 0.00 0.00 follow"), 1u);
}

TEST_F(InLevelInputTest, ARightButtonHeldOnAnEnemyAttacksAtOnceThenEveryTwentiethOfASecondOnTheStickyTarget)
{
    mFakes.mLevel.AddCreature(kEnemy, 1, {5, 0, 0}, 8.0f);
    mFakes.mLevel.PointAt({5, 0, 0});
    Hold(kRight);
    EXPECT_EQ(Frame(), kEnemy);
    // Ends with frame 12, so the pointer leaves between the second attack and the first sticky
    // one.
    Frame(11);
    mFakes.mLevel.PointAt({0, 5, 0}); // the pointer leaves; the enemy stays the target
    Frame(4);
    const std::string first = Use(0, "5.00 0.00 0.00", "5.00 0.00 0.00", kEnemy, 0, 0, 1);
    const std::string again = Use(0, "5.00 0.00 0.00", "5.00 0.00 0.00", kEnemy, 1, 0, 1);
    // The first point has gone with the pointer to 0 5 0, while the second point and the target id
    // stay with the enemy.
    const std::string sticky = Use(0, "0.00 5.00 0.00", "5.00 0.00 0.00", kEnemy, 1, 0, 1);
    std::vector<std::string> expected;
    for (int frame = 1; frame <= 16; ++frame)
    {
        if (frame == 1)
            expected.push_back(first);
        // Counting the frame of the press, 11 frames make 0.33 s and 12 make 0.36 s, so frame 12
        // is the first past 0.35 s.
        if (frame == 12) // one more after 0.35 s, then repeating
            expected.push_back(again);
        // One frame of 0.03 s is shorter than the interval of 0.05 s and two are longer, so the
        // repeats fall on every second frame.
        if (frame == 14 || frame == 16)
            expected.push_back(sticky);
        expected.push_back("--");
    }
    EXPECT_EQ(Commands(), expected);
}

TEST_F(InLevelInputTest, ShiftAndARightClickAttackTheGroundClampedToTheBasicRange)
{
    mFakes.mLevel.mAbilities[0] = Ability(0, 0, kAbilityFlagMelee, {0.0f});
    Triggers().mKeysHeld.insert(kShift);
    // Shift alone gives no command, which is the first "--" in the expected list.
    Frame();
    Hold(kRight);
    Frame();
    // The pointer is 10 away and the melee default ends at 1.45. The target is 0 because this
    // attack is aimed at the ground.
    EXPECT_EQ(Commands(), (std::vector<std::string>{"--", Use(0, "1.45 0.00 0.00", "1.45 0.00 0.00", 0, 0, 1, 1), "--"}));
}

TEST_F(InLevelInputTest, InTheEdgeMarginAClickOnAnEnemyMoves)
{
    mFakes.mLevel.AddCreature(kEnemy, 1, {5, 0, 0}, 8.0f);
    mFakes.mLevel.PointAt({5, 0, 0});
    // The enemy is still under the pointer, so it is the margin that makes this press a move.
    mFakes.mLevel.mInEdgeMargin = true;
    Hold(kLeft);
    Frame();
    EXPECT_EQ(Commands(), (std::vector<std::string>{"cmd.move 5.00 0.00 0.00", "--"}));
}

TEST_F(InLevelInputTest, ClampsToTheRangeOfTheAbilitysRank)
{
    // The expected x is the range of the rank less 0.05: rank 1 with 7 gives 6.95, and a point at
    // 3 is inside and stays. A range of 0.02 would give -0.03 and ends at 0 instead. A range of 0
    // takes the default, which gives 1.45 for melee and 99.95 otherwise.
    struct Case
    {
        uint32_t mFlags;
        std::vector<float> mRanges;
        int32_t mRank;
        cPoint3 mPoint;
        float mExpectedX;
    } cases[] = {
        {kAbilityFlagMelee, {0.0f}, 0, {10, 0, 0}, 1.45f},
        {0, {0.0f}, 0, {300, 0, 0}, 99.95f},
        {0, {0.0f, 7.0f}, 1, {10, 0, 0}, 6.95f},
        {0, {0.0f, 7.0f}, 1, {3, 0, 0}, 3.0f},
        {kAbilityFlagMelee, {0.0f, 0.02f}, 1, {10, 0, 0}, 0.0f},
        {0, {7.0f}, 5, {300, 0, 0}, 99.95f}, // a rank past the table takes the default
    };
    for (const Case& c : cases)
    {
        mFakes.mLevel.mAbilities[0] = Ability(0, 0, c.mFlags, c.mRanges, c.mRank);
        const cPoint3 clamped = ClampToAbilityRange(0, c.mPoint);
        EXPECT_NEAR(clamped.x, c.mExpectedX, 1e-4f) << c.mExpectedX;
        EXPECT_EQ(clamped.y, 0.0f);
    }
    // Without a local player there is no position to measure from, so the point comes back
    // unchanged.
    mFakes.mLevel.mHasLocalPlayer = false;
    EXPECT_EQ(ClampToAbilityRange(0, {300, 0, 0}).x, 300.0f);
}

TEST_F(InLevelInputTest, HotKeysUseTheirSlotByTargetingKindAndTeamRule)
{
    // With the rule for enemies, kind 1 refuses a friend, uses an enemy, and on bare ground is
    // used with final 0. Kind 4 on an enemy also gives final 0. Kind 5 needs walkable ground and
    // otherwise only raises a client event. Kind 7 does nothing.
    struct Case
    {
        int32_t mKind;
        uint32_t mHovered;
        bool mWalkable;
        std::vector<std::string> mExpected;
    } cases[] = {
        {1, kFriend, true, {}},
        {1, kEnemy, true, {Use(2, "5.00 0.00 0.00", "5.00 0.00 0.00", kEnemy, 0, 0, 1)}},
        {1, 0, true, {Use(2, "0.00 5.00 0.00", "0.00 5.00 0.00", 0, 0, 0, 0)}},
        {4, kEnemy, true, {Use(2, "5.00 0.00 0.00", "5.00 0.00 0.00", kEnemy, 0, 0, 0)}},
        {5, 0, true, {Use(2, "0.00 5.00 0.00", "0.00 5.00 0.00", 0, 0, 0, 1)}},
        {5, 0, false, {"client.event 38c1d4be"}},
        {7, kEnemy, true, {}},
    };
    mFakes.mLevel.AddCreature(kEnemy, 1, {5, 0, 0}, 8.0f);
    mFakes.mLevel.AddCreature(kFriend, 0, {5, 0, 0}, 8.0f);
    // The slot-3 ability may target friends, so a friend can be under the pointer.
    mFakes.mLevel.mAbilities[3] = Ability(0, kTeamRuleAny, 0, {0.0f});
    // The trigger stays in the set, so the hot key of slot 2 fires again in the single frame of
    // each case.
    Triggers().mFired.insert(0x10000011);
    for (const Case& c : cases)
    {
        mFakes.mLevel.mAbilities[2] = Ability(c.mKind, kTeamRuleEnemies, 0, {0.0f});
        // Both creatures stand on the same spot. The ray hit, with -1 for a miss, and the hit
        // points below leave just the wanted one to be found.
        mFakes.mLevel.mObjects[kEnemy].mRayHit = c.mHovered == kEnemy ? 8.0f : -1.0f;
        mFakes.mLevel.mObjects[kFriend].mRayHit = c.mHovered == kFriend ? 8.0f : -1.0f;
        mFakes.mLevel.mObjects[kFriend].mInfo.mHitPoints = c.mHovered == kFriend ? 100.0f : 0.0f;
        mFakes.mLevel.mObjects[kEnemy].mInfo.mHitPoints = c.mHovered == kEnemy ? 100.0f : 0.0f;
        mFakes.mLevel.PointAt(c.mHovered ? cPoint3{5, 0, 0} : cPoint3{0, 5, 0});
        const bool walkable = c.mWalkable;
        // The function is stored in the fake and outlives this pass of the loop, so it holds its
        // own copy of the flag.
        mFakes.mLevel.mWalkable = [walkable](const cPoint3&) { return walkable; };
        mFakes.mLog.Clear();
        // Confirms what is under the pointer first. Without this the friend's empty result could
        // also mean that the friend was not found.
        EXPECT_EQ(Frame(), c.mHovered) << c.mKind;
        std::vector<std::string> expected = c.mExpected;
        expected.push_back("--");
        std::vector<std::string> got;
        for (const std::string& line : mFakes.mLog.Lines())
            if (line == "--" || line.rfind("cmd.", 0) == 0 || line.rfind("client.event", 0) == 0)
                got.push_back(line);
        EXPECT_EQ(got, expected) << "kind " << c.mKind << " hovered " << c.mHovered;
    }
}

TEST_F(InLevelInputTest, AKindSixAbilityWithoutAnObjectTargetsThePlayersOwnCreature)
{
    mFakes.mLevel.mAbilities[6] = Ability(6, kTeamRuleAny, 0, {0.0f});
    mFakes.mLevel.PointAt({5, 0, 0});
    Triggers().mFired.insert(0x10000013);
    Frame();
    // The first point stays at the pointer, while the target is creature 1 at its own position.
    EXPECT_EQ(Commands(), (std::vector<std::string>{Use(6, "5.00 0.00 0.00", "0.00 0.00 0.00", 1, 0, 0, 0), "--"}));
}

TEST_F(InLevelInputTest, TheActionBarUsesASelfAbilityAtOnceAndShowsOthersOnTheReticle)
{
    mFakes.mLevel.mAbilities[7] = Ability(0, kTeamRuleSelf, 0, {0.0f});
    mFakes.mLevel.mAbilities[3] = Ability(4, kTeamRuleEnemies, 0, {0.0f}, 2);
    SelectAbility(7);
    Frame();
    EXPECT_EQ(Commands(), (std::vector<std::string>{Use(7, "0.00 0.00 0.00", "0.00 0.00 0.00", 0, 0, 0, 1), "--"}));
    // -1 means that no reticle is shown.
    EXPECT_EQ(InLevelInput().mReticleSlot, -1);
    EXPECT_EQ(CountStarting("lua."), 0u);

    mFakes.mLog.Clear();
    SelectAbility(3);
    Frame();
    // Choosing the slot that is already shown must not restart the script, so the second frame has
    // no Lua line.
    SelectAbility(3);
    Frame();
    // 4660 is the ability's id 0x1234 in decimal, and the last 2 is its rank.
    EXPECT_EQ(Commands("lua."), (std::vector<std::string>{"lua.reset 1", "lua.start nClient.TryToDrawReticle 7:ptr 6:4660 3:2",
                                                          "--", "--"}));
    mFakes.mLog.Clear();
    // Choosing -1 takes the reticle away: the script is reset and no new one is started.
    SelectAbility(-1);
    Frame();
    EXPECT_EQ(Commands("lua."), (std::vector<std::string>{"lua.reset 1", "--"}));
}

TEST_F(InLevelInputTest, TheRightClickWithAReticleUsesItsAbilityAndClearsIt)
{
    mFakes.mLevel.mAbilities[3] = Ability(1, kTeamRuleEnemies, 0, {0.0f});
    mFakes.mLevel.PointAt({5, 0, 0});
    SelectAbility(3);
    Hold(kRight);
    Frame();
    // The right button would otherwise use slot 0. With a reticle up it uses slot 3, and that one
    // use also clears the reticle.
    EXPECT_EQ(Commands(), (std::vector<std::string>{Use(3, "5.00 0.00 0.00", "5.00 0.00 0.00", 0, 0, 0, 0), "--"}));
    EXPECT_EQ(InLevelInput().mReticleSlot, -1);
}

TEST_F(InLevelInputTest, TheCursorShowsWhatAClickWouldDo)
{
    // The creature is on the other team in every row, so the rows also give the order of
    // precedence: loot and interactions come before the attack cursor.
    struct Case
    {
        bool mLoot;
        uint32_t mInteraction;
        uint8_t mTeam;
        uint32_t mCursor;
    } cases[] = {
        {true, 0, 1, kCursorPickUp},
        {false, 0x546C9523, 1, kCursorPickUp},
        {false, 0x1111, 1, kCursorInteract},
        {false, 0, 1, kCursorAttack},
    };
    mFakes.mLevel.PointAt({5, 0, 0});
    for (const Case& c : cases)
    {
        cLevelObjectInfo& info = mFakes.mLevel.AddCreature(kEnemy, c.mTeam, {5, 0, 0}, 8.0f);
        info.mHasLootData = c.mLoot;
        info.mInteractionId = c.mInteraction;
        // True in the loot and attack rows as well, where the interaction id is 0. An id of 0 must
        // therefore not count as an interaction.
        info.mInteractionAvailable = true;
        Frame();
        EXPECT_EQ(mFakes.mCursors.Last(), c.mCursor);
    }
    mFakes.mLevel.mObjects.erase(kEnemy);
    Frame();
    EXPECT_EQ(mFakes.mCursors.Last(), kCursorDefault);
}

TEST_F(InLevelInputTest, CtrlShiftClickOpensTheDefinitionFileOnlyForTheDeveloperLayoutInsideTheData)
{
    namespace fs = std::filesystem;
    const fs::path root = Zo::Test::ProcessScratchDirectory() / "qm_edit";
    fs::create_directories(root / "Data" / "Nouns");
    std::ofstream(root / "Data" / "Nouns" / "Chest.xml") << "<noun/>";
    std::ofstream(root / "Outside.xml") << "<noun/>";
    // The link's own path lies inside Data but the file behind it does not, so comparing path text
    // alone would let it through.
    fs::create_symlink(root / "Outside.xml", root / "Data" / "Link.xml");
    const std::string data = (root / "Data").string() + "/";

    std::vector<std::string> opened;
    // Records the command instead of starting a program. The lambda refers to locals of this test,
    // so the previous launcher has to be put back before the test ends.
    Zo::IO::ShellLauncher previous = Zo::IO::SetShellLauncher([&](const std::vector<std::string>& arguments) {
        opened.push_back(arguments.at(0) + " " + arguments.at(1));
        mFakes.mLog.Add("shell.open");
        return true;
    });
    cLevelObjectInfo& chest = mFakes.mLevel.AddCreature(kEnemy, 1, {5, 0, 0}, 8.0f);
    chest.mHasCombatData = false;
    chest.mHasLootData = true;
    mFakes.mLevel.PointAt({5, 0, 0});
    Triggers().mKeysHeld = {kShift, kCtrl};

    struct Case
    {
        bool mDeveloper;
        std::string mFile;
        bool mOpens;
    } cases[] = {
        {true, data + "Nouns/Chest.xml", true},
        {false, data + "Nouns/Chest.xml", false},
        {true, data + "Nouns/../../Outside.xml", false},
        {true, data + "Link.xml", false},
        {true, data + "Nouns/Missing.xml", false},
    };
    for (const Case& c : cases)
    {
        SetDefinitionFileAccess(c.mDeveloper, data);
        mFakes.mLevel.mDefinitionFiles[kEnemy] = c.mFile;
        opened.clear();
        mFakes.mLog.Clear();
        Hold(kLeft);
        Frame();
        // Each case needs a new press, since a button still held from the case before would not
        // count as a click.
        Release(kLeft);
        Frame();
        EXPECT_EQ(opened.size(), c.mOpens ? 1u : 0u) << c.mFile;
        // The click itself goes on: a Shift click attacks the ground.
        const std::string attack = Use(0, "5.00 0.00 0.00", "5.00 0.00 0.00", 0, 0, 1, 1);
        EXPECT_EQ(mFakes.mLog.Count(attack), 1u) << c.mFile;
        if (c.mOpens)
        {
            // The path handed over is the resolved one, so the expectation resolves its own path
            // in the same way.
            EXPECT_EQ(opened[0], "xdg-open " + fs::canonical(root / "Data" / "Nouns" / "Chest.xml").string());
            EXPECT_LT(mFakes.mLog.Index("shell.open"), mFakes.mLog.Index(attack));
        }
    }
    // The access setting and the launcher outlive the test. The loop uses EXPECT, which carries on
    // after a failure, so this cleanup is reached in that case too.
    SetDefinitionFileAccess(false, "");
    Zo::IO::SetShellLauncher(previous);
    fs::remove_all(root);
}
