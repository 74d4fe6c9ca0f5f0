/*
 * Exercises the simulator's smaller services one test at a time: difficulty arithmetic, chain game
 * ratios, spawn points, timed stamps, random numbers, tick periods, event listeners and the
 * outgoing queue. Most tests drive the fixture's simulator through `mSim`, moving its clock with
 * `Tick` before asking time-based questions. The gameplay tuning is shared beyond one simulator,
 * so a test that changes it resets it before ending. The chain game tests add players with chosen
 * progressions, then switch the game type to see the rules change. Listener and transmitter
 * helpers turn what they receive into strings, which makes order and content comparable.
 */
#include "src/Message.h"
#include "Core/AxlKernel/memory/IRefCount.h"
#include "simulator/core/SimPlayer.h"
#include "simulator/core/tests/SimFixture.h"

#include <string>
#include <vector>

TEST(SimulatorDifficulty, SplitAndJoinWithFourStepsPerMajor)
{
    Gameplay::ResetGameplayTuning();
    struct Case
    {
        uint32_t mLevel, mMajor, mMinor;
    };
    // Level 4 is the edge case: 4 / 4 + 1 = 2 with remainder 0, which must become 1/4. Joining
    // goes back by (major - 1) x 4 + minor, so 18/4 gives 68 + 4 = 72.
    const Case cases[] = {{1, 1, 1}, {4, 1, 4}, {5, 2, 1}, {8, 2, 4}, {72, 18, 4}};
    for (const Case& c : cases) {
        uint32_t major = 0;
        uint32_t minor = 0;
        cGameSimulator::SplitDifficultyLevel(c.mLevel, &major, &minor);
        EXPECT_EQ(major, c.mMajor) << c.mLevel;
        EXPECT_EQ(minor, c.mMinor) << c.mLevel;
        EXPECT_EQ(cGameSimulator::JoinDifficultyLevel(c.mMajor, c.mMinor), c.mLevel);
    }
}

TEST(SimulatorDifficulty, ZeroStepsPerMajorCountsAsOne)
{
    Gameplay::ResetGameplayTuning();
    Gameplay::GetGameplayTuning().mDifficultyStepsPerMajor = 0;
    uint32_t major = 0;
    uint32_t minor = 0;
    cGameSimulator::SplitDifficultyLevel(5, &major, &minor); // 5 / 1 + 1 = 6, minor 0 -> 5/1
    EXPECT_EQ(major, 5u);
    EXPECT_EQ(minor, 1u);
    // The checks above are EXPECTs, which don't leave the test on failure, so this reset still
    // runs and the 0 doesn't leak into later tests.
    Gameplay::ResetGameplayTuning();
}

TEST_F(SimFixture, SetDifficultyLevelClampsAsUnsigned)
{
    struct Case
    {
        uint32_t mGiven, mStored;
    };
    // The last two values would be negative in a signed comparison and slip under the upper limit
    // of 72.
    const Case cases[] = {{100, 72}, {72, 72}, {5, 5}, {0x80000000u, 72}, {0xFFFFFFFFu, 72}};
    for (const Case& c : cases) {
        mSim->SetDifficultyLevel(c.mGiven);
        EXPECT_EQ(mSim->GetDifficultyLevel(), c.mStored) << c.mGiven;
    }
    uint32_t major = 0;
    uint32_t minor = 0;
    // The level comes back as the return value and its split through the pointers. 72 is what the
    // last case above left stored.
    EXPECT_EQ(mSim->GetDifficulty(&major, &minor), 72u);
    EXPECT_EQ(major, 18u);
    EXPECT_EQ(minor, 4u);
}

namespace {

class ChainGameTest : public SimFixture
{
protected:
    // Must run while `mSim` exists. The status is overwritten as a whole, so the default of 0
    // makes a player that counts.
    cSimPlayer* Player(uint8_t index, uint32_t progression, uint32_t status = 0)
    {
        cSimPlayer* player = mSim->AddPlayer(index, 0);
        player->mChainProgression = progression;
        player->mStatus = status;
        return player;
    }
};

// Returns the difficulty code itself, so a test can work out the scaled values by hand.
float CodeCurve(const void*, uint32_t code)
{
    return float(code);
}

// Falls as the code rises, which makes the lowest player's value the larger one and the ratio
// greater than 1.
float InverseCurve(const void*, uint32_t code)
{
    return 24.0f / float(code);
}

float ZeroCurve(const void*, uint32_t)
{
    return 0.0f;
}

} // namespace

