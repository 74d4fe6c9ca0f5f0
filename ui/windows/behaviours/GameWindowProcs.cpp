/*
 * Implements a proportional layout, a launch-screen message handler and a window that hosts a
 * named layout, along with their class factories and the type records for the first and last. The
 * zoom measures its window on attachment and later turns the stored proportions into areas for a
 * new parent size. The launch handler is driven by messages: attachment arranges the entries and
 * hides the window, button messages choose what shows, and the transform message fits the window
 * to its parent and reveals it. The container funnels attachment, resizing and deserialization
 * into Layout(), which owns loading and sizing.
 */
#include "ui/windows/behaviours/GameWindowProcs.h"

#include "ui/controls/button/WinButton.h"
#include "ui/controls/framework/IDrawable.h"
#include "ui/controls/framework/Image.h"
#include "ui/controls/framework/WinClassFactory.h"
#include "ui/controls/framework/WinTransform.h"
#include "ui/windows/core/GameWindowClasses.h"
#include "ui/windows/layouts/UILayout.h"

#include <algorithm>
#include <cstddef>
#include <iterator>

namespace OV::UI {

namespace {

using namespace Zo::AxlWin;

constexpr uint32_t kLayoutGroup = 0x40464100u;
constexpr uint32_t kLayoutLayer = 0x05B598FAu;
constexpr uint32_t kIID_SizedDrawable = 0xEF3C47CFu;
// These bits belong to the button state word, read from GetState() and from both values of a
// state-changed message.
constexpr uint32_t kButtonChecked = 0x8;
constexpr uint32_t kButtonDown = 0x4;

// Only the base link is listed, so the proportions are not serialized; they are measured again on
// attachment.
const PropertyDescriptor kZoomProperties[] = {
    {nullptr, &kWinProcBaseLink, 0, kTypeBaseLink, 0, 0},
};
const TypeRecord kZoomRecord{kRecordClass, kCID_LayoutZoom, 0, kZoomProperties, uint32_t(std::size(kZoomProperties)),
                             nullptr, nullptr, nullptr};

bool LocateContainerBase(ValueRef& out, const ValueRef& object, const PropertyDescriptor&, LayoutDeserializer*)
{
    // The address is the Fields block, not the window, because GetClassDescriptor hands out &mC.
    // The owner pointer in the block leads back to the window.
    auto* fields = static_cast<cOVUILayoutContainerWin::Fields*>(object.mpAddress);
    if (!fields || !fields->mpOwner)
        return false;
    ClassValueRef base;
    // The qualified call bypasses virtual dispatch. A plain call would return the container's own
    // record again instead of its base.
    fields->mpOwner->Window::GetClassDescriptor(base);
    out = {base.mpType, base.mpAddress, 1};
    return true;
}
const PropertyAccessor kContainerBase{nullptr, nullptr, &LocateContainerBase};
// A container read while already in a tree loads its layout now.
void ContainerPostLoad(ISerializable* object)
{
    // Without a parent nothing is loaded here; OnAttach does it later.
    auto* container = dynamic_cast<cOVUILayoutContainerWin*>(object);
    if (container && container->GetParent())
        container->Layout();
}
using ContainerFields = cOVUILayoutContainerWin::Fields;
// Offsets count from the Fields block, so they hold only with the address given by
// GetClassDescriptor.
const PropertyDescriptor kContainerProperties[] = {
    {nullptr, &kContainerBase, 0, kTypeBaseLink, 0, 0},
    {"LayoutName", nullptr, kPropLayoutContainerName, kTypeString, offsetof(ContainerFields, mName), 1},
};
const TypeRecord kContainerRecord{kRecordClass, kCID_LayoutContainerWin, sizeof(ContainerFields),
                                  kContainerProperties, uint32_t(std::size(kContainerProperties)), nullptr, nullptr,
                                  &ContainerPostLoad};

tGameWindowClassFactory<cOVUILayoutZoom> gZoomFactory(kCID_LayoutZoom, "cOVUILayoutZoom", "AxlWin/cOVUILayoutZoom", 8,
                                                      kIID_IWinProc);
tGameWindowClassFactory<cOVUILaunchScreenWinProc> gLaunchFactory(kCID_LaunchScreenWinProc,
                                                                 "cOVUILaunchScreenWinProc",
                                                                 "AxlWin/cOVUILaunchScreenWinProc", 8, kIID_IWinProc);
tGameWindowClassFactory<cOVUILayoutContainerWin> gContainerFactory(kCID_LayoutContainerWin,
                                                                   "cOVUILayoutContainerWin",
                                                                   "AxlWin/cOVUILayoutContainerWin", 8, kIID_IWindow);

// A null window gives null, so callers need to test only the result.
IWindow* Find(IWindow* window, uint32_t id)
{
    return window ? window->FindChildByControlID(id, true) : nullptr;
}

} // namespace

Zo::IClassFactory* LayoutZoomFactory()
{
    return &gZoomFactory;
}

Zo::IClassFactory* LaunchScreenWinProcFactory()
{
    return &gLaunchFactory;
}

Zo::IClassFactory* LayoutContainerWinFactory()
{
    return &gContainerFactory;
}

// ---- layout zoom ----------------------------------------------------------------------------

const TypeRecord& cOVUILayoutZoom::Record()
{
    return kZoomRecord;
}

void cOVUILayoutZoom::GetClassDescriptor(ClassValueRef& out)
{
    out.mpType = &kZoomRecord;
    out.mpAddress = this;
    out.mCount = 1;
    out.mClassId = kCID_LayoutZoom;
}

void cOVUILayoutZoom::Remember(IWindow* window)
{
    if (!window)
        return;
    // The area is stored even without a parent, while the proportions then keep their previous
    // values, initially the full parent.
    mArea = window->GetArea();
    IWindow* parent = window->GetParent();
    if (!parent)
        return;
    const WinRect& outer = parent->GetRealArea();
    // The lower bound of 1 prevents division by zero in a collapsed parent. For an area of 50, 20,
    // 150, 120 in a 200 by 400 parent, the proportions are 0.25, 0.05, 0.75 and 0.3.
    const float w = std::max(outer.Width(), 1.0f), h = std::max(outer.Height(), 1.0f);
    mProportions[0] = mArea.mLeft / w;
    mProportions[1] = mArea.mTop / h;
    mProportions[2] = mArea.mRight / w;
    mProportions[3] = mArea.mBottom / h;
}

bool cOVUILayoutZoom::OnAttached(IWindow* window)
{
    Remember(window);
    return false;
}

void cOVUILayoutZoom::OnWinProcAdded(IWindow* window)
{
    // A procedure added before its window has a parent waits for OnAttached to measure.
    if (window && window->GetParent())
        Remember(window);
}

void cOVUILayoutZoom::ApplyLayout(const WinRect& parentArea, WinRect& area)
{
    const float w = parentArea.Width(), h = parentArea.Height();
    // Edges are scaled separately, so both position and size follow the parent: proportions 0.25
    // to 0.75 across a width of 400 give 100 to 300.
    area = {w * mProportions[0], h * mProportions[1], w * mProportions[2], h * mProportions[3]};
}

bool cOVUILayoutZoom::RemoveLayout(const WinRect&, WinRect& area)
{
    // Gives back the area as last remembered, not one scaled by ApplyLayout.
    area = mArea;
    return true;
}

// ---- launch screen --------------------------------------------------------------------------

void cOVUILaunchScreenWinProc::ShowSelection(IWindow* window)
{
    // An entry carries the same control ID as the button that selects it. In both panels the
    // matching direct child is shown and its siblings are hidden; with no selection the default
    // entry is the match.
    for (uint32_t id : {kLaunchPanelA, kLaunchPanelB}) {
        IWindow* panel = Find(window, id);
        if (!panel)
            continue;
        for (auto it = panel->ChildrenBegin(); it != panel->ChildrenEnd(); ++it)
            if (IWindow* child = *it) {
                const uint32_t control = child->GetControlID();
                const bool shown = mSelected < 0 ? control == kLaunchDefaultEntry : control == uint32_t(mSelected);
                child->SetFlags(kWinVisible, shown);
            }
    }
}

bool cOVUILaunchScreenWinProc::HandleMessage(WinMessage& message)
{
    IWindow* window = WindowOf(message);
    switch (message.mType) {
    case kMsgAttached: {
        if (!window)
            break;
        if (IWindow* frame = Find(window, kLaunchFrame))
            frame->SetShadeColor(0x00FFFFFFu);
        for (uint32_t id : {kLaunchPanelA, kLaunchPanelB}) {
            IWindow* panel = Find(window, id);
            if (!panel)
                continue;
            const WinRect& pa = panel->GetRealArea();
            const float cx = pa.Width() / 2, cy = pa.Height() / 2;
            for (auto it = panel->ChildrenBegin(); it != panel->ChildrenEnd(); ++it) {
                IWindow* child = *it;
                if (!child)
                    continue;
                child->SetFlags(kWinVisible, child->GetControlID() == kLaunchDefaultEntry);
                IDrawable* drawable = child->GetDrawable();
                // The child's own size is the fallback; a drawable that offers the sized interface
                // replaces it with its dimensions.
                float size[2] = {child->GetArea().Width(), child->GetArea().Height()};
                if (drawable && drawable->AsInterface(kIID_SizedDrawable))
                    drawable->GetDimensions(size, 0, 0);
                // Centres the entry in panel coordinates: a 60 by 40 entry in a 200 by 100 panel
                // gets 70, 30, 130, 70.
                child->SetArea({cx - size[0] / 2, cy - size[1] / 2, cx + size[0] / 2, cy + size[1] / 2});
            }
        }
        // The window stays hidden until the transform message has fitted it to the parent, so it
        // is not shown unscaled.
        window->SetFlags(kWinVisible, false);
        window->InvalidateTransform();
        break;
    }
    case kMsgStateChanged: {
        IWindow* source = message.mpSource;
        if (!window || !source || source->GetControlID() == kLaunchFrame)
            break;
        const uint32_t now = message.GetUInt(0), old = message.GetUInt(1);
        // Only a flip of the checked bit matters. Going from 0x4 to 0xC passes, while 0x0 to 0x4
        // is just a press and is ignored.
        if (((now ^ old) & kButtonChecked) == 0)
            break;
        // Negative means no selection, so button control IDs must stay below 0x80000000.
        const int32_t id = int32_t(source->GetControlID());
        if (now & kButtonChecked)
            mSelected = id;
        else if (mSelected == id)
            mSelected = -1;
        ShowSelection(window);
        break;
    }
    case kMsgApplyTransform: {
        IWindow* parent = window ? window->GetParent() : nullptr;
        WinTransform* transform = message.Get<WinTransform>(3);
        if (!parent || !transform)
            break;
        const WinRect& own = window->GetRealArea();
        const WinRect& outer = parent->GetRealArea();
        const float w = std::max(own.Width(), 1.0f), h = std::max(own.Height(), 1.0f);
        // The smaller ratio keeps the aspect and fits the whole window inside the parent. An 800
        // by 600 window in a 1600 by 900 parent gets min(2, 1.5) = 1.5.
        const float s = std::min(outer.Width() / w, outer.Height() / h);
        const float scale[3] = {s, s, 1.0f};
        transform->Scale(scale);
        // The offset is half the space left over after scaling, in parent units: 1200 by 900 in
        // 1600 by 900 moves by 200, 0.
        const float centre[3] = {(outer.Width() - w * s) / 2, (outer.Height() - h * s) / 2, 0.0f};
        transform->Translate(centre);
        window->SetFlags(kWinVisible, true);
        break;
    }
    case kMsgButtonClick: {
        IWindow* source = message.mpSource;
        if (!window || !source || source->GetControlID() != kLaunchFrame)
            break;
        // The frame acts as a toggle: its down bit shows the details and makes its shade opaque;
        // otherwise the details are hidden and the shade is clear.
        const bool down = (source->GetState() & kButtonDown) != 0;
        if (IWindow* details = Find(window, kLaunchDetails))
            details->SetFlags(kWinVisible, down);
        source->SetShadeColor(down ? 0xFFFFFFFFu : 0x00FFFFFFu);
        break;
    }
    default: break;
    }
    return WinProcBase::HandleMessage(message);
}

// ---- layout container -----------------------------------------------------------------------

const TypeRecord& cOVUILayoutContainerWin::Record()
{
    return kContainerRecord;
}

cOVUILayoutContainerWin::~cOVUILayoutContainerWin()
{
    // The layout is unloaded while the holder is still referenced; the container's own references
    // to holder and inner window go afterwards.
    Unload();
    if (mpHolder)
        mpHolder->Release();
    if (mpInner)
        mpInner->Release();
}

void cOVUILayoutContainerWin::GetClassDescriptor(ClassValueRef& out)
{
    out.mpType = &kContainerRecord;
    out.mpAddress = &mC;
    out.mCount = 1;
    out.mClassId = kCID_LayoutContainerWin;
}

// The holder itself is kept for reuse. Clearing the loaded name makes the next Layout() with a
// non-empty name load again.
void cOVUILayoutContainerWin::Unload()
{
    if (mpHolder)
        mpHolder->Unload(true);
    mLoaded.clear();
}

bool cOVUILayoutContainerWin::Layout()
{
    const std::u16string name(mC.mName.View());
    if (name.empty()) {
        Unload();
        return true;
    }
    // An unchanged name skips the load, so repeated calls from resizing only refresh the size and
    // attachment below.
    if (name != mLoaded || !mpHolder) {
        if (!mpHolder) {
            mpHolder = new UILayout;
            mpHolder->AddRef();
        } else {
            mpHolder->Unload(true);
        }
        if (mpHolder->LoadByName(name.c_str(), kLayoutGroup, false, kLayoutLayer)) {
            mLoaded = name;
        } else {
            // A failed load leaves no name recorded, so this call returns false and the next one
            // tries again.
            mpHolder->Unload(true);
            mLoaded.clear();
        }
    }
    if (!mpInner) {
        mpInner = NewAllocated<Window>("cOVUILayoutContainerWin", nullptr);
        if (mpInner) {
            // This reference is the container's own, released in the destructor.
            mpInner->AddRef();
            mpInner->SetFlags(kWinIgnoresMouse | kWinKeptOnLoad, true);
        }
    }
    if (mpInner) {
        if (mpInner->GetParent() != this)
            AddChild(mpInner);
        const WinRect& real = GetRealArea();
        // The inner window starts at the origin and takes the container's current size, not its
        // position.
        mpInner->SetLayoutArea({0.0f, 0.0f, real.Width(), real.Height()});
        if (!mLoaded.empty())
            mpHolder->AttachToParent(mpInner, false, 0);
    }
    return mLoaded == name;
}

bool cOVUILayoutContainerWin::OnAttach()
{
    // The result is ignored, so a layout that fails to load does not stop the attachment.
    Layout();
    return Window::OnAttach();
}

bool cOVUILayoutContainerWin::Dispose()
{
    Unload();
    return Window::Dispose();
}

void cOVUILayoutContainerWin::SetArea(const WinRect& area)
{
    Window::SetArea(area);
    // Runs after the base call because Layout() sizes the inner window from the container's real
    // area.
    Layout();
}

bool cOVUILayoutContainerWin::HandleMessage(WinMessage& message)
{
    // Only a query whose first value is 0 gets the fixed 200 by 50 answer; others go to the base
    // window.
    if (message.mType == kMsgPreferredSize && message.GetInt(0) == 0) {
        if (float* size = message.Get<float>(3)) {
            size[0] = 200.0f;
            size[1] = 50.0f;
        }
        return true;
    }
    return Window::HandleMessage(message);
}

} // namespace OV::UI
