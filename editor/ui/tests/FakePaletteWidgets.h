/*
 * Gives palette code windows, controls and pickers whose state a test can set and read. A test
 * lists window areas by layout key in KeyedLayouts::mWindowsOf and may set mHook; the code under
 * test then creates a layout and loads it, and the test gets it back with Loaded. Layouts refer to
 * the map and hook of their KeyedLayouts, so entries must be in place before Load and the layouts
 * must not outlive it. Release, Unload and Shutdown are only counted, which leaves the objects
 * readable afterwards.
 */
#pragma once
// Fakes of the window layer's palette pieces: layouts that make the windows listed for their
// key as they load (each handed to a hook), button controls and drawables, colour pickers, and
// the widget factory that makes pickers, tab buttons and fades.

#include "editor/ui/tests/FakeWindows.h"
#include "ui/windows/IEditorPaletteWidgets.h"
#include "Core/AxlKernel/resources/ResourceKey.h"
#include "ui/windows/IUILayouts.h"

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace EditorUITest {

using Area = std::vector<float>;

// Returns the four numbers as a vector, so that a whole area can be compared in one expression.
inline Area AreaOf(IUIWindow* window)
{
    float area[4];
    window->GetArea(area);
    return Area(area, area + 4);
}

using WindowHook = std::function<void(uint32_t id, FakeWindow& window)>;

// A layout that, when loaded by key, makes the windows listed for that key (each shown, and
// handed to the hook).
class KeyedLayout final : public IUILayout
{
public:
    KeyedLayout(const std::map<uint32_t, std::map<uint32_t, Area>>& windows, const WindowHook& hook)
        : mWindowsOf(windows), mHook(hook)
    {
    }
    bool Load(uint32_t key, uint32_t, uint32_t, bool, uint32_t) override
    {
        // Set before the lookup, so Loaded also finds a layout whose key has no windows and whose
        // Load returned false.
        mKey = key;
        const auto it = mWindowsOf.find(key);
        if (it == mWindowsOf.end())
            return false;
        for (const auto& [id, area] : it->second)
        {
            auto& window = mWindows[id];
            // Loading again replaces a window that has the same id, which ends pointers to the old
            // one. Windows whose ids are not in the new list stay.
            window = std::make_unique<FakeWindow>();
            std::copy(area.begin(), area.end(), window->mArea);
            window->mFlags = 1;
            // Runs after the area and flags are set, so the hook can override both. Calling an
            // empty std::function would throw, hence the check.
            if (mHook)
                mHook(id, *window);
        }
        return true;
    }
    void Unload() override { ++mUnloads; }
    void SetVisible(bool visible) override { mVisible = visible; }
    IWindowControl* FindControl(uint32_t) override { return nullptr; }
    void AddWindowProcedure(IWindowProcedure*) override {}
    void RemoveWindowProcedure(IWindowProcedure*) override {}
    void Release() override { ++mReleases; }
    bool AttachToParent(IUIWindow*, bool, uint32_t) override { return true; }
    IUIWindow* FindWindowByID(uint32_t id, bool) override
    {
        const auto it = mWindows.find(id);
        return it == mWindows.end() ? nullptr : it->second.get();
    }
    // Asks count first, because operator[] alone would insert an empty entry for an unknown id.
    FakeWindow* Window(uint32_t id) { return mWindows.count(id) ? mWindows[id].get() : nullptr; }

    const std::map<uint32_t, std::map<uint32_t, Area>>& mWindowsOf;
    const WindowHook& mHook;
    uint32_t mKey = 0;
    bool mVisible = true;
    int mUnloads = 0;
    int mReleases = 0;
    std::map<uint32_t, std::unique_ptr<FakeWindow>> mWindows;
};

class KeyedLayouts final : public IUILayouts
{
public:
    IUILayout* CreateLayout(const char*) override
    {
        return mMade.emplace_back(std::make_unique<KeyedLayout>(mWindowsOf, mHook)).get();
    }
    // Returns the first layout made with this key, even if later ones loaded it too. Key 0 also
    // matches a layout that was never loaded.
    KeyedLayout* Loaded(uint32_t key)
    {
        for (auto& layout : mMade)
            if (layout->mKey == key)
                return layout.get();
        return nullptr;
    }
    IUIWindow* GetMainWindow() override { return &mMainWindow; }
    bool ShowMessageBoxByKey(const Zo::ResourceKey& box, IMessageBoxAnswer* answer) override
    {
        mBoxes.push_back(box.mInstance);
        // Kept so that a test can answer the box later; only the latest one is held.
        mpAnswer = answer;
        return true;
    }
    std::vector<uint32_t> mBoxes;
    IMessageBoxAnswer* mpAnswer = nullptr;
    // Only this one id leads to mLayerWindow; any other gives null.
    IUIWindow* FindMainWindowDescendant(uint32_t id) override { return id == 0x05B598FAu ? &mLayerWindow : nullptr; }

    std::map<uint32_t, std::map<uint32_t, Area>> mWindowsOf;
    WindowHook mHook;
    FakeWindow mMainWindow;
    FakeWindow mLayerWindow;
    std::vector<std::unique_ptr<KeyedLayout>> mMade;
};

class FakeControl final : public IWindowControl
{
public:
    uint32_t GetFlags() override { return mFlags; }
    void SetFlags(uint32_t flags) override { mFlags = flags; }
    void SetCommandId(uint32_t id) override { mCommand = id; }
    uint32_t mFlags = 0;
    uint32_t mCommand = 0;
};

class FakeDrawable final : public IUIButtonDrawable
{
public:
    void SetImage(int32_t, cTexture*) override { ++mImages; }
    int mImages = 0;
};

class FakePicker final : public IUIColourPicker
{
public:
    void Setup(uint32_t layoutId, uint32_t pageValue) override { mSetup = {layoutId, pageValue}; }
    void SetEnabled(bool enabled) override { mEnabled = enabled; }
    void SetColour(const float rgb[3]) override { mColour = Area(rgb, rgb + 3); }
    // Recorded as three times -1 in the same list as the nearest choices, so a test sees the order
    // of both kinds.
    void SetDefaultChoice() override { mChoices.push_back({-1, -1, -1}); }
    void SetNearestChoice(const float rgb[3]) override { mChoices.push_back({rgb[0], rgb[1], rgb[2]}); }
    IUIWindow* GetWindow() override { return nullptr; }
    void SetScreenArea(const float area[4]) override { mArea = Area(area, area + 4); }
    void Update(float) override {}
    void Shutdown() override { ++mShutdowns; }
    void Release() override { ++mReleases; }
    std::vector<uint32_t> mSetup;
    bool mEnabled = false;
    Area mColour;
    std::vector<Area> mChoices;
    Area mArea;
    int mShutdowns = 0;
    int mReleases = 0;
};

class FakeWidgets final : public IEditorPaletteWidgets
{
public:
    // Pickers come from a fixed array of two, in order of creation, so a test may have at most two
    // made.
    IUIColourPicker* CreateColourPicker(IUIWindow*) override { return &mPickers[mPickersMade++]; }
    IUIPageTabController* CreatePageTabController(IUIWindow*, cPalettePanel*) override { return nullptr; }
    IUISubPaletteSelector* CreateSubPaletteSelector(IUIWindow*, cPalette*, cPalettePanelContext*) override
    {
        return nullptr;
    }
    IUIWindow* CreateTabButton(IUIWindow* area, const Zo::ResourceKey*, int32_t count) override
    {
        auto& tab = mTabButtons.emplace_back(std::make_unique<FakeWindow>());
        tab->mpParent = area;
        // Only right and bottom are written, so with left and top at 0 the tab is 100 by 40 unless
        // the test changes mTabSize.
        tab->mArea[2] = mTabSize[0];
        tab->mArea[3] = mTabSize[1];
        auto& control = mTabControls.emplace_back(std::make_unique<FakeControl>());
        // Makes the control reachable from the window under the interface id; mTabControls owns it
        // and shares its index with mTabButtons.
        tab->mInterfaces[kWindowControlInterface] = static_cast<IWindowControl*>(control.get());
        mTabImageCounts.push_back(count);
        return tab.get();
    }
    void AttachFade(IUIWindow*, float value, float seconds) override { mFades.push_back({value, seconds}); }

    FakePicker mPickers[2];
    int mPickersMade = 0;
    float mTabSize[2] = {100, 40};
    std::vector<std::unique_ptr<FakeWindow>> mTabButtons;
    std::vector<std::unique_ptr<FakeControl>> mTabControls;
    std::vector<int32_t> mTabImageCounts;
    std::vector<std::vector<float>> mFades;
};

} // namespace EditorUITest