TEST_F(ChainGameTest, LevelsAndCodes)
{
    cSimPlayer* own = Player(1, 5);
    Player(2, 2);
    Player(3, 0, cSimPlayer::kStatusNotCounted); // does not count
    uint32_t a = 0;
    uint32_t b = 0;
    mSim->GetDifficultyLevels(own, &a, &b);
    EXPECT_EQ(a, 4u) << "not a chain game: the simulator's level";
    EXPECT_EQ(b, 4u);
    mSim->GetDifficultyCodes(own, &a, &b);
    EXPECT_EQ(a, 14u); // level 4: major 1, minor 4

    // From here the first result is the player's own progression and the second the lowest among
    // counted players. Player 3 has 0 but isn't counted, so the lowest is 2.
    cGameSimulator::SetGameType(mSim, 2);
    mSim->GetDifficultyLevels(own, &a, &b);
    EXPECT_EQ(a, 5u);
    EXPECT_EQ(b, 2u);
    // A code is major x 10 + minor. Progressions are split without the + 1 that levels get:
    // progression 5 gives 1/1, while level 5 splits into 2/1.
    mSim->GetDifficultyCodes(own, &a, &b);
    EXPECT_EQ(a, 11u); // 5: major 1, minor 1
    EXPECT_EQ(b, 2u);  // 2: major 0, minor 2
    own->mChainProgression = 8;
    mSim->GetDifficultyCodes(own, &a, &b);
    EXPECT_EQ(a, 14u); // 8: major 2, minor 0 -> 1, 4
    // With major 0 there is no major step to borrow from, so the remainder of 0 must not be turned
    // into a full step.
    own->mChainProgression = 0;
    mSim->GetDifficultyCodes(own, &a, &b);
    EXPECT_EQ(a, 0u); // 0: major 0, minor 0 stays
    EXPECT_TRUE(mSim->IsGameSidekicking());

    // A full last step counts the steps per major level, whatever that tuning value is.
    Gameplay::GetGameplayTuning().mDifficultyStepsPerMajor = 5;
    // If the borrow used a fixed 4 in place of the tuning value, this would yield 14.
    own->mChainProgression = 10; // major 2, minor 0 -> 1, 5
    mSim->GetDifficultyCodes(own, &a, &b);
    EXPECT_EQ(a, 15u);
    Gameplay::ResetGameplayTuning();
}

TEST_F(ChainGameTest, SidekickingNeedsDifferentCountedProgressions)
{
    EXPECT_FALSE(mSim->IsGameSidekicking()); // not a chain game
    cGameSimulator::SetGameType(mSim, 2);
    EXPECT_TRUE(mSim->IsGameSidekicking()); // no players
    Player(1, 3);
    Player(2, 3);
    // Were this 9 counted, it would differ from the two 3s and the next check would fail.
    Player(3, 9, cSimPlayer::kStatusNotCounted);
    EXPECT_FALSE(mSim->IsGameSidekicking());
    Player(4, 4);
    EXPECT_TRUE(mSim->IsGameSidekicking());
}

TEST_F(ChainGameTest, TableRatioStaysInsideTheTable)
{
    const float table[] = {1.0f, 2.0f, 4.0f, 0.0f, 8.0f, 16.0f};
    cSimPlayer* own = Player(1, 5);
    Player(2, 2);
    cGameSimulator::SetGameType(mSim, 2);
    // The progressions index the table directly: the lowest player's entry, table[2] = 4, over the
    // player's own, table[5] = 16.
    EXPECT_FLOAT_EQ(mSim->GetDifficultyTableRatio(table, 6, own), 4.0f / 16.0f);
    own->mChainProgression = 6; // past the end
    EXPECT_EQ(mSim->GetDifficultyTableRatio(table, 6, own), 1.0f);
    own->mChainProgression = 3; // divides by an entry of 0
    EXPECT_EQ(mSim->GetDifficultyTableRatio(table, 6, own), 1.0f);
    // Nobody counted: the lowest stays 1,000,000.
    own->mChainProgression = 1;
    own->mStatus = cSimPlayer::kStatusNotCounted;
    mSim->FindPlayer(2)->mStatus = cSimPlayer::kStatusNotCounted;
    EXPECT_EQ(mSim->GetDifficultyTableRatio(table, 6, own), 1.0f);
}

