#pragma once
// Window: the retained-mode node of the window tree. It holds an area in its parent's
// coordinates, flags and state bits, a caption, ids, colours, an optional drawable that
// paints it, its ordered window procedures and its children (front, topmost, first). Input
// routing, drawing order and focus belong to the window manager holding the tree; a window
// that is not attached does nothing that needs one.
//
// Views: the serializable object view (cast id 0xEEC58382) and IWindow (0xEEEE8218, and the
// counted-object id 0xEE3F516E). The serialized properties live in one standard-layout block
// (WindowFields) described by the class's type record; a load or a change through the record
// ends with Refresh.

#include <cstdint>
#include <list>
#include <memory>
#include <string_view>
#include <unordered_map>

#include "ui/controls/framework/IDrawable.h"
#include "ui/controls/framework/IWindow.h"
#include "ui/controls/framework/SerializationTypes.h"
#include "ui/controls/framework/WinObjects.h"
#include "ui/controls/framework/WinTransform.h"

namespace ZoText {
class Typesetter;
}

namespace Zo::AxlWin {

struct DisplayList;
class PaintContext;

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
    virtual Window* GetCapture(uint32_t) const { return nullptr; }
    // The window takes the capture of the focus index / gives it back when it holds it.
    virtual void SetCapture(uint32_t, Window*) {}
    virtual void ReleaseCapture(uint32_t, Window*) {}
    // The window gets Update messages every frame (on) or no longer (off).
    virtual void SetUpdating(Window&, bool) {}
    // The cursor id of a window on the hover chain may have changed.
    virtual void CursorChanged(Window&) {}
    // Delivery on the manager's terms (hook events, procedure walks).
    virtual bool DeliverMessage(WinMessage& message);
    virtual bool SendNotification(Window& window, WinMessage& message);
    virtual bool IsFullRebuildPending() const { return false; }
    // The window's display list needs its transform half refreshed.
    virtual void QueueTransform(Window&) {}
    virtual ZoText::Typesetter* GetTextLayout() { return nullptr; }
};

// The deepest a window tree may be, counting the root as level 1: every walk of the tree
// (attaching, hit testing, invalidation, destruction) goes once a level.
inline constexpr int32_t kMaxWindowDepth = 256;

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

// Procedure summary bits.
enum : uint8_t
{
    kSummaryUpdates = 0x1,
    kSummaryLayout = 0x2,
    kSummaryHitTest = 0x4,
    kSummaryDrawableHitTest = 0x8,
};

// Serialized property ids of Window.
enum : uint32_t
{
    kPropWinFlags = 0xEEC1B000u,
    kPropWinControlId = 0xEEC1B001u,
    kPropWinCommandId = 0xEEC1B002u,
    kPropWinVisualState = 0xEEC1B003u,
    kPropWinShadeColor = 0xEEC1B004u,
    kPropWinArea = 0xEEC1B005u,
    kPropWinFillColor = 0xEEC1B006u,
    kPropWinDrawable = 0xEEC1B007u,
    kPropWinEffect = 0xEEC1B008u,
    kPropWinCursorId = 0xEEC1B009u,
    kPropWinCaption = 0xEEC1B00Au,
    kPropWinChildren = 0xEEC1B00Bu,
    kPropWinProcedures = 0xEEC1B00Cu,
    kPropWinRenderState = 0xEEC1B00Du,
    kPropWinTextStyle = 0xEEC1B00Eu,
};

// The serialized fields of a window (the block its type record describes).
struct WindowFields
{
    uint32_t mControlId = 0;
    uint32_t mCommandId = 0;
    uint32_t mFlags = kWinVisible | kWinEnabled;
    int32_t mVisualState = 0;
    WinRect mArea;
    uint32_t mShadeColor = 0xFFFFFFFFu;
    uint32_t mFillColor = 0;
    uint32_t mCursorId = 0;
    WinString mCaption;
    uint32_t mTextStyleId = 1;
    Window* mpOwner = nullptr; // not a property
};

class Window : public ISerializable, public IWindow
{
public:
    static Window* Create(ICoreAllocator* allocator);
    static const TypeRecord& Record();

