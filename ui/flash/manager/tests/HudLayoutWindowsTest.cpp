// The HUD's window layout: loaded by its key under the global UI layer, the 3D view's place
// hidden, windows reached by control id, and the portraits marked by the active creature.

#include "ui/flash/manager/HudLayoutWindows.h"

#include "app/shell/states/tests/support/FakeGraphics.h"

#include "Core/AxlKernel/resources/ResourceKey.h"
#include "ui/windows/IUILayouts.h"
#include "ui/windows/IUIWindow.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

namespace {

// A window that stores what it is given in public fields for the tests to read. Its reference
// counts are constant because the maps that hold the windows own them.
class cWindow final : public IUIWindow
{
public:
    int32_t AddRef() override { return 1; }
    int32_t Release() override { return 1; }
    void GetArea(float area[4]) override { std::copy(mArea, mArea + 4, area); }
    // The parents' offset on the screen.
    void GetScreenArea(float area[4]) override
    {
        // An area is left, top, right, bottom, so k % 2 picks the x offset for 0 and 2 and the y
        // offset for 1 and 3. With an offset of (0, 24), a top of 40 becomes 64.
        for (int k = 0; k < 4; ++k)
            area[k] = mArea[k] + mScreenOffset[k % 2];
    }
    void SetArea(const float area[4]) override { std::copy(area, area + 4, mArea); }
    void SetSize(float, float) override {}
    // Touches just the given bits: clearing 0x1 on the default 0x3 leaves 0x2.
    void SetFlag(uint32_t flag, bool on) override { mFlags = on ? (mFlags | flag) : (mFlags & ~flag); }
    uint32_t GetWindowFlags() override { return mFlags; }
    bool SetImageFromKey(const Zo::ResourceKey& key) override
    {
        mImages.push_back({key.mInstance, key.mType, key.mGroup});
        return true;
    }
    void SetCaption(const std::u16string& text) override { mCaption = text; }
    void SetMaterial(IUIMaterial*) override {}
    void SetEventOwner(IUIWindowEvents*) override {}
    bool AddChild(IUIWindow*) override { return false; }
    bool RemoveChild(IUIWindow*) override { return false; }
    void RequestRedraw() override {}
    // Finds without creating, so the code under test meets null for a child the test did not set
    // up.
    IUIWindow* FindChild(uint32_t id) override
    {
        const auto found = mChildren.find(id);
        return found == mChildren.end() ? nullptr : found->second.get();
    }
    // The tests' way in: creates the child on first use and returns the same one afterwards.
    cWindow& Child(uint32_t id)
    {
        auto& child = mChildren[id];
        if (!child)
            child = std::make_unique<cWindow>();
        return *child;
    }
    uint32_t mFlags = 0x3; // visible and enabled
    float mArea[4] = {};
    float mScreenOffset[2] = {};
    std::vector<std::vector<uint32_t>> mImages;
    std::u16string mCaption;
    std::map<uint32_t, std::unique_ptr<cWindow>> mChildren;
};

// Hands out layouts that write their loads, unloads and releases here, because a layout deletes
// itself on Release and its own counters would be gone before a test could read them.
class cLayouts final : public IUILayouts
{
public:
    class cLayout final : public IUILayout
    {
    public:
        explicit cLayout(cLayouts& owner) : mOwner(owner) {}
        bool Load(uint32_t key, uint32_t type, uint32_t group, bool visible, uint32_t parentId) override
        {
            // The visible flag is stored as 1 or 0 so that a whole load compares as one vector. A
            // load that is about to fail is recorded too.
            mOwner.mLoads.push_back({key, type, group, visible ? 1u : 0u, parentId});
            return mOwner.mHasLayout;
        }
        void Unload() override { ++mOwner.mUnloads; }
        void SetVisible(bool) override {}
        IWindowControl* FindControl(uint32_t) override { return nullptr; }
        void AddWindowProcedure(IWindowProcedure*) override {}
        void RemoveWindowProcedure(IWindowProcedure*) override {}
        void Release() override
        {
            ++mOwner.mReleases;
            // CreateLayout allocates with new, so the holder owes one Release and must not use the
            // layout after it.
            delete this;
        }
        // Looks in the owner's map at the time of the call, so a window added after Load is found
        // as well.
        IUIWindow* FindWindowByID(uint32_t id, bool) override
        {
            const auto found = mOwner.mWindows.find(id);
            return found == mOwner.mWindows.end() ? nullptr : found->second.get();
        }
        cLayouts& mOwner;
    };
    IUILayout* CreateLayout(const char*) override { return new cLayout(*this); }
    cWindow& Window(uint32_t id)
    {
        auto& window = mWindows[id];
        if (!window)
            window = std::make_unique<cWindow>();
        return *window;
    }

