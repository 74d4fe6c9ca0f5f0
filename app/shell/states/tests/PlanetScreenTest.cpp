// The planet screen between the levels of a chain: its records read byte-exact, the texts and
// values handed to its movie on the first and on later planets, and the choice sent to the
// game server.

#include "app/shell/states/PlanetScreen.h"

#include "app/kernel/FrontEndText.h"
#include "app/shell/states/NewPlayerFlow.h"
#include "app/shell/states/tests/support/FakeNeighbours.h"
#include "data/descriptors/tables/StartupNames.h"
#include "simulator/assets/Asset.h"
#include "simulator/assets/tests/AssetTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using Texts = std::vector<std::u16string>;

// Writes the value low byte first, so 0x41F00000 lands as 00 00 F0 41. The vector is not grown:
// offset + 4 must lie within the size it already has.
void PutU32(std::vector<uint8_t>& bytes, size_t offset, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[offset + size_t(i)] = uint8_t(value >> (8 * i));
}

// Widens char by char without decoding, so the text must be plain ASCII to come out unchanged.
std::u16string U(const std::string& text)
{
    return std::u16string(text.begin(), text.end());
}

// A text is found only when table and id both match; on a miss the function returns false and
// leaves the output string as it was. The last table holds the level names: the level files
// written in SetUp carry the names 7 and 8, which become "Next" and "After" here.
bool Texts16(uint32_t table, uint32_t id, std::u16string& text)
{
    const struct
    {
        uint32_t table, id;
        const char* text;
    } kTexts[] = {{0x9D08139F, 0x0B2F2A3D, "Planet ~majorLvl~ level ~minorLvl~"},
                  {0x9D08139F, 0x0B2F2A40, "GS ~gearScoreLow~-~gearScoreHigh~"},
                  {0x9D08139F, 0x0B2F2A43, "loot ~lootNum~"},
                  {0x9D08139F, 0x0B2F2A45, "squad GS ~gearScore~"},
                  {0x5EE00001, 0x00000042, "Oracle"},
                  {0xD28E4282, 7, "Next"},
                  {0xD28E4282, 8, "After"}};
    for (const auto& t : kTexts)
        if (t.table == table && t.id == id)
        {
            text = U(t.text);
            return true;
        }
    return false;
}

