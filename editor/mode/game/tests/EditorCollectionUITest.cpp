/*
 * Runs the collection screen against a fake client by making the calls its movie would make, then
 * checks its getters, the arguments it sends back to the movie, the client's log and what the
 * editor hooks recorded. Each test lists its creatures first and then opens the screen. Slot
 * numbers passed to the callbacks count from the start of the current page, while creatures are
 * told apart by a small key and by a creature id of 1000 plus that key.
 */
#include "editor/mode/game/EditorCollectionUI.h"
#include "editor/mode/game/EditorScreenHooks.h"

#include "client/account/TarnAccountCatalogs.h"
#include "simulator/assets/Asset.h"
#include "ui/flash/tests/support/ScreenFixture.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using FlashKit::cLoggedValue;

// The hook lambdas capture nothing, so they reach the test through these globals; SetUp empties
// them so that no calls carry over between tests.
std::vector<std::string> gWindowCalls;
std::vector<uint64_t> gProfiles;
// Null while no creature is being edited. The hook reads it when called, so a test may set it
// after SetUp but before Open().
OV::cAsset* gEdited = nullptr;

class EditorCollectionUITest : public cScreenFixture
{
protected:
    void SetUp() override
    {
        cScreenFixture::SetUp();
        mMovies["Collection3.swf"].mFile = "Collection3.swf";
        RegisterMovies();
        gWindowCalls.clear();
        gProfiles.clear();
        gEdited = nullptr;
        // The hooks are shared by the whole program, so the old set is kept here and put back in
        // TearDown.
        mSavedHooks = EditorScreenHooks();
        EditorScreenHooks().mEditedCreatureAsset = [] { return gEdited; };
        EditorScreenHooks().mSetEditorWindowVisible = [](uint32_t id, bool visible) {
            gWindowCalls.push_back(std::to_string(id) + (visible ? " shown" : " hidden"));
        };
        EditorScreenHooks().mShowCreatureProfile = [](uint64_t id, bool flag) {
            gProfiles.push_back(id);
            EXPECT_FALSE(flag);
        };
        // Looked up by the key, not the creature id: key 12 has a text, and others get an empty
        // one.
        EditorScreenHooks().mCreatureDescription = [](uint32_t id) {
            return id == 12 ? std::u16string(u"fast, small") : std::u16string();
        };
    }
    void TearDown() override
    {
        // Closing comes first because the checks below are about what it leaves behind: no screen
        // in the manager, no loaded movie and no registered callback. The hooks are restored
        // later, so a call made while closing would still reach the recorders.
        cTarnEditorCollectionUI::Close(mScreen);
        EXPECT_TRUE(mManager.mScreens.empty());
        EXPECT_FALSE(mKit.IsMovieLoaded(cTarnEditorCollectionUI::kMovieName));
        for (const char* name : cTarnEditorCollectionUI::kCallbackNames)
            EXPECT_FALSE(mUI.IsRegistered(name)) << name;
        EditorScreenHooks() = mSavedHooks;
        cScreenFixture::TearDown();
    }
    // A listed creature of the key with its science type and ordering key.
    AccountCreature& AddCreature(uint32_t key, int32_t science, int32_t order, bool listed = true)
    {
        AccountCreature& entry = mNeighbours.mClient.mCatalogs.FindCachedEntry(key);
        entry.mCreatureId = 1000 + key;
        // An unlisted creature's key still goes into mHeroList below; this flag alone keeps it off
        // the screen.
        entry.mOwned = listed;
        entry.mCreatureType = science;
        // Offset by 30 so the class can't be mistaken for the science type or the key: key 12
        // gives 42.
        entry.mCreatureClass = 30 + int32_t(key);
        entry.mSortKey = order;
        entry.mGearScore = 2.5f;
        entry.mDisplayName = u"Beast";
        mNeighbours.mClient.mCatalogs.mHeroList.push_back(key);
        return entry;
    }
    void Open()
    {
        mScreen = cTarnEditorCollectionUI::Create();
        ASSERT_NE(mScreen, nullptr);
        ASSERT_TRUE(mScreen->IsLoaded());
    }
    // The arguments of the last "SetupPaging" invoke.
    std::string LastPaging() const
    {
        // Cuts the last call down to its bracketed part, such as (false, true, "1/2"): whether
        // there is a page before, whether there is one after, and the label. Empty if the movie
        // was never told.
        const std::vector<std::string> calls = Invokes("SetupPaging");
        if (calls.empty())
            return "";
        const std::string& call = calls.back();
        return call.substr(call.find('('));
    }
    cLoggedValue Call(const char* name, cLoggedValue argument)
    {
        return mKit.CallFromMovie(name, {argument});
    }
    cLoggedValue SlotInfo(double slot)
    {
        return Call("EditorCollectionCreatureSlot.GetCreatureInfo", cLoggedValue::Number(slot));
    }
    std::vector<std::string> EditorOpens() const
    {
        std::vector<std::string> opens;
        for (const std::string& line : mNeighbours.mLog.Lines())
            if (line.rfind("client.openEditor", 0) == 0)
                opens.push_back(line);
        return opens;
    }