TEST_F(ChainGameTest, ScaledRatioOfRoundedCurveValues)
{
    cSimPlayer* own = Player(1, 5);
    Player(2, 2);
    cGameSimulator::SetGameType(mSim, 2);
    // Codes 11 (own) and 2 (lowest), scale 3: a = 33, b = 6, 6 / 33 in integers is 0.
    EXPECT_EQ(mSim->GetScaledDifficultyRatio(&CodeCurve, nullptr, 3.0f, own), 0.0f);
    // 24 / code: a = round(24 / 11 x 3) = round(6.55) = 7, b = 24 / 2 x 3 = 36, 36 / 7 = 5.
    EXPECT_EQ(mSim->GetScaledDifficultyRatio(&InverseCurve, nullptr, 3.0f, own), 5.0f);
    // The fallback of 1 replaces a division by zero.
    EXPECT_EQ(mSim->GetScaledDifficultyRatio(&ZeroCurve, nullptr, 3.0f, own), 1.0f); // a = 0
}

TEST_F(SimFixture, SpawnPoints)
{
    const float p0[3] = {1, 2, 3};
    const float p1[3] = {4, 5, 6};
    // Its w is 0 while the identity's is 1, so checking w alone tells a stored orientation from
    // the default.
    const float q[4] = {0, 0, 1, 0};
    mSim->AddSpawnPoint(p0, q, 3);
    mSim->AddSpawnPoint(p1, q, 3);
    mSim->AddSpawnPoint(p1, q, 9); // ignored
    struct Case
    {
        uint32_t mTeam, mIndex;
        float mX, mW;
    };
    // Indices start at 0, so index 1 is the second point added (x = 4), and index 2 is already
    // past the end of team 3's two points.
    const Case cases[] = {
        {3, 1, 4, 0}, {3, 2, 1, 0}, {3, 99, 1, 0}, // past the end: entry 0
        {9, 0, 0, 1}, {4, 0, 0, 1},                // team 9, empty team: origin, identity
    };
    for (const Case& c : cases) {
        // No expected result is -1, so a call that left its outputs untouched would be noticed.
        float position[3] = {-1, -1, -1};
        float orientation[4] = {-1, -1, -1, -1};
        mSim->GetSpawnPoint(c.mTeam, c.mIndex, position, orientation);
        EXPECT_EQ(position[0], c.mX) << c.mTeam << "/" << c.mIndex;
        EXPECT_EQ(orientation[3], c.mW) << c.mTeam << "/" << c.mIndex;
    }
}

// A stamp is recent while less than 2000 ms have passed: 1999 still counts, 2000 doesn't.
TEST_F(SimFixture, OrbStampsHold2000Ms)
{
    Tick(333);
    Tick(333);
    Tick(333);
    Tick(333);
    Tick(333);
    Tick(333);
    Tick(1); // 1999
    ASSERT_EQ(mSim->GetTimeMs64(), 1999u);
    EXPECT_TRUE(mSim->IsHealthOrbMessageRecent()); // stamp 0 after reset
    Tick(1);
    EXPECT_FALSE(mSim->IsHealthOrbMessageRecent());
    mSim->MarkHealthOrbMessage(); // at 2000
    EXPECT_TRUE(mSim->IsHealthOrbMessageRecent());
    // The two kinds of orb keep separate stamps. Marking health leaves the power stamp at 0, which
    // is now 2000 ms old.
    EXPECT_FALSE(mSim->IsPowerOrbMessageRecent());
    for (int i = 0; i < 6; ++i)
        Tick(333); // 3998
    Tick(1);
    EXPECT_TRUE(mSim->IsHealthOrbMessageRecent()); // 3999
    Tick(1);
    EXPECT_FALSE(mSim->IsHealthOrbMessageRecent()); // 4000
}

