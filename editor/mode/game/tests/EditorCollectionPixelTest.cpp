// The editor's collection on the data folder's movie, drawn by the game's Flash renderer on the
// Vulkan back end as the collection class loads it, its buttons pressed through the Flash UI.
//
// Stage places: the tab spans (880, 16)-(1008, 56), its picture (884, 20) 32 square. The panel
// stands at (112, 64), 800 x 640; slot c of row r at panel (20 + 256 c, 104 + 240 r), so stage
// (132 + 256 c, 168 + 240 r), 240 x 230; in a slot the picture is (76, 8) 88 square, the mark
// (12, 104) 16 square, EDIT (12, 192) and PROFILE (128, 192) 100 x 28. The filter buttons are
// at panel (20 + 48 k, 56), 40 x 36 (k 5 lists all); the page arrows at panel (300, 588) and
// (460, 588), 40 x 36; the close button at panel (756, 14), 28 square.

#include "editor/mode/game/EditorCollectionUI.h"
#include "editor/mode/game/EditorScreenHooks.h"

#include "app/shell/states/tests/support/FakeNeighbours.h"
#include "client/account/TarnAccountCatalogs.h"
#include "simulator/assets/Asset.h"
#include "ui/flash/FlashScreenServices.h"
#include "ui/flash/host/tests/support/MoviePixelFixture.h"
#include "ui/flash/tests/support/ScreenFakes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace MoviePixels;

OV::cAsset* gEdited = nullptr;
std::vector<std::string> gWindowCalls;
std::vector<uint64_t> gProfiles;

// The ground; the panel E0101620 over it: (0x10, 0x16, 0x20) 224/255 + 0x30 31/255; a slot's
// plate.
constexpr uint32_t kGround = 0x303030, kPanel = 0x141922, kSlot = 0x1A2432;
// The science types' mark colours, fractions of white: cyber (0.25, 0.56, 0.94), chrono (0.94,
// 0.78, 0.25), bio (0.25, 0.75, 0.38), plasma (0.88, 0.38, 0.25), necro (0.69, 0.38, 0.88).
constexpr uint32_t kScienceColours[5] = {0x408FF0, 0xF0C740, 0x40BF61, 0xE06140, 0xB061E0};
// The page arrows' B8C4D8, whole over the key; an arrow that is off is drawn at 0.4 over its
// key, itself at 0.4 over the panel (unrounded 19.9, 25.2, 33.9, from the sums above): the
// key 0.4 (32, 48, 72) + 0.6 (19.9, 25.2, 33.9) = (24.7, 34.3, 49.1), the arrow 0.4 (184, 196,
// 216) + 0.6 of that = (88.4, 99.0, 115.9).
constexpr uint32_t kArrowOn = 0xB8C4D8, kArrowOff = 0x586374;
// The window the list hides, as the game numbers it.
const std::string kWindow = "178724792";

class cEditorCollectionPixelTest : public cMoviePixelFixture
{
protected:
    void SetUp() override
    {
        cMoviePixelFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        mSavedServices = gFlashScreenServices;
        mManager.mpUI = &mUI;
        gFlashScreenServices.mGameUI = &mManager;
        mSavedHooks = EditorScreenHooks();
        gEdited = &mEdited;
        gWindowCalls.clear();
        gProfiles.clear();
        EditorScreenHooks().mEditedCreatureAsset = [] { return gEdited; };
        EditorScreenHooks().mSetEditorWindowVisible = [](uint32_t id, bool visible) {
            gWindowCalls.push_back(std::to_string(id) + (visible ? " shown" : " hidden"));
        };
        EditorScreenHooks().mShowCreatureProfile = [](uint64_t id, bool) { gProfiles.push_back(id); };
        EditorScreenHooks().mCreatureDescription = [](uint32_t id) {
            return id == 1 ? std::u16string(u"fast, small") : std::u16string();
        };
        mReady = true;
    }
    void TearDown() override
    {
        if (mReady)
        {
            cTarnEditorCollectionUI::Close(mScreen);
            EditorScreenHooks() = mSavedHooks;
            gFlashScreenServices = mSavedServices;
        }
        cMoviePixelFixture::TearDown();
    }
    // A listed creature of the key (asset id 1000 + key) with its types, ordering key and name.
    void AddCreature(uint32_t key, int32_t science, int32_t rank, int32_t order, const char16_t* name)
    {
        AccountCreature& entry = mNeighbours.mClient.mCatalogs.FindCachedEntry(key);
        entry.mCreatureId = 1000 + key;
        entry.mOwned = true;
        entry.mCreatureType = science;
        entry.mCreatureClass = rank;
        entry.mSortKey = order;
        entry.mGearScore = 300.0f;
        entry.mDisplayName = name;
        mNeighbours.mClient.mCatalogs.mHeroList.push_back(key);
    }
    const FlashKit::cMoviePlayer* Movie() { return mKit.FindPlayer(cTarnEditorCollectionUI::kMovieName); }
    std::string Text(const std::string& path) { return Movie()->Text("listMC/" + path); }
    bool Shows(const std::string& path) { return Movie()->GetProperty("listMC/" + path, "visible").mBool; }
    // A point of slot i, given from the slot's corner.
    static uint32_t AtSlot(const std::vector<uint32_t>& frame, uint32_t i, uint32_t x, uint32_t y)
    {
        return At(frame, 132 + 256 * (i % 3) + x, 168 + 240 * (i / 3) + y);
    }
    void ClickSlot(uint32_t i, int32_t x, int32_t y)
    {
        Click(132 + 256 * int32_t(i % 3) + x, 168 + 240 * int32_t(i / 3) + y);
    }
    std::vector<std::string> Logged(const std::string& prefix) const
    {
        std::vector<std::string> lines;
        for (const std::string& line : mNeighbours.mLog.Lines())
            if (line.rfind(prefix, 0) == 0)
                lines.push_back(line);
        return lines;
    }