    cTarnEditorCollectionUI* mScreen = nullptr;
    sEditorScreenHooks mSavedHooks;
};

TEST_F(EditorCollectionUITest, AnEmptyCollectionShowsOneOfZeroAndNoValidSlot)
{
    Open();
    EXPECT_EQ(LastPaging(), "(false, false, \"1/0\")");
    for (double slot : {0.0, 1.0, 5.0, -1.0})
        EXPECT_EQ(SlotInfo(slot).Member("valid").Text(), "false") << slot;
    EXPECT_EQ(mManager.mScreens, (std::vector<IFlashScreen*>{mScreen}));
    EXPECT_TRUE(mScreen->IsVisible());
}

TEST_F(EditorCollectionUITest, SixCreaturesMakeOnePageAndSevenTwo)
{
    // Six is the most one page holds, so there is no page forward yet; the seventh creature below
    // adds one.
    for (uint32_t key = 1; key <= 6; ++key)
        AddCreature(key, 1, int32_t(key));
    Open();
    EXPECT_EQ(LastPaging(), "(false, false, \"1/1\")");
    cTarnEditorCollectionUI::Close(mScreen);
    mScreen = nullptr;

    AddCreature(7, 1, 7);
    Open();
    EXPECT_EQ(LastPaging(), "(false, true, \"1/2\")");
    Call("EditorCollection.ChangePageNumber", cLoggedValue::Boolean(true));
    EXPECT_EQ(mScreen->GetPage(), 1);
    EXPECT_EQ(LastPaging(), "(true, false, \"2/2\")");
    // A step past either end leaves the page where it is.
    Call("EditorCollection.ChangePageNumber", cLoggedValue::Boolean(true)); // past the end
    EXPECT_EQ(mScreen->GetPage(), 1);
    // Slot 0 of the second page is entry 6 of the list, the last of seven; slot 1 would be entry
    // 7, which doesn't exist.
    EXPECT_EQ(SlotInfo(0).Member("valid").Text(), "true");
    EXPECT_EQ(SlotInfo(1).Member("valid").Text(), "false");
    Call("EditorCollection.ChangePageNumber", cLoggedValue::Boolean(false));
    Call("EditorCollection.ChangePageNumber", cLoggedValue::Boolean(false)); // before the start
    EXPECT_EQ(mScreen->GetPage(), 0);
    EXPECT_EQ(LastPaging(), "(false, true, \"1/2\")");
}

TEST_F(EditorCollectionUITest, TheListSortsHighestFirstAndLeavesOutTheEditedAndUnlisted)
{
    // By ordering key the five run 2, 5, 4, 1, 3; without the edited 4 and the unlisted 3, that
    // leaves 2, 5, 1.
    AddCreature(1, 0, 5);
    AddCreature(2, 3, 9);
    AddCreature(3, 1, 1, false); // not listed
    AddCreature(4, 3, 7);        // the edited one
    AddCreature(5, 2, 8);
    OV::cAsset edited("Edited.Creature", 4, 0x77, 0);
    gEdited = &edited;
    Open();
    EXPECT_EQ(mScreen->GetEditedCreatureId(), 4u);
    EXPECT_EQ(mScreen->GetCreatureList(), (std::vector<uint32_t>{2, 5, 1}));

    // Creature 4 has type 3 too, but being edited it stays out under a filter as well. Filter 5
    // lists every type.
    Call("EditorCollection.ChangeFilter", cLoggedValue::Number(3));
    EXPECT_EQ(mScreen->GetCreatureList(), (std::vector<uint32_t>{2}));
    Call("EditorCollection.ChangeFilter", cLoggedValue::Number(5));
    EXPECT_EQ(mScreen->GetCreatureList(), (std::vector<uint32_t>{2, 5, 1}));
}

TEST_F(EditorCollectionUITest, ANewFilterGoesBackToTheFirstPage)
{
    // Seven of the eight share type 2, so the filtered list still has two pages. Landing on page 0
    // therefore shows a real reset, not a page number cut down to a shorter list.
    for (uint32_t key = 1; key <= 8; ++key)
        AddCreature(key, key <= 7 ? 2 : 4, int32_t(key));
    Open();
    Call("EditorCollection.ChangePageNumber", cLoggedValue::Boolean(true));
    ASSERT_EQ(mScreen->GetPage(), 1);
    Call("EditorCollection.ChangeFilter", cLoggedValue::Number(2.9)); // truncated to 2
    EXPECT_EQ(mScreen->GetFilter(), 2);
    EXPECT_EQ(mScreen->GetPage(), 0);
    EXPECT_EQ(LastPaging(), "(false, true, \"1/2\")");
}