TEST_F(SimFixture, RandomNumbers)
{
    // A bound of 0 has no valid result below it, so 0 is returned. Without a simulator the answer
    // is also 0, even for a range of 2 to 3 that doesn't contain it.
    EXPECT_EQ(cGameSimulator::RandomInt(mSim, 0), 0u);
    EXPECT_EQ(cGameSimulator::RandomInt(nullptr, 10), 0u);
    EXPECT_EQ(cGameSimulator::RandomRange(nullptr, 2.0f, 3.0f), 0.0f);
    for (int i = 0; i < 1000; ++i) {
        EXPECT_LT(cGameSimulator::RandomInt(mSim, 7), 7u);
        const float u = cGameSimulator::RandomFloat();
        EXPECT_GE(u, 0.0f);
        EXPECT_LT(u, 1.0f);
        const float r = cGameSimulator::RandomRangeCurrent(2.0f, 3.0f);
        EXPECT_GE(r, 2.0f);
        // The range may reach its upper end, whereas the plain float above must stay below 1.
        EXPECT_LE(r, 3.0f);
    }
    EXPECT_NE(cGameSimulator::GetRandomGenerator(), nullptr);
}

TEST_F(SimFixture, PeriodMaskAfterPlayStartAndWhenAdvanced)
{
    mSim->BeginPlay(nullptr, 0, 0);
    // 0x1F9 has bits 0 and 3 to 8 set, so those periods are due as soon as play starts.
    EXPECT_EQ(cGameSimulator::GetTickPeriodMask(), 0x1F9u);
    struct Case
    {
        uint32_t mBit;
        bool mDue;
    };
    // Bit numbers wrap at 32: 35 is looked up as 35 - 32 = 3, which is set.
    const Case cases[] = {{0, true}, {1, false}, {2, false}, {3, true}, {8, true}, {9, false}, {35, true}};
    for (const Case& c : cases)
        EXPECT_EQ(cGameSimulator::IsTickPeriodDue(c.mBit), c.mDue) << c.mBit;
    // Advancing (server mode's work): 150 ms reach only the 100 ms period, 50 more the 200 ms one.
    Tick(150);
    mSim->UpdateTickPeriods();
    EXPECT_EQ(cGameSimulator::GetTickPeriodMask(), 0x19u);
    Tick(50);
    mSim->UpdateTickPeriods();
    // 0x29 is bits 0, 3 and 5. Bit 4, the 100 ms period, is off because it fired at 150 and only
    // 50 ms have passed since: a period restarts from when it fired and carries no remainder over.
    EXPECT_EQ(cGameSimulator::GetTickPeriodMask(), 0x29u);
}

// Taking the flag returns its old value and leaves it set, so only the first call sees false.
TEST_F(SimFixture, FirstLootFlag)
{
    EXPECT_FALSE(mSim->TakeFirstLootPickedUp());
    EXPECT_TRUE(mSim->TakeFirstLootPickedUp());
}

namespace {

struct Heard
{
    std::vector<std::string> mLines;
};

// The listener comes back as an untyped pointer, so this callback may only be registered together
// with a `Heard`. The entry is the event's position in that listener's own id list, not the event
// id.
void Listen(void* listener, uint32_t entry, uint32_t a, uint32_t b)
{
    static_cast<Heard*>(listener)->mLines.push_back(std::to_string(entry) + ":" + std::to_string(a) + "," +
                                                    std::to_string(b));
}

class RecordingTransmitter : public cGameSimulator::IOutgoingTransmitter
{
public:
    // Copies the fields into text during the call and takes no reference, so the log can be read
    // after the queue has released its messages. An event without a message logs id 0.
    void Transmit(const std::vector<cGameSimulator::cOutgoingEvent>& events) override
    {
        for (const auto& event : events)
            mLog.push_back(std::to_string(event.mKind) + " " + std::to_string(event.mByte) + " " +
                           std::to_string(event.mMessage ? event.mMessage->GetMessageId() : 0));
    }
    std::vector<std::string> mLog;
};

} // namespace