// SetUp builds the world a screen reads from: tuning files, texts, two squads and an account. A
// test then adjusts mLevel or the account, calls CreateLoaded, and calls Update where it needs the
// movie populated. What the screen did is read back from the fakes' logs, so a change to a default
// in SetUp shifts expected values in many tests.
class PlanetScreenTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mRoot.WriteXml("Next.Level.xml", "<Level><name>7</name><primaryType>bio</primaryType>"
                                         "<secondaryType>necro</secondaryType></Level>");
        mRoot.WriteXml("After.Level.xml", "<Level><name>8</name></Level>");
        // The fractions show the rounding: 150.4 and 249.6 reach the movie as 150 and 250. The
        // first range, 10 to 20, is there so that choosing the wrong entry would show.
        mRoot.WriteXml("DifficultyTuning.DifficultyTuning.xml",
                       "<DifficultyTuning><GearScoreRange>10 20</GearScoreRange>"
                       "<GearScoreRange>150.4 249.6</GearScoreRange></DifficultyTuning>");
        mRoot.WriteXml("SpaceshipTuning.SpaceshipTuning.xml",
                       "<SpaceshipTuning><planet_screen_ui_offset>1 2 3</planet_screen_ui_offset>"
                       "<planet_screen_ui_rotation>0 90 0</planet_screen_ui_rotation>"
                       "<planet_screen_ui_scale>0.5</planet_screen_ui_scale></SpaceshipTuning>");
        OV::testing::StartCatalog(mRoot, true);
        // Another test may have taken the waiting references for a catalog of its own.
        OV::gPlanetScreenTuningRef.JoinPending();
        OV::gPlanetScreenDifficultyTuningRef.JoinPending();
        SetFrontEndTextSource(&Texts16);
        mFakes.mUI.mpNewPlayerFlow = mFlow.get();
        // The screen's offset from the tuning file is added to this point: 10 20 30 plus 1 2 3
        // gives the 11 22 33 expected in the placement log.
        mFakes.mSimulator.mObjectPositions[OV::gPlanetScreenSpawnPointRef.Id()] = {10, 20, 30};
        mFakes.mClient.SetSquads({{1, 2, 3}, {4, 5, 6}});
        mFakes.mClient.mCatalogs.mPveSquads[0].mDeckId = 11;
        // Four different bytes make the byte order visible when this id is sent. It is also the
        // account's default deck, so the second squad is the selected one unless a test changes
        // that.
        mFakes.mClient.mCatalogs.mPveSquads[1].mDeckId = 0x01020304;
        Account().mDefaultDeckPveId = 0x01020304;
        Account().mUnlockFuelTanks = 5;
        Account().mNewPlayerProgress = 9000;
        // Comes after StartCatalog because the record holds an asset id that is looked up through
        // the catalog.
        mLevel = LevelRecord(1, 2, 0, 0);
    }
    void TearDown() override
    {
        // A test that destroys its screen must either null mScreen or create another one, or this
        // call would destroy the same screen again. Null does arrive here, from the tests that end
        // without a screen.
        cPlanetScreen::Destroy(mScreen);
        SetFrontEndTextSource(nullptr);
        OV::AssetCatalog::Shutdown();
    }

    cAccountRecord& Account() { return mFakes.mClient.mCatalogs.mAccount; }
    static uint32_t AssetId(const char* name) { return OV::AssetCatalog::BindAssetName(name)->mId; }

    // Fills the fields up to the chain position at byte 20. The rest stays zero: the six creature
    // nouns from byte 21, four bytes each, and the cash-out flag in byte 77. Tests that need those
    // write them into the result afterwards.
    std::vector<uint8_t> LevelRecord(uint32_t planet, uint32_t level, uint32_t tier, uint8_t position)
    {
        std::vector<uint8_t> bytes(cPlanetLevelInfo::kSize, 0);
        PutU32(bytes, 0, AssetId("Next.Level"));
        PutU32(bytes, 4, planet);
        PutU32(bytes, 8, level);
        PutU32(bytes, 12, tier);
        PutU32(bytes, 16, 0x41F00000); // 30.0f
        bytes[20] = position;
        return bytes;
    }
    // Only the next level's id at byte 156 is set. It shows up as "After" on later planets, which
    // tells it apart from the "Next" of the level record.
    std::vector<uint8_t> ChainRecord()
    {
        std::vector<uint8_t> bytes(cPlanetChainInfo::kSize, 0);
        PutU32(bytes, 156, AssetId("After.Level"));
        return bytes;
    }
    // Creates the screen on the records and lets its movie load.
    void CreateLoaded()
    {
        // The ASSERT macros return from the function they stand in, so this helper has to return
        // void and hands the screen over through mScreen.
        const std::vector<uint8_t> chain = ChainRecord();
        mScreen = cPlanetScreen::Create(mLevel.data(), mLevel.size(), chain.data(), chain.size());
        ASSERT_NE(mScreen, nullptr);
        ASSERT_TRUE(Flash().CallCallback("PlanetScreen.OnLoadComplete", {u"movie", u"root"}));
    }
    // The arguments of the first invoke of the method, or nothing.
    Texts Invoked(const std::string& method)
    {
        // The first match wins, so a test that creates several screens has to clear mInvokes in
        // between or it reads the arguments of an earlier one.
        for (const auto& invoke : Flash().mInvokes)
            if (invoke.first == "PlanetScreen." + method)
                return invoke.second;
        // An empty result can also mean that the method was invoked without arguments.
        return {};
    }
    cFakeFlashUI& Flash() { return mFakes.mUI.Flash(); }

    OV::testing::ScratchRoot mRoot;
    cFakeNeighbours mFakes;
    std::unique_ptr<cNewPlayerFlow> mFlow = CreateNewPlayerFlow();
    std::vector<uint8_t> mLevel;
    cPlanetScreen* mScreen = nullptr;
};

