/*
 * Replaces the window system with objects in memory that a test can fill beforehand and inspect
 * afterwards through public fields. The factory builds a layout, the layout searches its root
 * window, and the root passes the search down through its children. Ownership runs the same way,
 * so pointers handed out stay good only while the factory lives and the window is not replaced.
 * Reference counts and releases are tallied but free nothing. Child ids and the fill hook must be
 * set before the tested code asks for its layout, since layouts already made are not touched
 * again.
 */
#pragma once
// A window tree for the game editor screens' tests: each window keeps its children by control
// id, its area, flags (1: visible), control flags, caption, text and shade colours, tooltip,
// image, the procedures added to it and the interfaces it answers; a layout holds one such tree
// and records its loads.

#include "Core/AxlKernel/resources/ResourceKey.h"
#include "ui/windows/IUILayouts.h"
#include "ui/windows/IUIWindow.h"

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace game_test {

// One object with two interface bases, which lie at different addresses within it; this matters
// when a pointer leaves as void*.
class TreeWindow final : public IUIWindow, public IWindowControl
{
public:
    int32_t AddRef() override { return ++mRefs; }
    // Reaching zero deletes nothing, because the parent's map or the layout owns the window. A
    // count back at 1 shows that references were balanced.
    int32_t Release() override { return --mRefs; }
    void GetArea(float area[4]) override { std::copy(mArea, mArea + 4, area); }
    void SetArea(const float area[4]) override { std::copy(area, area + 4, mArea); }
    // The area holds left, top, right and bottom, so a size moves only the last two. With left 10
    // and top 20, a size of 30 by 5 gives right 40 and bottom 25.
    void SetSize(float width, float height) override
    {
        mArea[2] = mArea[0] + width;
        mArea[3] = mArea[1] + height;
    }
    // Changes only the bits in the mask: flags 5 with flag 1 switched off become 4.
    void SetFlag(uint32_t flag, bool on) override { mFlags = on ? mFlags | flag : mFlags & ~flag; }
    uint32_t GetWindowFlags() override { return mFlags; }
    void SetCaption(const std::u16string& text) override { mCaption = text; }
    void SetMaterial(IUIMaterial*) override {}
    void SetEventOwner(IUIWindowEvents*) override {}
    // Accepts the child without linking it, so FindChild will not see it. Tests build the tree
    // with Add instead.
    bool AddChild(IUIWindow*) override { return true; }
    bool RemoveChild(IUIWindow*) override { return true; }
    void RequestRedraw() override {}
    void SetTextColor(uint32_t argb) override { mColour = argb; }
    uint32_t GetTextColor() override { return mColour; }
    void SetShadeColor(uint32_t argb) override { mShade = argb; }
    uint32_t GetShadeColor() override { return mShade; }
    bool AddTooltip(const std::u16string& text) override
    {
        mTooltip = text;
        return true;
    }
    void SetDrawableImage(cTexture* image) override { mImage = image; }
    void* CastInterface(uint32_t id) override
    {
        // The set starts empty, so a window answers no interface until the test lists its id.
        if (!mInterfaces.count(id))
            return nullptr;
        // The cast must pick the base before the pointer becomes void*, since the receiver casts
        // straight back to that interface. Any other listed id gets the IUIWindow base.
        if (id == kWindowControlInterface)
            return static_cast<IWindowControl*>(this);
        return static_cast<IUIWindow*>(this);
    }
    // The control flags of a window that answers the control interface.
    uint32_t GetFlags() override { return mControlFlags; }
    // Replaces the whole word, unlike SetFlag, which changes single bits.
    void SetFlags(uint32_t flags) override { mControlFlags = flags; }
    bool AddWindowProcedure(IUIWinProc* procedure) override
    {
        mProcedures.push_back(procedure);
        return true;
    }
    bool RemoveWindowProcedure(IUIWinProc* procedure) override
    {
        // Drops every entry of this procedure, even if it was added twice, and succeeds when there
        // was none.
        std::erase(mProcedures, procedure);
        return true;
    }
    // Looks at direct children only; Find goes deeper.
    IUIWindow* FindChild(uint32_t id) override
    {
        const auto it = mChildren.find(id);
        return it == mChildren.end() ? nullptr : it->second.get();
    }
    // Adding an id that exists destroys the old window with its subtree, so earlier pointers to
    // them dangle. The area takes at most four values; with fewer, the rest stay zero.
    TreeWindow* Add(uint32_t id, std::initializer_list<float> area = {0, 0, 0, 0})
    {
        auto& child = mChildren[id];
        child = std::make_unique<TreeWindow>();
        std::copy(area.begin(), area.end(), child->mArea);
        return child.get();
    }
    // The downcast holds because the map stores nothing but TreeWindow objects.
    TreeWindow* At(uint32_t id) { return static_cast<TreeWindow*>(FindChild(id)); }
    // The window of the id here or below, depth first.
    TreeWindow* Find(uint32_t id)
    {
        // Direct children are checked before any subtree, so a direct child wins over a deeper
        // window with the same id. Subtrees are then tried in ascending id order, and the window
        // itself is never a match.
        if (TreeWindow* child = At(id))
            return child;
        for (auto& [key, child] : mChildren)
            if (TreeWindow* found = child->Find(id))
                return found;
        return nullptr;
    }
    bool Visible() const { return (mFlags & 1) != 0; }

    int32_t mRefs = 1;
    float mArea[4] = {0, 0, 0, 0};
    // No bit is set at first, so a new window counts as hidden until flag 1 is switched on.
    uint32_t mFlags = 0;
    uint32_t mControlFlags = 0;
    std::u16string mCaption;
    std::u16string mTooltip;
    uint32_t mColour = 0xFF000000;
    uint32_t mShade = 0xFFFFFFFF;
    cTexture* mImage = nullptr;
    std::set<uint32_t> mInterfaces;
    // Borrowed pointers: the window neither calls nor frees them.
    std::vector<IUIWinProc*> mProcedures;
    std::map<uint32_t, std::unique_ptr<TreeWindow>> mChildren;
};

class TreeLayout final : public IUILayout
{
public:
    bool Load(uint32_t key, uint32_t type, uint32_t group, bool visible, uint32_t parentId) override
    {
        // Visibility is stored as 1 or 0 to fit the row of numbers. It does not touch mVisible,
        // which only SetVisible changes.
        mLoads.push_back({key, type, group, visible ? 1u : 0u, parentId});
        return true;
    }
    void Unload() override { ++mUnloads; }
    void SetVisible(bool visible) override { mVisible = visible; }
    IWindowControl* FindControl(uint32_t) override { return nullptr; }
    void AddWindowProcedure(IWindowProcedure*) override {}
    void RemoveWindowProcedure(IWindowProcedure*) override {}
    void Release() override { ++mReleases; }
    // Only notes the parent and id; the root is not put into the parent's tree.
    bool AttachToParent(IUIWindow* parent, bool, uint32_t parentId) override
    {
        mpParent = parent;
        mParentId = parentId;
        return true;
    }
    IUIWindow* FindWindowByID(uint32_t id, bool recursive) override
    {
        // Both searches start below the root, so the root itself is never returned.
        return recursive ? mRoot.Find(id) : mRoot.FindChild(id);
    }

    TreeWindow mRoot;
    std::vector<std::vector<uint32_t>> mLoads;
    bool mVisible = true;
    int mUnloads = 0;
    int mReleases = 0;
    IUIWindow* mpParent = nullptr;
    uint32_t mParentId = 0;
};

// Makes a new layout for every request, each with the windows of mChildIds; keeps them all.
class TreeLayouts final : public IUILayouts
{
public:
    // The listed windows are added before the hook runs, so the hook can find or replace them. The
    // layout's address survives growth of the vector, which holds only owning pointers.
    IUILayout* CreateLayout(const char*) override
    {
        mLayouts.push_back(std::make_unique<TreeLayout>());
        for (uint32_t id : mChildIds)
            mLayouts.back()->mRoot.Add(id, {0, 0, 10, 10});
        if (mFill)
            mFill(*mLayouts.back());
        return mLayouts.back().get();
    }
    cTexture* LoadUIImage(const Zo::ResourceKey& key) override
    {
        mImageLoads.push_back(key);
        // A made-up address that tells images apart and must never be dereferenced: instance 0x20
        // gives 0x1020, and instance 0 is still not null.
        return reinterpret_cast<cTexture*>(uintptr_t(0x1000 + key.mInstance));
    }
    bool ShowMessageBoxByKey(const Zo::ResourceKey& box, IMessageBoxAnswer* answer) override
    {
        mBoxes.push_back(box);
        // Keeps only the latest answer object, so a test can reply to the box itself.
        mpAnswer = answer;
        return true;
    }
    // Called with every new layout to fill it.
    std::function<void(TreeLayout&)> mFill;
    std::vector<uint32_t> mChildIds;
    std::vector<std::unique_ptr<TreeLayout>> mLayouts;
    std::vector<Zo::ResourceKey> mImageLoads;
    std::vector<Zo::ResourceKey> mBoxes;
    IMessageBoxAnswer* mpAnswer = nullptr;
};

} // namespace game_test