TEST_F(SimFixture, EventListenersInListOrder)
{
    Heard first;
    Heard second;
    const uint32_t firstIds[] = {10, 20};
    const uint32_t secondIds[] = {20};
    mSim->DispatchEvent(20, 1, 2); // nobody listens
    mSim->AddEventListener(&first, firstIds, 2, &Listen);
    mSim->AddEventListener(&second, secondIds, 1, &Listen);
    // Event 20 is entry 1 of the first list but entry 0 of the second, so one dispatch reads
    // differently in each log.
    mSim->DispatchEvent(20, 1, 2);
    mSim->DispatchEvent(10, 3, 4);
    mSim->DispatchEvent(30, 5, 6);
    EXPECT_EQ(first.mLines, (std::vector<std::string>{"1:1,2", "0:3,4"}));
    EXPECT_EQ(second.mLines, (std::vector<std::string>{"0:1,2"}));
    // Both listen to 20. Removing the first must leave the second's registration for the same id
    // in place.
    mSim->RemoveEventListener(&first, firstIds, 2);
    mSim->DispatchEvent(20, 7, 8);
    EXPECT_EQ(first.mLines.size(), 2u);
    EXPECT_EQ(second.mLines.back(), "0:7,8");
    mSim->ClearLevel();
    mSim->DispatchEvent(20, 9, 9);
    EXPECT_EQ(second.mLines.size(), 2u);
}

TEST_F(SimFixture, OutgoingEventsInClientMode)
{
    cGameObject* object = mOwner->Create();
    int network = 0;
    // Only the address matters here: with a component set, its absence can't be why the queue
    // stays empty.
    object->mNetworkComponent = &network;
    mSim->QueueObjectCreatedEvent(*object);
    mSim->QueueObjectDestroyedEvent(*object);
    EXPECT_TRUE(mSim->GetOutgoingEvents().empty());
    auto* message = new nOrvelNet::cMessage(62, 4);
    // The test holds its own reference so the message outlives the simulator and its count can
    // still be read. The queue adds the second.
    message->AddRef();
    mSim->QueueMessageEvent(message, 7);
    ASSERT_EQ(mSim->GetOutgoingEvents().size(), 1u);
    EXPECT_EQ(mSim->GetOutgoingEvents()[0].mKind, uint32_t(cGameSimulator::kEventMessage));
    EXPECT_EQ(mSim->GetOutgoingEvents()[0].mByte, 7);
    EXPECT_EQ(message->GetRefCount(), 2);
    cGameSimulator::Destroy(mSim);
    // The simulator is gone, so the fixture's pointer must not keep its address.
    mSim = nullptr;
    EXPECT_EQ(message->GetRefCount(), 1) << "shutdown drops the queue's reference";
    message->Release();
}

TEST_F(SimFixture, EveryTickEmptiesTheQueueThroughTheTransmitterWhenThereIsOne)
{
    auto* message = new nOrvelNet::cMessage(27, 1);
    message->AddRef();
    mSim->QueueMessageEvent(message, 255);
    mSim->Tick(false, 0);
    EXPECT_TRUE(mSim->GetOutgoingEvents().empty()) << "a client releases what nothing transmits";
    EXPECT_EQ(message->GetRefCount(), 1);

    RecordingTransmitter transmitter;
    mSim->SetOutgoingTransmitter(&transmitter);
    mSim->QueueMessageEvent(message, 3);
    mSim->Tick(false, 0);
    // Kind 2 (a message event), byte 3, message id 27.
    EXPECT_EQ(transmitter.mLog, std::vector<std::string>{"2 3 27"});
    EXPECT_TRUE(mSim->GetOutgoingEvents().empty());
    EXPECT_EQ(message->GetRefCount(), 1);
    // The transmitter lives on this test's stack while the simulator belongs to the fixture, so it
    // is detached before it goes out of scope.
    mSim->SetOutgoingTransmitter(nullptr);
    message->Release();
}