    Window();
    ~Window() override;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // The counts returned include the references of the open procedure walks.
    int32_t AddRef() override { return mCount.Increment() + mWalkHolds; }
    int32_t Release() override;
    void* AsInterface(uint32_t id) override;
    void GetClassDescriptor(ClassValueRef& out) override;
    uint32_t GetClassID() override { return kCID_Window; }

    // Asked when the window becomes the main window or a child of another; false undoes it.
    virtual bool OnAttach() { return true; }
    // Removes every procedure, destroys every child, releases the drawable, the render hook
    // and the render state.
    virtual bool Dispose();
    // The window's own handler, asked after its procedures: Paint, the preferred size from
    // the drawable (message 21 with p0 0) and the drawable's hit test.
    virtual bool HandleMessage(WinMessage& message);
    // Fills the area with the fill colour when it is not transparent, then paints the
    // drawable with the visual state.
    virtual bool Paint(PaintContext* context);

    // IWindow
    Window* GetParent() const override { return mpParent; }
    IWindowHost* GetWindowManager() const override { return mpHost; }
    uint32_t GetSerial() const override { return mSerial; }
    uint32_t GetControlID() const override { return mF.mControlId; }
    uint32_t GetCommandID() const override { return mF.mCommandId; }
    uint32_t GetCursorID() const override { return mF.mCursorId; }
    uint32_t GetFlags() const override { return mF.mFlags; }
    uint32_t GetState() const override { return static_cast<uint32_t>(mF.mVisualState); }
    uint32_t GetShadeColor() const override { return mF.mShadeColor; }
    const WinRect& GetArea() const override { return mF.mArea; }
    const WinRect& GetRealArea() const override { return mRealArea; }
    std::u16string_view GetCaption() const override { return mF.mCaption.View(); }
    uint32_t GetTextStyleID() const override { return mF.mTextStyleId; }
    std::u16string_view GetSecondaryText() const override { return {}; }
    IRenderHook* GetRenderHook() const override { return mpRenderHook; }
    IRenderState* GetRenderState() const override { return mpRenderState; }
    void SetControlID(uint32_t id) override { mF.mControlId = id; }
    void SetCommandID(uint32_t id) override { mF.mCommandId = id; }
    void SetState(uint32_t state) override;
    void SetShadeColor(uint32_t argb) override;
    void SetArea(const WinRect& area) override;
    void SetPosition(float x, float y) override;
    void SetSize(float width, float height) override;
    void SetLayoutArea(const WinRect& wanted) override;
    void MoveTo(float x, float y) override;
    void Resize(float width, float height) override;
    void SetCursorID(uint32_t id) override;
    void SetFlags(uint32_t mask, bool on) override;
    void SetCaption(std::u16string_view caption) override;
    void SetTextStyleID(uint32_t id) override { mF.mTextStyleId = id; }
    void SetRenderHook(IRenderHook* hook) override;
    void SetRenderState(IRenderState* state) override;
    void Invalidate() override;
    void RecalcArea() override;
    void InvalidateTransform() override;
    void KeepVisible() override;
    void ReleaseVisible() override;
    uint32_t GetFillColor() const override { return mF.mFillColor; }
    IDrawable* GetDrawable() const override { return mpDrawable; }
    void SetFillColor(uint32_t argb) override;
    void SetDrawable(IDrawable* drawable) override;
    IClassObject* GetAttachment(uint32_t key) const override;
    void SetAttachment(uint32_t key, IClassObject* object) override;
    bool HitTest(float x, float y) override;
    void LocalToScreen(float x, float y, float out[2]) override;
    void ScreenToLocal(float x, float y, float out[2]) override;
    bool ScreenToLocalChecked(float x, float y, float out[2]) override;
    ChildIteratorType ChildrenBegin() const override { return mChildren.begin(); }
    ChildIteratorType ChildrenEnd() const override { return mChildren.end(); }
    ChildIteratorType ChildIterator(const IWindow* child) const override;
    bool AddChild(IWindow* child) override;
    void RemoveChild(IWindow* child) override;
    void DestroyChild(IWindow* child) override;
    void DestroyAllChildren() override;
    void BringToFront(IWindow* child) override;
    void SendToBack(IWindow* child) override;
    Window* FindChildByControlID(uint32_t id, bool recursive) const override;
    void* FindChildAndCast(uint32_t id, uint32_t castId, bool recursive) const override;
    bool IsAncestorOf(const IWindow* other) const override;
    bool HasFocus(uint32_t index) const override;
    bool HasCapture(uint32_t index) const override;
    void AddWinProc(IWinProc* procedure) override;
    void RemoveWinProc(IWinProc* procedure) override;
    IWinProc* GetNextWinProc(IWinProc* procedure) const override;
    bool DeliverMessage(WinMessage& message) override;
    bool SendNotification(WinMessage& message) override;
    const char* GetDebugTypeName() const override { return "Window"; }