    bool mHasLayout = true;
    std::vector<std::vector<uint32_t>> mLoads;
    int mUnloads = 0;
    int mReleases = 0;
    std::map<uint32_t, std::unique_ptr<cWindow>> mWindows;
};

TEST(HudLayoutWindows, TheLayoutLoadsShownUnderTheGlobalLayerAndHidesTheViewsPlace)
{
    cLayouts layouts;
    // Named just to create it: IsShown needs this window to be there and visible.
    layouts.Window(0x08C861CE);
    cWindow& place = layouts.Window(0x0A120160);
    cHudLayoutWindows hud;
    EXPECT_FALSE(hud.IsShown());
    ASSERT_TRUE(hud.Load(&layouts));
    ASSERT_EQ(layouts.mLoads.size(), 1u);
    // The key, its type and its group, then 1 for shown, then the id of the parent layer.
    EXPECT_EQ(layouts.mLoads[0], (std::vector<uint32_t>{0x268AB804, 0x0510A95B, 0x40464100, 1, 0x2EDD95CA}));
    EXPECT_EQ(place.mFlags & 0x1u, 0u);
    EXPECT_TRUE(hud.IsShown());
    layouts.Window(0x08C861CE).SetFlag(0x1, false);
    EXPECT_FALSE(hud.IsShown()) << "shown while its layout window is visible";

    const float area[4] = {1, 2, 3, 4};
    // The window does not exist yet, so the call has no effect and GetArea below answers false.
    hud.SetArea(0x0A023A3F, area);
    float out[4] = {};
    EXPECT_FALSE(hud.GetArea(0x0A023A3F, out)) << "a window the layout lacks";
    layouts.Window(0x0A023A3F);
    // The same call works once the window exists, though Load ran earlier: windows are looked up
    // on use, not collected at load time.
    hud.SetArea(0x0A023A3F, area);
    ASSERT_TRUE(hud.GetArea(0x0A023A3F, out));
    EXPECT_EQ(out[3], 4.0f);
    hud.SetText(0x0A023A41, u"Fireball");
    layouts.Window(0x0A023A41);
    hud.SetText(0x0A023A41, u"Fireball");
    EXPECT_EQ(layouts.Window(0x0A023A41).mCaption, u"Fireball");

    hud.Unload();
    EXPECT_EQ(layouts.mUnloads, 1);
    EXPECT_EQ(layouts.mReleases, 1);
    EXPECT_FALSE(hud.IsShown());
    // The fake still has this window; it is out of reach because the HUD let go of its layout.
    EXPECT_FALSE(hud.GetArea(0x0A023A3F, out));
}

TEST(HudLayoutWindows, TheViewsPlaceOnTheScreenGoesToTheGameGraphicsBeforeItIsHidden)
{
    // The default data's place, (104, 40)-(264, 160) in a layout window whose parents put it at
    // (0, 24) on the screen: (104, 64)-(264, 184).
    cLayouts layouts;
    cWindow& place = layouts.Window(0x0A120160);
    const float area[4] = {104, 40, 264, 160};
    place.SetArea(area);
    place.mScreenOffset[1] = 24.0f;
    cCallLog log;
    cFakeGameGraphics graphics(log);
    cHudLayoutWindows hud;
    ASSERT_TRUE(hud.Load(&layouts, &graphics));
    // The rectangle is the one on the screen, not the window's own area: 40 and 160 were moved
    // down by 24.
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"graphics.viewRect 104 64 264 184"}));
    EXPECT_EQ(place.mFlags & 0x1u, 0u);

    // Without the place the graphics keep their rectangle.
    cLayouts without;
    // Emptied so that the check below sees the second load alone.
    log.Clear();
    ASSERT_TRUE(hud.Load(&without, &graphics));
    EXPECT_TRUE(log.Lines().empty());
    // The second layout refers to its owner, which is declared after the HUD and so destroyed
    // before it. Unloading here releases the layout while the owner still exists.
    hud.Unload();
}

