/*
 * Stands in for the UI layer so that tests can drive editor code without real windows. FakeLayouts
 * is the entry point: it hands out the one FakeLayout and one FakeRollover it holds by value, plus
 * main-window descendants from a map. A FakeLayout owns FakeWindows by id, which a test adds
 * before the code under test looks them up. Calls leave their mark in public fields, as counters,
 * last values or ordered lists, and the test reads these directly. Reference counts are only
 * counted, so lifetime follows the owning maps and members.
 */
#pragma once
// A small fake window tree of the UI window layer: windows that record their area, flags,
// caption, text and shade colours, tooltips and value display; a layout that loads by key into
// a tree of windows by id; the verb-icon rollover; the layouts service that makes them; and
// palette item procedures with and without a swatch.

#include "Core/AxlKernel/resources/ResourceKey.h"
#include "editor/ui/PaletteItemHoverMessage.h"
#include "ui/windows/IUILayouts.h"
#include "ui/windows/IUIWindow.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace EditorUITest {

class FakeWindow final : public IUIWindow, public IUIValueDisplay
{
public:
    int32_t AddRef() override { return ++mRefs; }
    // Only counts: nothing is deleted at zero, because a window made by FakeLayout::Add belongs to
    // the layout's map. A test can therefore still read mRefs after the last release.
    int32_t Release() override { return --mRefs; }
    void GetArea(float area[4]) override { std::copy(mArea, mArea + 4, area); }
    void SetArea(const float area[4]) override { std::copy(area, area + 4, mArea); }
    // The screen is the window's own area moved down by mScreenDown (its parents' offset) and
    // right by the left edge of the window it lies inside (mpInside, when set).
    void GetScreenArea(float area[4]) override
    {
        GetArea(area);
        // Only one level is followed: the mpInside of the enclosing window is not looked at. With
        // mpInside's left edge at 100 and mScreenDown 20, an area of {10, 5, 60, 25} reads {110,
        // 25, 160, 45} on the screen.
        const float right = mpInside ? mpInside->mArea[0] : 0.0f;
        area[0] += right;
        area[2] += right;
        area[1] += mScreenDown;
        area[3] += mScreenDown;
    }
    void SetScreenArea(const float area[4]) override
    {
        const float right = mpInside ? mpInside->mArea[0] : 0.0f;
        // The exact reverse of GetScreenArea, so an area read there and set here leaves mArea as
        // it was, apart from float rounding. Both must change together.
        const float local[4] = {area[0] - right, area[1] - mScreenDown, area[2] - right, area[3] - mScreenDown};
        SetArea(local);
    }
    void SetSize(float width, float height) override
    {
        // The left and top edges stay put, since the area is stored as edges and not as a position
        // with a size.
        mArea[2] = mArea[0] + width;
        mArea[3] = mArea[1] + height;
    }
    void SetFlag(uint32_t flag, bool on) override { mFlags = on ? mFlags | flag : mFlags & ~flag; }
    uint32_t GetWindowFlags() override { return mFlags; }
    IUIWindow* GetParent() override { return mpParent; }
    void SetCaption(const std::u16string& text) override { mCaption = text; }
    std::u16string GetCaptionText() override { return mCaption; }
    void SetMaterial(IUIMaterial*) override {}
    void SetEventOwner(IUIWindowEvents*) override {}
    // Reports success but records nothing; FindChild sees just what a test has put in mChildren.
    bool AddChild(IUIWindow*) override { return true; }
    bool RemoveChild(IUIWindow* child) override
    {
        // Logs the request and leaves mChildren alone, so FindChild still returns a removed child.
        mRemovedChildren.push_back(child);
        return true;
    }
    void RequestRedraw() override {}
    void SetTextColor(uint32_t argb) override { mTextColours.push_back(argb); }
    uint32_t GetTextColor() override { return mTextColours.empty() ? 0xFF000000u : mTextColours.back(); }
    void SetShadeColor(uint32_t argb) override { mShadeColours.push_back(argb); }
    void SetFillColor(uint32_t argb) override { mFillColours.push_back(argb); }
    bool AddTooltip(const std::u16string& text) override
    {
        mTooltip = text;
        return true;
    }
    bool AddPlacedTooltip(const std::u16string& text, const sUITooltipPlace& place) override
    {
        // The text goes through AddTooltip, so mTooltip holds the latest text whichever of the two
        // calls set it.
        mTooltipPlace = place;
        return AddTooltip(text);
    }
    void* CastInterface(uint32_t id) override
    {
        // Being first, an entry here overrides the two built-in answers below, and an entry
        // holding null makes the window refuse that interface.
        if (const auto it = mInterfaces.find(id); it != mInterfaces.end())
            return it->second;
        if (id == kWindowControlInterface && mIsControl)
            return this;
        // IUIValueDisplay is the second base, so its part of the object can lie at another address
        // than this. The cast must come before the conversion to void*, which would otherwise lose
        // that offset.
        return id == kUIValueDisplayInterface && mHasValueDisplay ? static_cast<IUIValueDisplay*>(this) : nullptr;
    }
    void SetDisplayValue(float value) override { mDisplayValues.push_back(value); }
    bool AddWindowProcedure(IUIWinProc* procedure) override
    {
        mProcedures.push_back(procedure);
        return true;
    }
    bool RemoveWindowProcedure(IUIWinProc* procedure) override
    {
        // Takes out every equal entry, so a procedure added twice is gone after one call; an
        // unknown one still reports success.
        std::erase(mProcedures, procedure);
        return true;
    }