    // The manager's text layout object (null when not attached or without a text engine).
    ZoText::Typesetter* GetManagerTextLayout() const;
    // The manager's text layout object, or else the window's own one in `own`, made on first
    // use (a window not attached, or a manager without a text engine, still lays out text).
    ZoText::Typesetter& ManagerOrOwnTextLayout(std::unique_ptr<ZoText::Typesetter>& own) const;
    // After a load or a property change: the inverse effect, the drawable's hit-test bit, and
    // when attached a full invalidation, transform and area pass and PropertyChanged (-1).
    bool Refresh();

    // ---- the manager's side -------------------------------------------------------------
    IWindowHost* GetHost() const { return mpHost; }
    void SetHost(IWindowHost* host) { mpHost = host; }
    // SetHost on the window and its whole subtree.
    void SetHostTree(IWindowHost* host);
    bool IsHiddenNow() const { return IsHidden(); }
    uint8_t GetStateBits() const { return mState; }
    void SetStateBits(uint8_t bits) { mState = static_cast<uint8_t>(mState | bits); }
    void ClearStateBits(uint8_t bits) { mState = static_cast<uint8_t>(mState & ~bits); }
    uint8_t GetSummary() const { return mSummary; }
    void SetSerial(uint32_t serial) { mSerial = serial; }
    DisplayList* GetDisplayList() const { return mpDisplayList; }
    void SetDisplayList(DisplayList* list) { mpDisplayList = list; }
    const ChildList& GetChildren() const { return mChildren; }
    // The window's slot in its manager's list of windows getting Update messages.
    static constexpr uint32_t kNoUpdateSlot = 0xFFFFFFFFu;
    uint32_t GetUpdateSlot() const { return mUpdateSlot; }
    void SetUpdateSlot(uint32_t slot) { mUpdateSlot = slot; }
    // The window's slots in its manager's redraw and transform queues (kNoUpdateSlot when
    // not queued): queueing twice and leaving take no search.
    uint32_t GetRedrawSlot() const { return mRedrawSlot; }
    void SetRedrawSlot(uint32_t slot) { mRedrawSlot = slot; }
    uint32_t GetTransformSlot() const { return mTransformSlot; }
    void SetTransformSlot(uint32_t slot) { mTransformSlot = slot; }
    // The real area becomes the area; ComputeArea (15) lets layout procedures change it;
    // the four values are then rounded down.
    void ComputeRealArea();
    // Marks the transform (or the shade) out of date and every ancestor's descendant bit.
    void MarkTransformOld();
    // MarkTransformOld for the procedures' effect alone (InvalidateTransform): when the pass
    // rebuilds the same effect, the window's transforms stay as they are.
    void MarkEffectOld();
    void MarkShadeOld();
    // The transform pass of the window and its subtree (see the manager's Update).
    void TransformPass(bool transformChanged, bool shadeChanged);
    uint32_t GetEffectiveShade() const { return mEffectiveShade; }

    // Transform records.
    const WinTransform& GetEffectTransform() const { return mEffect; }
    // Stores the effect transform and its inverse (a transform pass rebuilds it from the
    // procedures when the window is attached).
    void SetEffectTransform(const WinTransform& transform);
    const WinTransform& GetWorldTransform() const { return mWorld; }
    const WinTransform& GetScreenToLocal() const { return mScreenToLocal; }
    // Brings the window's transforms and those of its ancestors up to date.
    void UpdateTransforms();

    // The clip rectangle in local coordinates into out; false when nothing clips.
    bool GetClipRect(WinRect& out) const;