// Each byte holds its own offset plus one, so an expected value reveals where it was read. The
// noun list starts at offset 21, whose bytes 0x16 to 0x19 read as 0x19181716. Fields after byte 20
// are unaligned, which is why the record has to be read by bytes and not overlaid with a struct.
TEST(PlanetRecords, AreReadByteByByteLittleEndianAtTheirOffsets)
{
    std::vector<uint8_t> bytes(78);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8_t(i + 1);
    cPlanetLevelInfo info;
    ASSERT_TRUE(info.Read(bytes.data(), bytes.size()));
    EXPECT_EQ(info.mLevelId, 0x04030201u);
    EXPECT_EQ(info.mPlanet, 0x08070605u);
    EXPECT_EQ(info.mLevel, 0x0C0B0A09u);
    EXPECT_EQ(info.mTier, 0x100F0E0Du);
    uint32_t voteBits = 0;
    // Compares the float's bits, as a decimal comparison could hide a wrong low byte.
    std::memcpy(&voteBits, &info.mVoteSeconds, 4);
    EXPECT_EQ(voteBits, 0x14131211u);
    EXPECT_EQ(info.mChainPosition, 21);
    EXPECT_EQ(info.mCreatureNouns[0], 0x19181716u); // bytes 21-24
    EXPECT_EQ(info.mCreatureNouns[5], 0x2D2C2B2Au); // bytes 41-44
    EXPECT_EQ(info.mCashOutOnly, 78);
    // One byte short of the 78 that the record takes, so the last field would lie outside the
    // buffer.
    EXPECT_FALSE(info.Read(bytes.data(), 77));

    std::vector<uint8_t> chain(260, 0);
    chain[156] = 0x78;
    chain[157] = 0x56;
    chain[158] = 0x34;
    chain[159] = 0x12;
    cPlanetChainInfo chainInfo;
    ASSERT_TRUE(chainInfo.Read(chain.data(), chain.size()));
    EXPECT_EQ(chainInfo.mNextLevelId, 0x12345678u);
    EXPECT_FALSE(chainInfo.Read(chain.data(), 259));
}

// The index is tier * 40 + planet * 4 + level - 4, so tier 2, planet 10, level 4 gives 80 + 40 + 4
// - 4 = 120. The last two cases pass 32 bits: 0x60000000 * 4 wraps to 0x80000000, and minus 4 that
// is 2147483644; tier 0xFFFFFFFF acts as -1 and gives -44. Zeros give -4, so the result can be
// negative.
TEST(PlanetRecords, TheLevelIndexOfServerNumbersWrapsIn32Bits)
{
    const struct
    {
        uint32_t tier, planet, level;
        int32_t index;
    } kCases[] = {{0, 1, 1, 1}, {0, 1, 2, 2}, {2, 10, 4, 120}, {0, 0, 0, -4}, {0, 0x60000000, 0, 2147483644},
                  {0xFFFFFFFF, 0, 0, -44}};
    for (const auto& c : kCases)
    {
        cPlanetLevelInfo info;
        info.mTier = c.tier;
        info.mPlanet = c.planet;
        info.mLevel = c.level;
        EXPECT_EQ(info.LevelIndex(), c.index) << c.tier << " " << c.planet << " " << c.level;
    }
}

// Each record is cut by one byte while the other stays whole, so both lengths are checked on their
// own.
TEST_F(PlanetScreenTest, ShortRecordsMakeNoScreen)
{
    const std::vector<uint8_t> chain = ChainRecord();
    EXPECT_EQ(cPlanetScreen::Create(mLevel.data(), 77, chain.data(), chain.size()), nullptr);
    EXPECT_EQ(cPlanetScreen::Create(mLevel.data(), mLevel.size(), chain.data(), 259), nullptr);
    // Index gives -1 for a line that was not logged: the sizes are checked before the movie is
    // asked for.
    EXPECT_EQ(mFakes.mLog.Index("flash.load Planet_Room.swf PlanetScreen 61"), -1);
}