    // Until a shade has been set, mStartShade answers, which lets a test give the window a colour
    // without adding to the recorded list.
    uint32_t GetShadeColor() override { return mShadeColours.empty() ? mStartShade : mShadeColours.back(); }
    void BringToFront() override { ++mFronts; }
    void SendToBack() override { ++mBacks; }
    IUIWindow* FindChild(uint32_t id) override
    {
        const auto it = mChildren.find(id);
        return it == mChildren.end() ? nullptr : it->second;
    }
    // A text window fits its caption at mCharWidth per character on one line of its height.
    bool FitToText(int32_t mode) override
    {
        // The default width of 0 makes fitting fail and leaves the area unchanged. With mCharWidth
        // 8 and a caption of 5 UTF-16 units, the right edge becomes the left edge plus 40.
        if (mCharWidth <= 0.0f)
            return false;
        (void)mode;
        mArea[2] = mArea[0] + mCharWidth * float(mCaption.size());
        return true;
    }
    bool HasImageDrawable() override { return mHasDrawable; }
    void SetDrawableImage(cTexture* image) override { mImages.push_back(image); }
    void SetTextDrawableSetting(int32_t value) override { mTextDrawableSettings.push_back(value); }

    int32_t mRefs = 1; // the layout's
    float mArea[4] = {0, 0, 0, 0};
    float mScreenDown = 0.0f;
    FakeWindow* mpInside = nullptr;
    uint32_t mStartShade = 0xFFFFFFFF;
    int mFronts = 0;
    int mBacks = 0;
    // Plain pointers: the test keeps the children alive for as long as this window may be asked
    // for them.
    std::map<uint32_t, IUIWindow*> mChildren;
    float mCharWidth = 0.0f;
    bool mHasDrawable = false;
    bool mIsControl = false;
    IUIWindow* mpParent = nullptr;
    std::vector<IUIWindow*> mRemovedChildren; // the children taken out, in order
    std::vector<cTexture*> mImages;
    std::vector<int32_t> mTextDrawableSettings;
    uint32_t mFlags = 0;
    std::u16string mCaption;
    std::u16string mTooltip;
    sUITooltipPlace mTooltipPlace;
    std::vector<uint32_t> mTextColours;
    std::vector<uint32_t> mShadeColours;
    std::vector<uint32_t> mFillColours;
    bool mHasValueDisplay = false;
    std::vector<float> mDisplayValues;
    std::vector<IUIWinProc*> mProcedures;
    // Interfaces the window answers by id (checked first).
    std::map<uint32_t, void*> mInterfaces;
};

class FakeRollover : public IVerbIconRollover
{
public:
    // A null text is stored as a visible marker, because building a string from null is undefined
    // and an empty string would hide the difference.
    void SetFieldText(uint32_t field, const char16_t* text) override { mFields[field] = text ? text : u"(null)"; }
    void SelectMode(uint32_t mode) override { mMode = mode; }
    bool LoadAndLayout() override { return ++mLayouts, true; }
    void ShowAt(float centreX, float centreY, float offsetX, float offsetY) override
    {
        // Holds just the latest call; an empty mShown means the rollover has not been shown.
        mShown = {centreX, centreY, offsetX, offsetY};
    }
    void Hide() override { ++mHides; }
    bool GetWindowWidth(float& width) override
    {
        // The width is written even when mHasWindow is false, so callers have to go by the result.
        width = mWidth;
        return mHasWindow;
    }
    void Unload() override { ++mUnloads; }
    void Release() override { ++mReleases; }