TEST(HudLayoutWindows, ACreaturesSharedPictureGoesOnBothImageWindowsOfItsPortrait)
{
    cLayouts layouts;
    // Deck index 1: windows 0x0770B642 and 0x084DC9A2; index 2 has only its picture window.
    cWindow& picture = layouts.Window(0x0770B642);
    cWindow& image = layouts.Window(0x084DC9A2);
    cWindow& onlyPicture = layouts.Window(0x0770B643);
    cWindow& otherIndex = layouts.Window(0x084DC9A1);
    cHudLayoutWindows hud;
    ASSERT_TRUE(hud.Load(&layouts));
    Zo::ResourceKey creature;
    creature.mInstance = 0x12345678u;
    creature.mType = 0x00B1B104u;
    creature.mGroup = 0x40A0B0C0u;
    // The answer is the number of windows that took the picture: both here, one for index 2, none
    // for index 3.
    EXPECT_EQ(hud.SetPortraitPicture(1, creature), 2);
    // Instance and group are the creature's own; the type is replaced, so 0x00B1B104 does not
    // reach the windows.
    const std::vector<std::vector<uint32_t>> taken = {{0x12345678u, 0x2F7D0004u, 0x40A0B0C0u}};
    EXPECT_EQ(picture.mImages, taken) << "the key with the picture type";
    EXPECT_EQ(image.mImages, taken);
    // This id is one below the image window of index 1, so it belongs to index 0 and must stay
    // untouched.
    EXPECT_TRUE(otherIndex.mImages.empty());
    EXPECT_EQ(hud.SetPortraitPicture(2, creature), 1) << "a window the layout lacks is skipped";
    EXPECT_EQ(onlyPicture.mImages, taken);
    EXPECT_EQ(hud.SetPortraitPicture(3, creature), 0) << "three portraits";
}

TEST(HudLayoutWindows, ALayoutTheDataLacksOrNoWindowLayerLoadsNothing)
{
    cHudLayoutWindows hud;
    EXPECT_FALSE(hud.Load(nullptr));
    cLayouts layouts;
    layouts.mHasLayout = false;
    EXPECT_FALSE(hud.Load(&layouts));
    // Load releases the layout itself when loading fails, since the caller has nothing to unload
    // afterwards.
    EXPECT_EQ(layouts.mReleases, 1) << "the failed layout is let go";
    EXPECT_FALSE(hud.IsLoaded());
}

TEST(HudLayoutWindows, PortraitsOtherThanTheActiveOneAreEnabledAndMarked)
{
    cLayouts layouts;
    // The marks start hidden, although a new window is visible, so a visible mark can only come
    // from MarkPortraits.
    for (uint32_t i = 0; i < 3; ++i)
        layouts.Window(0x0770B621 + i).Child(0x09239A15).SetFlag(0x1, false);
    cHudLayoutWindows hud;
    ASSERT_TRUE(hud.Load(&layouts));
    // Creatures in entries 0 and 1, entry 1 active: entry 0 enabled and marked, entry 1
    // disabled and unmarked, entry 2 (no creature) as it was.
    hud.MarkPortraits(1, {true, true, false});
    cWindow& first = layouts.Window(0x0770B621);
    cWindow& second = layouts.Window(0x0770B622);
    cWindow& third = layouts.Window(0x0770B623);
    // Two bits on two windows: 0x2 on the portrait is enabled, 0x1 on its child is the mark's
    // visibility.
    EXPECT_EQ(first.mFlags & 0x2u, 0x2u);
    EXPECT_EQ(first.Child(0x09239A15).mFlags & 0x1u, 0x1u);
    EXPECT_EQ(second.mFlags & 0x2u, 0u);
    EXPECT_EQ(second.Child(0x09239A15).mFlags & 0x1u, 0u);
    EXPECT_EQ(third.mFlags, 0x3u);
    EXPECT_EQ(third.Child(0x09239A15).mFlags & 0x1u, 0u);
    // The active creature changes to entry 0.
    hud.MarkPortraits(0, {true, true, false});
    EXPECT_EQ(first.mFlags & 0x2u, 0u);
    EXPECT_EQ(first.Child(0x09239A15).mFlags & 0x1u, 0u);
    EXPECT_EQ(second.mFlags & 0x2u, 0x2u);
    EXPECT_EQ(second.Child(0x09239A15).mFlags & 0x1u, 0x1u);
}

} // namespace