// Chain position 0 marks the first planet. The movie then gets nine arguments, among them the
// selected squad's number at index 7 and the vote seconds last; the later planets use another
// method with a longer list.
TEST_F(PlanetScreenTest, TheFirstPlanetIsShownWithoutLootOrResults)
{
    CreateLoaded();
    EXPECT_GE(mFakes.mLog.Index("flash.load Planet_Room.swf PlanetScreen 61"), 0);
    // Loading alone reports nothing on the first planet; the difficulty event goes out with the
    // first Update.
    EXPECT_TRUE(mFakes.mWeb.mEvents.empty());
    cPlanetScreen::Update(mScreen);
    // Level index 0 * 40 + 1 * 4 + 2 - 4 = 2: the second gear-score range.
    EXPECT_EQ(Invoked("InitForFirstPlanet"), (Texts{u"Planet 1 level 2", u"1", u"2", u"Next", u"2", u"4",
                                                     u"GS 150-250", u"2", u"30"}));
    EXPECT_TRUE(Invoked("InitForNewPlanet").empty());
    EXPECT_TRUE(mFakes.mLoot.mCalls.empty());
    EXPECT_EQ(mFakes.mWeb.mEvents, std::vector<std::string>{"TARN_local_LEVEL_DIFFICULTY 1-2"});
    EXPECT_GE(mFakes.mLog.Index("flash.place PlanetScreen 11 22 33 / 0 90 0 / 0.5"), 0);
    // Populated once.
    Flash().mInvokes.clear();
    // A second Update must not send the lists again, hence the cleared invokes before it.
    cPlanetScreen::Update(mScreen);
    EXPECT_TRUE(Flash().mInvokes.empty());
}

// Position 5 is above the cap, so both loot texts say 4. The chain's next level, "After", comes
// before the record's own level, "Next", in the argument list; swapping them would show the player
// the wrong destination.
TEST_F(PlanetScreenTest, ALaterPlanetOffersLootCappedAtFourAndTheNextDestination)
{
    mLevel = LevelRecord(1, 2, 0, 5);
    CreateLoaded();
    // Checked before Update because on a later planet the win and the start of the results time
    // are reported as soon as the movie has loaded.
    EXPECT_EQ(mFakes.mWeb.mEvents,
              (std::vector<std::string>{"TARN_LEVEL_WON", "TARN_local_UI_TIME_START TARN_UI_TIME_RESULTS"}));
    cPlanetScreen::Update(mScreen);
    EXPECT_EQ(mFakes.mLoot.mCalls, (std::vector<std::string>{"1 4 0 5", "2 4 0 6"}));
    EXPECT_EQ(Invoked("InitForNewPlanet"),
              (Texts{u"Planet 1 level 2", u"1", u"2", u"After", u"Next", u"2", u"4", u"GS 150-250", u"2", u"15", u"26",
                     u"loot 4", u"loot 4", u"true", u"0", u"0", u"0", u"30"}));
}

// With fewer than five tanks the position has to be below the tank count: 3 tanks at position 2
// may go on, 2 tanks at position 2 may not. Five tanks go on even at position 9. The record's own
// flag overrides the tanks, as 3 tanks at position 2 with the flag set shows.
TEST_F(PlanetScreenTest, TheFuelTanksDecideWhetherOnlyCashingOutIsLeft)
{
    const struct
    {
        int32_t fuelTanks;
        uint8_t position;
        uint8_t flag;
        bool canContinue;
    } kCases[] = {{5, 9, 0, true}, {2, 2, 0, false}, {3, 2, 0, true}, {3, 2, 1, false}, {0, 1, 0, false}};
    for (const auto& c : kCases)
    {
        Account().mUnlockFuelTanks = c.fuelTanks;
        mLevel = LevelRecord(1, 1, 0, c.position);
        // Written after LevelRecord, which builds a fresh record with this byte zero.
        mLevel[77] = c.flag;
        Flash().mInvokes.clear();
        CreateLoaded();
        cPlanetScreen::Update(mScreen);
        const Texts arguments = Invoked("InitForNewPlanet");
        // Stops the test before indices 11 and 13 are read from a list that is too short.
        ASSERT_EQ(arguments.size(), 18u) << c.fuelTanks;
        EXPECT_EQ(arguments[13], c.canContinue ? u"true" : u"false") << c.fuelTanks << " " << int(c.position);
        EXPECT_EQ(arguments[11], U("loot " + std::to_string(std::min<int>(c.position, 4))));
        cPlanetScreen::Destroy(mScreen);
        // Keeps TearDown from destroying the last case's screen a second time.
        mScreen = nullptr;
    }
}

// Deck id 99 belongs to neither squad, so the selection falls back to number 1.
TEST_F(PlanetScreenTest, TheSelectedSquadIsTheDefaultOneOrTheFirst)
{
    Account().mDefaultDeckPveId = 99;
    CreateLoaded();
    cPlanetScreen::Update(mScreen);
    EXPECT_EQ(Invoked("InitForFirstPlanet").at(7), u"1");
}

