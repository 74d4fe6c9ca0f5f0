#pragma once
// Window: the retained-mode node of the window tree. It holds an area in its parent's
// coordinates, flags and state bits, a caption, ids, colours, its ordered window procedures
// and its children (front, topmost, first). Input routing, drawing order and focus belong to
// the window manager holding the tree; a window that is not attached does nothing that
// needs one.

#include <cstdint>
#include <list>
#include <string>
#include <unordered_map>

#include "Core/AxlKernel/system/IClassFactory.h"
#include "ui/controls/framework/WinMessage.h"
#include "ui/controls/framework/WinObjects.h"
#include "ui/controls/framework/WinTransform.h"

namespace Zo::AxlWin {

class Window;
class IWindowHost;

class IWindow : public IClassObject
{
};

// A window procedure (effect, layout, navigator): sees a window's messages before it does.
class IWinProc : public IClassObject
{
public:
    virtual int32_t GetPriority() = 0;
    virtual uint32_t GetEventMask() = 0;
    virtual bool HandleMessage(WinMessage& message) = 0;
};

// What a window asks of the manager whose tree holds it.
class IWindowHost
{
public:
    static constexpr uint32_t kFocusIndexCount = 10;

    virtual ~IWindowHost() = default;
    virtual void QueueRedraw(Window& window) = 0;
    virtual void CancelRedraw(Window& window) = 0;
    virtual void RequestFullRebuild() = 0;
    virtual Window* GetFocus(uint32_t index) = 0;
    virtual bool SetFocus(uint32_t index, Window* window) = 0;
    // A child joins an attached parent / leaves it (before its parent link is cleared).
    virtual void AttachSubtree(Window& window);
    virtual void DetachSubtree(Window& window);
};

struct WinRect
{
    float mLeft = 0.0f;
    float mTop = 0.0f;
    float mRight = 0.0f;
    float mBottom = 0.0f;

    float Width() const { return mRight - mLeft; }
    float Height() const { return mBottom - mTop; }
    bool operator==(const WinRect&) const = default;
};

enum : uint32_t
{
    kWinVisible = 0x1,
    kWinEnabled = 0x2,
    kWinFrontOnPress = 0x4,
    kWinUpdates = 0x8,
    kWinIgnoresMouse = 0x10,
    kWinAsksHitTest = 0x20,
    kWinAlwaysOnTop = 0x40,
    kWinMergesMouse = 0x80,
    kWinKeptOnLoad = 0x200,
    kWinClips = 0x400,
    kWinFollowsParent = 0x800,
    kWinChildrenNotHit = 0x1000,
};

enum : uint8_t
{
    kStateKeptVisible = 0x1,
    kStateClipped = 0x2,
    kStateHidden = 0x4,
    kStateNoDisplayList = 0x8,
    kStateRedrawQueued = 0x10,
    kStateTransformOld = 0x20,
    kStateShadeOld = 0x40,
    kStateDescendantOld = 0x80,
};

class Window : public IWindow
{
public:
    using ChildList = std::list<Window*>;

    static Window* Create(ICoreAllocator* allocator);

    Window();
    ~Window() override;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    int32_t AddRef() override { return mCount.Increment(); }
    int32_t Release() override;
    void* AsInterface(uint32_t id) override;

    // Asked when the window becomes a child of another window; false undoes it.
    virtual bool OnAttach() { return true; }
    // Removes every procedure and destroys every child.
    virtual bool Dispose();
    // The window's own handler, asked after its procedures.
    virtual bool HandleMessage(WinMessage&) { return false; }

    Window* GetParent() const { return mpParent; }
    IWindowHost* GetHost() const { return mpHost; }
    // Set by the manager while the window is in its tree.
    void SetHost(IWindowHost* host) { mpHost = host; }
    // SetHost on the window and its whole subtree.
    void SetHostTree(IWindowHost* host);
    bool IsHiddenNow() const { return IsHidden(); }