    std::map<uint32_t, std::u16string> mFields;
    uint32_t mMode = 0;
    int mLayouts = 0;
    std::vector<float> mShown;
    int mHides = 0;
    bool mHasWindow = true;
    float mWidth = 0;
    int mUnloads = 0;
    int mReleases = 0;
};

class FakeLayout : public IUILayout
{
public:
    bool Load(uint32_t key, uint32_t type, uint32_t group, bool visible, uint32_t parentId) override
    {
        // Logged before the result is decided, so a load that fails through mLoadable still
        // appears. Each row reads key, type, group, visible as 1 or 0, parent id.
        mLoads.push_back({key, type, group, visible ? 1u : 0u, parentId});
        return mLoadable;
    }
    void Unload() override { ++mUnloads; }
    void SetVisible(bool visible) override { mVisible = visible; }
    IWindowControl* FindControl(uint32_t) override { return nullptr; }
    void AddWindowProcedure(IWindowProcedure*) override {}
    void RemoveWindowProcedure(IWindowProcedure*) override {}
    void Release() override { ++mReleases; }
    bool AttachToParent(IUIWindow* parent, bool useLayer, uint32_t parentId) override
    {
        mParent = parent;
        mParentIds.push_back(parentId);
        mUseLayer.push_back(useLayer);
        return true;
    }
    IUIWindow* FindWindowByID(uint32_t id, bool) override
    {
        const auto it = mWindows.find(id);
        return it == mWindows.end() ? nullptr : it->second.get();
    }
    FakeWindow* Add(uint32_t id)
    {
        // Adding an id a second time destroys the earlier window, which leaves pointers from the
        // first Add dangling.
        mWindows[id] = std::make_unique<FakeWindow>();
        return mWindows[id].get();
    }

    bool mLoadable = true;
    bool mVisible = true;
    std::vector<std::vector<uint32_t>> mLoads;
    int mUnloads = 0;
    int mReleases = 0;
    IUIWindow* mParent = nullptr;
    std::vector<uint32_t> mParentIds;
    // Whether each attach, without a parent, goes under the layer window its id names.
    std::vector<bool> mUseLayer;
    std::map<uint32_t, std::unique_ptr<FakeWindow>> mWindows;
};

// A palette item procedure that is a swatch of an item, and one that is not.
class Swatch : public IPaletteItemProcedure, public ISwatchItemKey
{
public:
    // The cast to ISwatchItemKey picks the second base's address before it becomes a void*, as in
    // FakeWindow::CastInterface.
    void* Cast(uint32_t id) override { return id == kSwatchItemInterface ? static_cast<ISwatchItemKey*>(this) : nullptr; }
    Zo::ResourceKey GetItemKey() const override { return mKey; }
    Zo::ResourceKey mKey;
};

class NotASwatch : public IPaletteItemProcedure
{
public:
    void* Cast(uint32_t) override { return nullptr; }
};

// Hands out its one layout.
class FakeLayouts : public IUILayouts
{
public:
    // Every call returns the same object, whatever the name, so loads, unloads and releases add up
    // across all users of one FakeLayouts.
    IUILayout* CreateLayout(const char*) override { return &mLayout; }
    IVerbIconRollover* CreateVerbIconRollover(const char*) override { return &mRollover; }
    bool GetMainWindowSize(float& width, float& height) override
    {
        width = 800;
        height = 600;
        return true;
    }
    float GetUITime() override { return mTime; }
    IUIWindow* FindMainWindowDescendant(uint32_t id) override
    {
        const auto it = mMainWindows.find(id);
        return it == mMainWindows.end() ? nullptr : it->second.get();
    }
    cTexture* LoadUIImage(const Zo::ResourceKey& key) override
    {
        // Each requested key is logged, even though the same mImage, null by default, answers them
        // all.
        mImageLoads.push_back(key);
        return mImage;
    }
    // The clock stands still until a test moves it, which makes timed behaviour repeatable.
    float mTime = 0.0f;
    std::map<uint32_t, std::unique_ptr<FakeWindow>> mMainWindows;
    std::vector<Zo::ResourceKey> mImageLoads;
    cTexture* mImage = nullptr;
    FakeLayout mLayout;
    FakeRollover mRollover;
};

} // namespace EditorUITest