// The movie counts squads from 1 and sends the number as text. The message is the choice 1, the
// local index, a 1 and the deck id in four bytes, low byte first: squad 2 gives 4, 3, 2, 1. Zero,
// a number past the two squads and text that is no number all send id 0 and leave the account's
// default deck alone.
TEST_F(PlanetScreenTest, AcceptingAMissionSendsTheSquadIdOrZero)
{
    mLevel = LevelRecord(1, 2, 0, 3);
    mFakes.mTransport.mLocalIndex = 2;
    CreateLoaded();
    const struct
    {
        const char16_t* squad;
        std::vector<uint8_t> bytes;
        int32_t defaultDeck;
    } kCases[] = {
        {u"1", {1, 2, 1, 11, 0, 0, 0}, 11},
        {u"2", {1, 2, 1, 4, 3, 2, 1}, 0x01020304},
        {u"0", {1, 2, 1, 0, 0, 0, 0}, 0x01020304},
        {u"3", {1, 2, 1, 0, 0, 0, 0}, 0x01020304},
        {u"NaN", {1, 2, 1, 0, 0, 0, 0}, 0x01020304},
    };
    for (const auto& c : kCases)
    {
        // The first case moves the default deck to 11, so it is set back before each case to show
        // whether that case changed it.
        Account().mDefaultDeckPveId = 0x01020304;
        mFakes.mTransport.mSent.clear();
        mFakes.mWeb.mEvents.clear();
        ASSERT_TRUE(Flash().CallCallback("PlanetScreen.AcceptMission", {c.squad}));
        ASSERT_EQ(mFakes.mTransport.mSent.size(), 1u);
        EXPECT_EQ(mFakes.mTransport.mSent[0].mFamily, 40u);
        EXPECT_EQ(mFakes.mTransport.mSent[0].mBytes, c.bytes);
        EXPECT_EQ(Account().mDefaultDeckPveId, c.defaultDeck);
        EXPECT_EQ(mFakes.mWeb.mEvents, std::vector<std::string>{"TARN_CONTINUE_FIGHT"});
    }
}

// Cashing out takes only two bytes, the choice 2 and the local index 3, with no deck id behind
// them.
TEST_F(PlanetScreenTest, CashingOutSendsTheShortMessageAndNothingWhileDisconnected)
{
    mFakes.mTransport.mLocalIndex = 3;
    CreateLoaded();
    ASSERT_TRUE(Flash().CallCallback("PlanetScreen.OnCashOut", {}));
    ASSERT_EQ(mFakes.mTransport.mSent.size(), 1u);
    EXPECT_EQ(mFakes.mTransport.mSent[0].mBytes, (std::vector<uint8_t>{2, 3}));
    EXPECT_EQ(mFakes.mWeb.mEvents.back(), "TARN_CASHOUT");

    mFakes.mTransport.mConnected = false;
    mFakes.mTransport.mSent.clear();
    Flash().CallCallback("PlanetScreen.OnCashOut", {});
    Flash().CallCallback("PlanetScreen.AcceptMission", {u"1"});
    EXPECT_TRUE(mFakes.mTransport.mSent.empty());
    // The chosen squad still becomes the default deck although no message could be sent.
    EXPECT_EQ(Account().mDefaultDeckPveId, 11);
}

// Progress moves one step per loaded screen, 6500 to 6800 and then 6800 to 8000, each with its own
// cue. The third screen starts from 8000 and is also updated, which brings 9000 and starts the tip
// flow at index 6.
TEST_F(PlanetScreenTest, NewPlayerStepsMoveOnAtLoadAndAtTheCashOutTip)
{
    Account().mNewPlayerProgress = 6500;
    CreateLoaded();
    EXPECT_EQ(Account().mNewPlayerProgress, 6800);
    EXPECT_GE(mFakes.mLog.Index("client.cue 7699970e 0 0"), 0);
    cPlanetScreen::Destroy(mScreen);
    CreateLoaded();
    EXPECT_EQ(Account().mNewPlayerProgress, 8000);
    EXPECT_GE(mFakes.mLog.Index("client.cue 64e9e6c5 0 0"), 0);
    cPlanetScreen::Destroy(mScreen);

    // Two tanks at position 1 still allow the player to continue, so the tip comes while both
    // choices are open.
    Account().mUnlockFuelTanks = 2;
    mLevel = LevelRecord(1, 2, 0, 1);
    CreateLoaded();
    cPlanetScreen::Update(mScreen);
    EXPECT_EQ(Account().mNewPlayerProgress, 9000);
    EXPECT_TRUE(mFlow->mRunning);
    EXPECT_EQ(mFlow->mTipIndex, 6);
}