    uint32_t GetControlID() const { return mControlId; }
    void SetControlID(uint32_t id) { mControlId = id; }
    uint32_t GetFlags() const { return mFlags; }
    uint8_t GetStateBits() const { return mState; }
    const WinRect& GetArea() const { return mArea; }
    const WinRect& GetRealArea() const { return mRealArea; }
    const std::u16string& GetCaption() const { return mCaption; }
    const WinTransform& GetEffectTransform() const { return mEffect; }
    void SetEffectTransform(const WinTransform& transform) { mEffect = transform; }

    // Window-local space (origin at the top-left) to the root's space, rebuilt from the
    // areas and effect transforms of the window and its ancestors.
    const WinTransform& UpdateWorldTransform();
    // The root's space to the window's local space: the inverse of the world transform, kind
    // 4 when that cannot be inverted.
    const WinTransform& GetScreenToLocal() const { return mScreenToLocal; }
    // (x, y) in the window's local coordinates to the root's.
    void LocalToScreen(float x, float y, float out[2]);
    // The point of the window's plane under root point (x, y); false and (0, 0) when the
    // window's transform cannot be inverted or its plane is seen edge-on.
    bool ScreenToLocalChecked(float x, float y, float out[2]);

    void SetArea(const WinRect& area);
    void SetPosition(float x, float y);
    void SetSize(float width, float height);
    void RecalcArea();
    void SetFlags(uint32_t mask, bool on);
    void SetCaption(const std::u16string& caption);
    void Invalidate();

    IClassObject* GetAttachment(uint32_t key) const;
    void SetAttachment(uint32_t key, IClassObject* object);

    // x, y in the window's local coordinates.
    bool HitTest(float x, float y);
    // The clip rectangle in local coordinates into out; false when nothing clips.
    bool GetClipRect(WinRect& out) const;

    const ChildList& GetChildren() const { return mChildren; }
    bool AddChild(Window* child);
    void RemoveChild(Window* child);
    void DestroyChild(Window* child);
    void DestroyAllChildren();
    void BringToFront(Window* child);
    void SendToBack(Window* child);
    Window* FindChildByControlID(uint32_t id, bool recursive) const;
    bool IsAncestorOf(const Window* other) const;

    void AddWinProc(IWinProc* procedure);
    void RemoveWinProc(IWinProc* procedure);
    IWinProc* GetNextWinProc(IWinProc* procedure) const;
    // The procedures in list order (removed entries read as null while a walk is open).
    size_t GetWinProcEntryCount() const { return mProcedures.size(); }
    // Offers the message to each procedure whose mask accepts it, highest priority first,
    // then to HandleMessage; true when one handled it.
    bool RunMessage(WinMessage& message) { return Run(message, false); }
    // RunMessage that, called from inside a procedure of this window's innermost open walk,
    // goes on from the procedure after it (a procedure re-delivering its message does not
    // reach itself again).
    bool ContinueMessage(WinMessage& message) { return Run(message, true); }
    // The innermost open procedure walk, taken away (null left behind) and put back by the
    // manager around deliveries that start afresh.
    static void* SuspendWalk();
    static void ResumeWalk(void* walk);

private:
    struct ProcEntry
    {
        IWinProc* mpProcedure = nullptr;
        uint32_t mMask = 0;
    };

    struct Walk;
    bool Run(WinMessage& message, bool continueWalk);
    void RecomputeSummary();
    void RecomputeHidden();
    void RecomputeClip();
    void InvalidateSubtree();
    void MoveFocusAway();
    bool IsHidden() const;
    ChildList::iterator FirstOrdinaryChild();
    void ReleaseAttachments();

    tRefCount<true> mCount;
    uint32_t mFlags = kWinVisible | kWinEnabled;
    uint8_t mState = 0;
    uint8_t mSummary = 0;
    IWindowHost* mpHost = nullptr;
    Window* mpParent = nullptr;
    ChildList mChildren;
    std::list<ProcEntry> mProcedures;
    int32_t mWalkDepth = 0;
    uint32_t mControlId = 0;
    WinRect mRealArea;
    WinRect mArea;
    std::u16string mCaption;
    WinTransform mEffect;
    WinTransform mWorld;
    WinTransform mScreenToLocal;
    std::unordered_map<uint32_t, IClassObject*> mAttachments;
};

} // namespace Zo::AxlWin