TEST_F(EditorCollectionUITest, SlotInfoDescribesTheCreature)
{
    AddCreature(12, 3, 1);
    // The picture's key is found by creature id, 1012, unlike the description.
    mNeighbours.mClient.mSharedKeys[1012] = Zo::ResourceKey{0xABCD, 0x1234, 0x12};
    Open();
    const cLoggedValue info = SlotInfo(0);
    EXPECT_EQ(info.Member("valid").Text(), "true");
    EXPECT_EQ(info.Member("name").Text(), "u\"Beast\"");
    EXPECT_EQ(info.Member("description").Text(), "u\"fast, small\"");
    EXPECT_EQ(info.Member("scienceType").Text(), "3");
    EXPECT_EQ(info.Member("classType").Text(), "42");
    EXPECT_EQ(info.Member("gearScore").Text(), "2.5");
    // The third field is written first, then the first and second, each as eight hex digits.
    EXPECT_EQ(info.Member("image").Text(), "\"0x00000012!0x0000abcd.0x00001234\"");
}

TEST_F(EditorCollectionUITest, AfterOneEditTheItemCallbacksWaitUntilBusyClears)
{
    // The higher ordering key puts creature 1 in slot 0 and creature 2 in slot 1, hence 1002 in
    // the log.
    AddCreature(1, 0, 2);
    AddCreature(2, 0, 1);
    Open();
    Call("EditorCollection.EditCreature", cLoggedValue::Number(1));
    EXPECT_TRUE(mScreen->IsBusy());
    ASSERT_EQ(EditorOpens().size(), 1u);
    EXPECT_NE(EditorOpens()[0].find("client.openEditor 1 1002 "), std::string::npos);

    Call("EditorCollection.EditCreature", cLoggedValue::Number(0));
    Call("EditorCollection.CreatureProfile", cLoggedValue::Number(0));
    // While busy the answer is undefined, not an object whose "valid" is false.
    EXPECT_EQ(SlotInfo(0).mKind, FlashKit::kValueUndefined);
    EXPECT_EQ(EditorOpens().size(), 1u);
    EXPECT_TRUE(gProfiles.empty());

    cTarnEditorCollectionUI::ClearBusy(mScreen);
    Call("EditorCollection.CreatureProfile", cLoggedValue::Number(0));
    EXPECT_EQ(gProfiles, (std::vector<uint64_t>{1001}));
    EXPECT_EQ(SlotInfo(0).Member("valid").Text(), "true");
}

TEST_F(EditorCollectionUITest, NumbersOutsideTheIntegerRangeAreInvalidSlotsAndFilters)
{
    AddCreature(1, 0, 2);
    Open();
    // Converting such a double to a 32-bit integer is undefined in C++, so the range has to be
    // checked first. 4294967296 is 2^32, which would become the valid slot 0 if only its low 32
    // bits were kept.
    const double kBad[] = {std::nan(""), std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity(), 4294967296.0, -2147483649.0, 1e300};
    for (double bad : kBad)
    {
        EXPECT_EQ(SlotInfo(bad).Member("valid").Text(), "false") << bad;
        Call("EditorCollection.EditCreature", cLoggedValue::Number(bad));
        Call("EditorCollection.CreatureProfile", cLoggedValue::Number(bad));
        Call("EditorCollection.ChangeFilter", cLoggedValue::Number(bad));
        EXPECT_EQ(mScreen->GetFilter(), 5) << bad;
    }
    // A string is not taken as a number, even though slot 0 holds a creature.
    Call("EditorCollection.EditCreature", cLoggedValue::String("0"));
    EXPECT_TRUE(EditorOpens().empty());
    EXPECT_TRUE(gProfiles.empty());
    EXPECT_FALSE(mScreen->IsBusy());
    EXPECT_EQ(mScreen->GetCreatureList(), (std::vector<uint32_t>{1}));
    // The edges of the range are numbers like any other.
    EXPECT_EQ(SlotInfo(-0.5).Member("valid").Text(), "true"); // truncated to 0
    // The largest 32-bit integer passes the range check and fails only because no creature is
    // there.
    EXPECT_EQ(SlotInfo(2147483647.0).Member("valid").Text(), "false");
}

TEST_F(EditorCollectionUITest, ShowingHidesTheChatAndTheEditorWindow)
{
    Open();
    mKit.CallFromMovie("EditorCollection.Shown", {});
    mKit.CallFromMovie("EditorCollection.Hidden", {});
    std::vector<std::string> chat;
    for (const std::string& line : mNeighbours.mLog.Lines())
        if (line.rfind("chat.", 0) == 0)
            chat.push_back(line);
    // Shown gives the first entry of both lists and Hidden the second, so the window is hidden
    // exactly while the panel is open.
    EXPECT_EQ(chat, (std::vector<std::string>{"chat.restore", "chat.layout 1"}));
    EXPECT_EQ(gWindowCalls, (std::vector<std::string>{"178724792 hidden", "178724792 shown"}));
    mScreen->SetVisible(false);
    EXPECT_FALSE(mScreen->IsVisible());
}

} // namespace