// The screen is created by hand because CreateLoaded would already have finished the load, and the
// first ResetTimer has to arrive before it.
TEST_F(PlanetScreenTest, TheTimerAndTheTeardown)
{
    mLevel = LevelRecord(1, 2, 0, 2);
    const std::vector<uint8_t> chain = ChainRecord();
    mScreen = cPlanetScreen::Create(mLevel.data(), mLevel.size(), chain.data(), chain.size());
    // The movie cannot take calls yet, so this reset must reach no invoke.
    mScreen->ResetTimer(5.0f);
    EXPECT_TRUE(Flash().mInvokes.empty());
    Flash().CallCallback("PlanetScreen.OnLoadComplete", {u"movie", u"root"});
    mScreen->ResetTimer(12.5f);
    EXPECT_EQ(Invoked("ResetTimer"), Texts{u"12.5"});
    mFakes.mWeb.mEvents.clear();
    // The lines are compared as a whole list below, so those from creation and loading have to go.
    // The order matters: the movie is told to shut down before it is unloaded.
    mFakes.mLog.Clear();
    cPlanetScreen::Destroy(mScreen);
    mScreen = nullptr;
    EXPECT_EQ(mFakes.mLog.Lines(),
              (std::vector<std::string>{"flash.invoke PlanetScreen.Shutdown", "flash.unload PlanetScreen"}));
    EXPECT_EQ(mFakes.mWeb.mEvents, std::vector<std::string>{"TARN_local_UI_TIME_STOP"});
    // False means that no handler is registered any more; one left behind would run on the
    // destroyed screen.
    EXPECT_FALSE(Flash().CallCallback("PlanetScreen.OnCashOut", {}));
    EXPECT_FALSE(Flash().CallCallback("PlanetScreen.AcceptMission", {u"1"}));
}

// Of six slots two are listed. Each entry is the thumbnail key, a number for the creature type,
// the name, the count of descriptions and the descriptions themselves. The seer's name carries a
// text key, so "Oracle" replaces the literal "Seer", and its two long descriptions replace the
// short one.
TEST_F(PlanetScreenTest, TheCreaturesOfTheNextLevelAreListedWhenTheyHaveAClassAndAThumbnail)
{
    mRoot.WriteXml("Brute.Noun.xml", "<Noun><assetId>500</assetId><npcClassData>Brute.NonPlayerClass</npcClassData></Noun>");
    mRoot.WriteXml("Brute.NonPlayerClass.xml", "<NonPlayerClass><creatureType>elements</creatureType><name>Brute</name>"
                                               "<description>Hits hard</description></NonPlayerClass>");
    mRoot.WriteXml("Seer.Noun.xml", "<Noun><assetId>600</assetId><npcClassData>Seer.NonPlayerClass</npcClassData></Noun>");
    mRoot.WriteXml("Seer.NonPlayerClass.xml",
                   "<NonPlayerClass><creatureType>supernatural</creatureType><name>Seer<key>0x5ee00001!0x00000042</key>"
                   "</name><description>unused</description><longDescription><description>Sees far</description>"
                   "</longDescription><longDescription><description>Sees near</description></longDescription>"
                   "</NonPlayerClass>");
    // Shares the brute's valid class, so the absent thumbnail is the only reason to leave it out.
    mRoot.WriteXml("Unseen.Noun.xml", "<Noun><assetId>700</assetId><npcClassData>Brute.NonPlayerClass</npcClassData></Noun>");
    mRoot.WriteXml("Classless.Noun.xml", "<Noun><assetId>800</assetId></Noun>");
    // Keys are found by the noun's asset id. The thumbnail name puts the third number first and
    // the first number second: 0x22, 0x99, 0x11 becomes 0x00000011!0x00000022, with the middle one
    // unused.
    mFakes.mClient.mSharedKeys[500] = {0x22, 0x99, 0x11};
    mFakes.mClient.mSharedKeys[600] = {0x01020304, 0x99, 0xAABBCCDD};
    mFakes.mClient.mSharedKeys[800] = {0x5, 0x99, 0x6};
    // Slots: the brute, none, the seer, one without a thumbnail, one without a class, an unknown id.
    const uint32_t nouns[6] = {AssetId("Brute.Noun"), 0, AssetId("Seer.Noun"), AssetId("Unseen.Noun"),
                               AssetId("Classless.Noun"), 0x7777};
    // The slots start at byte 21 and take four bytes each, so the sixth ends at byte 44.
    for (size_t i = 0; i < 6; ++i)
        PutU32(mLevel, 21 + 4 * i, nouns[i]);
    CreateLoaded();
    cPlanetScreen::Update(mScreen);
    EXPECT_EQ(Invoked("SetNPCData"),
              (Texts{u"0x00000011!0x00000022.0x2f7d0004", u"3", u"Brute", u"1", u"Hits hard",
                     u"0xaabbccdd!0x01020304.0x2f7d0004", u"4", u"Oracle", u"2", u"Sees far", u"Sees near"}));
    // The creature list goes out before the squads and the planet.
    ASSERT_GE(Flash().mInvokes.size(), 3u);
    EXPECT_EQ(Flash().mInvokes[0].first, "PlanetScreen.SetNPCData");
    EXPECT_EQ(Flash().mInvokes[1].first, "PlanetScreen.SetSquadData");
}