    // The procedures in list order (removed entries read as null while a walk is open).
    size_t GetWinProcEntryCount() const { return mProcedures.size(); }
    // Offers the message to each procedure whose mask accepts it, highest priority first,
    // then (unless procedures only) to HandleMessage; true when one handled it.
    bool RunMessage(WinMessage& message) { return Run(message, false, false); }
    // RunMessage that, called from inside a procedure of this window's innermost open walk,
    // goes on from the procedure after it (a procedure re-delivering its message does not
    // reach itself again).
    bool ContinueMessage(WinMessage& message) { return Run(message, true, false); }
    bool RunProcedures(WinMessage& message) { return Run(message, false, true); }
    // The innermost open procedure walk, taken away (null left behind) and put back by the
    // manager around deliveries that start afresh.
    static void* SuspendWalk();
    static void ResumeWalk(void* walk);

    // Property setters of the type record.
    // False when a window of the list could not join (AddChild refused it).
    bool ReplaceChildren(IClassObject* const* objects, uint32_t count);
    void ReplaceProcedures(IClassObject* const* objects, uint32_t count);

private:
    struct ProcEntry
    {
        IWinProc* mpProcedure = nullptr;
        uint32_t mMask = 0;
    };

    struct Walk;
    bool Run(WinMessage& message, bool continueWalk, bool proceduresOnly);
    void RecomputeSummary();
    void UpdateDrawableSummary();
    void RecomputeHidden();
    void RecomputeClip();
    // One child of RecomputeHidden / RecomputeClip: its bit follows this window's state.
    void PassHiddenTo(Window& child, bool hidden);
    static void PassClipTo(Window& child, bool clipped);
    void InvalidateSubtree();
    void MoveFocusAway();
    bool IsHidden() const;
    void RemoveAllProcedures();
    ChildList::iterator FirstOrdinaryChild();
    void ReleaseAttachments();
    void ComputeFromChain();
    void SendPropertyChanged(int32_t what, uint32_t old = 0, uint32_t now = 0);

    tRefCount<true> mCount;
    // The references the open procedure walks hold, one each, kept apart from the atomic
    // count: windows live on the UI thread, where every walk runs, so holding one takes no
    // locked instruction. The window goes once both are 0.
    int32_t mWalkHolds = 0;
    uint8_t mState = 0;
    uint8_t mSummary = 0;
    IWindowHost* mpHost = nullptr;
    Window* mpParent = nullptr;
    // The window's entry in its parent's list (while it has a parent): removing or moving it
    // takes no search.
    ChildList::iterator mPlace{};
    ChildList mChildren;
    std::list<ProcEntry> mProcedures;
    int32_t mWalkDepth = 0;
    // Entries emptied while a walk was open, to unlink once the last walk ends.
    bool mbProceduresLeft = false;
    DisplayList* mpDisplayList = nullptr;
    uint32_t mSerial = 0;
    uint32_t mUpdateSlot = kNoUpdateSlot;
    uint32_t mRedrawSlot = kNoUpdateSlot;
    uint32_t mTransformSlot = kNoUpdateSlot;
    // The area, the parent's hook or the effect set directly changed since the last transform
    // pass (not only what the procedures may give).
    bool mbPlaceOld = false;
    WinRect mRealArea;
    WindowFields mF;
    WinTransform mEffect;
    WinTransform mInverseEffect;
    WinTransform mWorld;
    WinTransform mScreenToLocal;
    uint32_t mEffectiveShade = 0;
    IDrawable* mpDrawable = nullptr;
    IRenderState* mpRenderState = nullptr;
    IRenderHook* mpRenderHook = nullptr;
    std::unordered_map<uint32_t, IClassObject*> mAttachments;
};

// The Window behind an IWindow view (Window is the only implementation); null for null.
inline Window* ToWindow(IWindow* window)
{
    return static_cast<Window*>(window);
}
inline const Window* ToWindow(const IWindow* window)
{
    return static_cast<const Window*>(window);
}

// The window in a parameter slot of the manager's focus and capture messages: the slot holds
// a Window pointer, whose IWindow view lies at another address.
inline IWindow* WindowParam(const WinMessage& message, int index)
{
    return message.Get<Window>(index);
}

} // namespace Zo::AxlWin