    cFakeNeighbours mNeighbours;
    cRecordingGameUIManager mManager;
    cFlashScreenServices mSavedServices;
    sEditorScreenHooks mSavedHooks;
    OV::cAsset mEdited{"Edited.Creature", 8, 0x8, 0};
    cTarnEditorCollectionUI* mScreen = nullptr;
    bool mReady = false;
};

// Seven creatures besides the edited one, highest ordering key first: the tab shows the edited
// creature's picture and opens the panel (the game hides its window), whose first page shows
// six slots with their marks, words and pictures; the forward arrow shows the second page, a
// filter button lists one science type, PROFILE and EDIT ask the game for the slot's creature
// and the X closes the panel again (the game shows its window).
TEST_F(cEditorCollectionPixelTest, TheTabOpensAListToFilterPageAndOpenCreaturesFrom)
{
    AddCreature(1, 2, 0, 70, u"Veski");
    AddCreature(2, 0, 1, 60, u"Orrin");
    AddCreature(3, 3, 2, 50, u"Kast");
    AddCreature(4, 4, 0, 40, u"Mur");
    AddCreature(5, 1, 1, 30, u"Tael");
    AddCreature(6, 3, 0, 20, u"Brix");
    AddCreature(7, 0, 2, 10, u"Lune");
    AddCreature(8, 2, 0, 90, u"Edited");
    // Veski's picture: a 2 x 2 image, a texel a quarter of the 88 square; the edited one's, a
    // single colour.
    mNeighbours.mClient.mSharedKeys[1001] = Zo::ResourceKey{0xABCD, 0x1234, 0x12};
    mNeighbours.mClient.mSharedKeys[1008] = Zo::ResourceKey{0x5E5E, 0x1234, 0x34};
    const std::vector<uint32_t> texels = {0xFFD04020, 0xFF20B050, 0xFF3050E0, 0xFFF0E0A0};
    ASSERT_TRUE(AddGameTexture(0xABCD, 0x12, 2, 2, texels));
    ASSERT_TRUE(AddGameTexture(0x5E5E, 0x34, 2, 2, std::vector<uint32_t>(4, 0xFF60A0C0)));

    mScreen = cTarnEditorCollectionUI::Create();
    ASSERT_NE(mScreen, nullptr);
    ASSERT_TRUE(mScreen->IsLoaded());
    ASSERT_NE(Movie(), nullptr);
    const std::vector<uint32_t> closed = Frame("collection_closed.ppm");
    EXPECT_EQ(At(closed, 512, 400), kGround) << "the panel waits for the tab";
    EXPECT_TRUE(Near(At(closed, 892, 28), 0x60A0C0)) << std::hex << At(closed, 892, 28);
    EXPECT_TRUE(Near(At(closed, 908, 44), 0x60A0C0)) << std::hex << At(closed, 908, 44);
    EXPECT_TRUE(gWindowCalls.empty());

    Click(990, 50);
    EXPECT_EQ(gWindowCalls, (std::vector<std::string>{kWindow + " hidden"}));
    EXPECT_EQ(Logged("chat."), (std::vector<std::string>{"chat.restore"}));
    const std::vector<uint32_t> first = Frame("collection.ppm");
    // Between the rows, the panel.
    EXPECT_TRUE(Near(At(first, 512, 400), kPanel)) << std::hex << At(first, 512, 400);
    const int32_t sciences[6] = {2, 0, 3, 4, 1, 3};
    for (uint32_t i = 0; i < 6; ++i)
    {
        EXPECT_TRUE(Near(AtSlot(first, i, 230, 20), kSlot)) << i << " " << std::hex << AtSlot(first, i, 230, 20);
        const uint32_t mark = AtSlot(first, i, 20, 112);
        EXPECT_TRUE(Near(mark, kScienceColours[sciences[i]])) << i << " " << std::hex << mark;
    }
    // Veski's picture, each texel sampled in the middle of its quarter; the others keep the
    // movie's blank (2A3446), having no picture the game holds.
    const struct
    {
        uint32_t x, y, colour;
    } quarters[] = {{98, 30, 0xD04020}, {142, 30, 0x20B050}, {98, 74, 0x3050E0}, {142, 74, 0xF0E0A0}};
    for (const auto& q : quarters)
        EXPECT_TRUE(Near(AtSlot(first, 0, q.x, q.y), q.colour)) << q.x << "," << q.y << " " << std::hex
                                                                 << AtSlot(first, 0, q.x, q.y);
    EXPECT_TRUE(Near(AtSlot(first, 1, 98, 30), 0x2A3446)) << std::hex << AtSlot(first, 1, 98, 30);
    EXPECT_EQ(Text("slot0/nameText"), "Veski");
    EXPECT_EQ(Text("slot0/kindsText"), "BIO SENTINEL");
    EXPECT_EQ(Text("slot0/descriptionText"), "fast, small");
    EXPECT_EQ(Text("slot0/gearText"), "GEAR SCORE 300");
    EXPECT_EQ(Text("slot2/kindsText"), "PLASMA TEMPEST");
    EXPECT_EQ(Text("slot5/nameText"), "Brix");
    EXPECT_EQ(Text("pageText"), "1/2");
    // The back arrow is off on the first page (its mark's middle), the forward one on.
    EXPECT_TRUE(Near(At(first, 434, 670), kArrowOff, 3)) << std::hex << At(first, 434, 670);
    EXPECT_TRUE(Near(At(first, 590, 670), kArrowOn, 3)) << std::hex << At(first, 590, 670);

    Click(592, 670);
    EXPECT_EQ(mScreen->GetPage(), 1);
    EXPECT_EQ(Text("pageText"), "2/2");
    EXPECT_EQ(Text("slot0/nameText"), "Lune");
    EXPECT_EQ(Text("slot0/kindsText"), "CYBER TEMPEST");
    const std::vector<uint32_t> second = Frame("collection_second.ppm");
    EXPECT_TRUE(Near(AtSlot(second, 0, 20, 112), kScienceColours[0])) << std::hex << AtSlot(second, 0, 20, 112);
    for (uint32_t i = 1; i < 6; ++i)
    {
        EXPECT_FALSE(Shows("slot" + std::to_string(i))) << i;
        EXPECT_TRUE(Near(AtSlot(second, i, 230, 20), kPanel)) << i << " " << std::hex << AtSlot(second, i, 230, 20);
    }
    EXPECT_TRUE(Near(At(second, 434, 670), kArrowOn, 3)) << std::hex << At(second, 434, 670);
    EXPECT_TRUE(Near(At(second, 590, 670), kArrowOff, 3)) << std::hex << At(second, 590, 670);

    // Plasma only, from its first page.
    Click(296, 138);
    EXPECT_EQ(mScreen->GetFilter(), 3);
    EXPECT_EQ(mScreen->GetPage(), 0);
    EXPECT_EQ(mScreen->GetCreatureList(), (std::vector<uint32_t>{3, 6}));
    EXPECT_EQ(Text("pageText"), "1/1");
    EXPECT_EQ(Text("slot0/nameText"), "Kast");
    EXPECT_EQ(Text("slot1/nameText"), "Brix");
    EXPECT_TRUE(Shows("slot1"));
    EXPECT_FALSE(Shows("slot2"));
    // All again.
    Click(392, 138);
    EXPECT_EQ(mScreen->GetFilter(), 5);
    EXPECT_EQ(mScreen->GetCreatureList(), (std::vector<uint32_t>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(Text("pageText"), "1/2");

    ClickSlot(1, 178, 206); // Orrin's PROFILE
    EXPECT_EQ(gProfiles, (std::vector<uint64_t>{1002}));
    ClickSlot(2, 62, 206); // Kast's EDIT
    EXPECT_TRUE(mScreen->IsBusy());
    const std::vector<std::string> opens = Logged("client.openEditor");
    ASSERT_EQ(opens.size(), 1u);
    EXPECT_EQ(opens[0].rfind("client.openEditor 1 1003 ", 0), 0u) << opens[0];
    EXPECT_TRUE(Movie()->Problems().empty()) << Movie()->Problems()[0];

    Click(882, 92);
    EXPECT_EQ(gWindowCalls, (std::vector<std::string>{kWindow + " hidden", kWindow + " shown"}));
    EXPECT_EQ(Logged("chat."), (std::vector<std::string>{"chat.restore", "chat.layout 1"}));
    const std::vector<uint32_t> again = Frame("collection_closed_again.ppm");
    EXPECT_EQ(At(again, 512, 400), kGround);
    EXPECT_EQ(AtSlot(again, 0, 230, 20), kGround);
}

} // namespace