// A full squad is sent as "true", name, gear score and three pairs of thumbnail and level. Gamma,
// with an empty slot and two nouns that get no hero entry, shrinks to a single "false", so the
// list has no fixed length per squad.
TEST_F(PlanetScreenTest, TheSquadsAreListedWithTheirCreaturesAndTheDefaultOneSelected)
{
    mFakes.mClient.SetSquads({{1, 2, 3}, {4, 5, 6}, {7, 0, 9}});
    const int32_t deckIds[3] = {11, 22, 33};
    const char16_t* names[3] = {u"Alpha", u"Beta", u"Gamma"};
    for (size_t i = 0; i < 3; ++i)
    {
        mFakes.mClient.mCatalogs.mPveSquads[i].mDeckId = deckIds[i];
        mFakes.mClient.mCatalogs.mPveSquads[i].mName.SetText(names[i], true);
    }
    Account().mDefaultDeckPveId = 22;
    // Hero nouns 1-6 are the creatures 101-106; creature 103 has no thumbnail.
    for (uint32_t noun = 1; noun <= 6; ++noun)
    {
        const uint64_t creature = 100 + noun;
        mFakes.mClient.mCatalogs.mHeroes[noun].mCreatureId = creature;
        // Creature 103 keeps its place in the list with an empty thumbnail and its level 9;
        // dropping the pair would shift those after it.
        if (noun != 3)
            mFakes.mClient.mSharedKeys[creature] = {uint32_t(creature), 0x1, 0x40000000u | uint32_t(creature)};
    }
    const int32_t levels[6] = {5, 7, 9, 1, 2, 3};
    for (uint32_t noun = 1; noun <= 6; ++noun)
        mFakes.mClient.mCreatureLevels[100 + noun] = levels[noun - 1];
    CreateLoaded();
    cPlanetScreen::Update(mScreen);
    // Gear scores of the fake client: deck id * 100.
    EXPECT_EQ(Invoked("SetSquadData"),
              (Texts{u"true", u"Alpha", u"squad GS 1100", u"0x40000065!0x00000065.0x2f7d0004", u"5",
                     u"0x40000066!0x00000066.0x2f7d0004", u"7", u"", u"9", u"true", u"Beta", u"squad GS 2200",
                     u"0x40000068!0x00000068.0x2f7d0004", u"1", u"0x40000069!0x00000069.0x2f7d0004", u"2",
                     u"0x4000006a!0x0000006a.0x2f7d0004", u"3", u"false"}));
    // Deck 22 is the second squad, counted from 1.
    EXPECT_EQ(Invoked("InitForFirstPlanet").at(7), u"2");
}

} // namespace
