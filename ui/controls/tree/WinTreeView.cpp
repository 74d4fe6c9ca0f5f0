/*
 * Implements a scrolling tree control: it sizes rows and scroll bars, maps the pointer to a node
 * and paints the rows in view. Row changes and settings such as margins or row height raise
 * kWinUpdates; OnUpdate clears it, recomputes row height and content size, decides which bars show
 * and fits the client rect to them. Bar messages feed mScroll, which shifts both painting and hit
 * testing. OnMouseMove leaves its result in mpHover and mHoverPart, and OnMouseDown acts on those,
 * not on its coordinates. Painting and hit testing compute the indent and expander positions
 * separately, so a change to one must be matched in the other.
 */
#include "ui/controls/tree/WinTreeView.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <iterator>

#include "Core/AxlKernel/memory/IntrusivePtr.h"
#include "text/fonts/FontServer.h"
#include "text/layout/LineLayout.h"
#include "text/layout/StyleManager.h"
#include "text/layout/TextStyle.h"
#include "text/layout/Typesetter.h"
#include "ui/controls/framework/DrawContext2D.h"
#include "ui/controls/framework/Drawables.h"
#include "ui/controls/framework/PaintContext.h"
#include "ui/controls/framework/WinClassFactory.h"
#include "ui/controls/scrollbar/ScrollbarDrawable.h"
#include "ui/controls/scrollbar/WinScrollbar.h"

namespace Zo::AxlWin {

namespace {

constexpr float kFarAway = 100000.0f;
// Whole pixels below this are a float's exact integers: sums of rows below it are exact.
constexpr float kExactIntegers = 16777216.0f;

WinTreeView* OwnerOf(const ValueRef& object)
{
    // Works from the address of the field block, the one GetClassDescriptor hands out; the
    // constructor sets its mpOwner.
    return object.mpAddress ? static_cast<WinTreeViewFields*>(object.mpAddress)->mpOwner : nullptr;
}

bool LocateTreeBase(ValueRef& out, const ValueRef& object, const PropertyDescriptor&, LayoutDeserializer*)
{
    WinTreeView* tree = OwnerOf(object);
    if (!tree)
        return false;
    ClassValueRef base;
    // The qualified call bypasses the virtual one, which would describe the tree's own fields
    // again instead of the base's.
    tree->Window::GetClassDescriptor(base);
    out = {base.mpType, base.mpAddress, 1};
    return true;
}

bool SetRootChildren(const ValueRef& object, const ValueRef& value, const PropertyDescriptor&, LayoutDeserializer*)
{
    WinTreeView* tree = OwnerOf(object);
    if (!tree)
        return false;
    tree->GetRootNode()->ReplaceChildren(static_cast<IClassObject* const*>(value.mpAddress),
                                         value.mpAddress ? value.mCount : 0);
    return true;
}

bool GetRootChildren(ValueRef& out, const ValueRef& object, const PropertyDescriptor&, ICoreAllocator* allocator)
{
    WinTreeView* tree = OwnerOf(object);
    return tree && tree->GetRootNode()->CopyChildren(out, allocator);
}

// Only an object with the scroll-bar drawable view is kept.
template <uint32_t kIndex>
bool SetBarDrawable(const ValueRef& object, const ValueRef& value, const PropertyDescriptor&, LayoutDeserializer*)
{
    WinTreeView* tree = OwnerOf(object);
    if (!tree)
        return false;
    auto* objects = static_cast<IClassObject* const*>(value.mpAddress);
    // A null address or a zero count means no drawable and clears the slot. An object of the wrong
    // kind returns true with the slot left as it was.
    IClassObject* given = objects && value.mCount ? objects[0] : nullptr;
    if (given && !given->AsInterface(kIID_IScrollbarDrawable))
        return true;
    tree->SetScrollbarDrawable(kIndex, given ? static_cast<IDrawable*>(given->AsInterface(kIID_IDrawable)) : nullptr);
    return true;
}

bool LocateObject(ValueRef& out, const ValueRef&, const PropertyDescriptor&, LayoutDeserializer*)
{
    out = {BuiltInTypeRecord(kTypeObject), nullptr, 1};
    return out.mpType != nullptr;
}

void PostLoad(ISerializable* object)
{
    if (auto* tree = static_cast<WinTreeView*>(object->AsInterface(kIID_ITreeView)))
        tree->OnLoaded();
}

const PropertyAccessor kBaseAccessor{nullptr, nullptr, &LocateTreeBase};
const PropertyAccessor kRootChildrenAccessor{&SetRootChildren, &GetRootChildren, nullptr};
const PropertyAccessor kHorizontalBarAccessor{&SetBarDrawable<0>, nullptr, &LocateObject};
const PropertyAccessor kVerticalBarAccessor{&SetBarDrawable<1>, nullptr, &LocateObject};

const PropertyDescriptor kWinTreeViewProperties[] = {
    {nullptr, &kBaseAccessor, 0, kTypeBaseLink, 0, 0},
    {"Style", nullptr, 0x302A0000u, kTypeUInt32, offsetof(WinTreeViewFields, mStyle), 1},
    {"Margins", &MarginsAccessor().mAccessor, 0x302A0001u, kTypeStruct, offsetof(WinTreeViewFields, mMargins), 1},
    {"Colors", nullptr, 0x302A0002u, kTypeUInt32, offsetof(WinTreeViewFields, mColors), 9},
    {"Nodes", &kRootChildrenAccessor, 0x302A0003u, uint16_t(kTypeObject | kTypeVariableCount), 0, 1},
    {"RowHeight", nullptr, 0x302A0004u, kTypeUInt32, offsetof(WinTreeViewFields, mFixedRowHeight), 1},
    {"NodeDrawable", &kDrawablePropertyAccessor, 0x302A0005u, kTypeObject, offsetof(WinTreeViewFields, mpNodeDrawable),
     1},
    {"ExpanderDrawable", &kDrawablePropertyAccessor, 0x302A0006u, kTypeObject,
     offsetof(WinTreeViewFields, mpExpanderDrawable), 1},
    {"Indent", nullptr, 0x302A0007u, kTypeUInt32, offsetof(WinTreeViewFields, mMetrics) + 0, 1},
    {"LineThickness", nullptr, 0x302A0008u, kTypeUInt32, offsetof(WinTreeViewFields, mMetrics) + 4, 1},
    {"LinePosition", nullptr, 0x302A0009u, kTypeUInt32, offsetof(WinTreeViewFields, mMetrics) + 8, 1},
    {"Metric3", nullptr, 0x302A000Au, kTypeUInt32, offsetof(WinTreeViewFields, mMetrics) + 12, 1},
    {"HorizontalPolicy", nullptr, 0x302A000Bu, kTypeUInt32, offsetof(WinTreeViewFields, mPolicies) + 0, 1},
    {"VerticalPolicy", nullptr, 0x302A000Cu, kTypeUInt32, offsetof(WinTreeViewFields, mPolicies) + 4, 1},
    {"HorizontalScrollbarDrawable", &kHorizontalBarAccessor, 0x302A000Du, kTypeObject, 0, 1},
    {"VerticalScrollbarDrawable", &kVerticalBarAccessor, 0x302A000Eu, kTypeObject, 0, 1},
};

const TypeRecord kWinTreeViewRecord{kRecordClass, kCID_WinTreeView, sizeof(WinTreeViewFields), kWinTreeViewProperties,
                                    uint32_t(std::size(kWinTreeViewProperties)), nullptr, nullptr, &PostLoad};

IClassObject* CreateWinTreeViewObject(ICoreAllocator* allocator)
{
    WinTreeView* tree = NewAllocated<WinTreeView>("AxlWin/Zo::AxlWinControls::WinTreeView", allocator);
    return tree ? static_cast<IWindow*>(tree) : nullptr;
}

cWinClassFactory gWinTreeViewFactory(kCID_WinTreeView, "WinTreeView", &CreateWinTreeViewObject);

bool Empty(const WinRect& r)
{
    return r.Width() == 0.0f && r.Height() == 0.0f;
}

} // namespace

bool RegisterWinTreeView()
{
    return RegisterWinFactory(gWinTreeViewFactory);
}

const TypeRecord& WinTreeView::Record()
{
    return kWinTreeViewRecord;
}

WinTreeView::WinTreeView()
{
    mT.mpOwner = this;
    // The embedded root is never released to zero.
    mRoot.AddRef();
    // Counted before it is owned: a view being made has nothing to invalidate yet.
    mRoot.UpdateRowCounts();
    mRoot.SetOwnerRecursive(this);
    SetCursorID(0x1002);
    Window::SetFlags(kWinUpdates, true);
}

WinTreeView::~WinTreeView()
{
    // Runs while the root still points to this view, so a hover node in the tree is cleared
    // through its owner before it is released.
    mRoot.DestroySubtree();
    // The root outlives the view's other members; it must not call back into them.
    mRoot.SetOwnerRecursive(nullptr);
    for (WinScrollbar*& bar : mpBars)
        if (bar)
        {
            bar->Release();
            bar = nullptr;
        }
    for (IDrawable** slot : {&mT.mpBarDrawables[0], &mT.mpBarDrawables[1], &mT.mpExpanderDrawable, &mT.mpNodeDrawable})
        zostl::IntrusivePtrReset(*slot);
}

void* WinTreeView::AsInterface(uint32_t id)
{
    if (id == kIID_ITreeView)
        return this;
    return Window::AsInterface(id);
}

void WinTreeView::GetClassDescriptor(ClassValueRef& out)
{
    out.mpType = &Record();
    out.mpAddress = &mT;
    out.mCount = 1;
    out.mClassId = kCID_WinTreeView;
}

bool WinTreeView::OnAttach()
{
    mbAttached = true;
    return true;
}

bool WinTreeView::Dispose()
{
    // The slots are emptied here, so the destructor can run afterwards without releasing anything
    // twice.
    for (WinScrollbar*& bar : mpBars)
        if (bar)
        {
            bar->Release();
            bar = nullptr;
        }
    zostl::IntrusivePtrReset(mT.mpBarDrawables[0]);
    zostl::IntrusivePtrReset(mT.mpBarDrawables[1]);
    mbAttached = false;
    return Window::Dispose();
}

void WinTreeView::OnLoaded()
{
    mExpanderSize[0] = mExpanderSize[1] = 9.0f;
    if (mT.mpExpanderDrawable)
        mT.mpExpanderDrawable->GetDimensions(mExpanderSize, 0, 0);
    SetFlags(kWinUpdates, true);
    Refresh();
}

void WinTreeView::RecalcArea()
{
    Window::RecalcArea();
    // The bars come before the client rect, which subtracts their sizes.
    EnsureScrollbar(1);
    EnsureScrollbar(0);
    UpdateClientRect();
    SetFlags(kWinUpdates, true);
}

void WinTreeView::NodesChanged(bool rows)
{
    if (rows)
    {
        // The index holds plain node pointers and row offsets, so it has to be dropped before the
        // next search. A change that moves no row, such as a selection, keeps it and only redraws.
        mRowIndex.Clear();
        SetFlags(kWinUpdates, true);
    }
    Invalidate();
}

// ---- settings -------------------------------------------------------------------------------

void WinTreeView::SetPaletteColor(uint32_t index, uint32_t argb)
{
    if (index > 8 || mT.mColors[index] == argb)
        return;
    mT.mColors[index] = argb;
    Invalidate();
}

void WinTreeView::SetMargins(const Margins& margins)
{
    mT.mMargins = margins;
    EnsureScrollbar(1);
    EnsureScrollbar(0);
    UpdateClientRect();
    SetFlags(kWinUpdates, true);
    Invalidate();
}

void WinTreeView::SetRowHeight(uint32_t height)
{
    if (height == mT.mFixedRowHeight)
        return;
    mT.mFixedRowHeight = height;
    SetFlags(kWinUpdates, true);
    Invalidate();
}

void WinTreeView::SetMetric(uint32_t kind, uint32_t value)
{
    if (kind < 4)
        mT.mMetrics[kind] = value;
    SetFlags(kWinUpdates, true);
    Invalidate();
}

void WinTreeView::SetNodeDrawable(IDrawable* drawable)
{
    zostl::IntrusivePtrAssign(mT.mpNodeDrawable, drawable);
    SetFlags(kWinUpdates, true);
    Invalidate();
}

void WinTreeView::SetExpanderDrawable(IDrawable* drawable)
{
    zostl::IntrusivePtrAssign(mT.mpExpanderDrawable, drawable);
    // Set before the drawable is asked, so that without one the size returns to 9 by 9 instead of
    // staying at that of the previous drawable.
    mExpanderSize[0] = mExpanderSize[1] = 9.0f;
    if (drawable)
        drawable->GetDimensions(mExpanderSize, 0, 0);
    SetFlags(kWinUpdates, true);
    Invalidate();
}

void WinTreeView::ClearSelection()
{
    // Starts below the root, whose own selected flag CollectSelected ignores too.
    for (TreeNode* n = mRoot.FirstChild(); n; n = n->NextSibling())
        n->SetNodeFlagsRecursive(kNodeSelected, false);
}

uint32_t WinTreeView::GetSelectedNodes(TreeNode** out, uint32_t capacity)
{
    return mRoot.CollectSelected(out, out ? capacity : 0);
}

void WinTreeView::GetContentSize(float& width, float& height) const
{
    width = mContent[0];
    height = mContent[1];
}

void WinTreeView::SetScrollbarDrawable(uint32_t index, IDrawable* drawable)
{
    if (index > 1)
        return;
    zostl::IntrusivePtrAssign(mT.mpBarDrawables[index], drawable);
    EnsureScrollbar(1);
    EnsureScrollbar(0);
}

void WinTreeView::SetScrollbarPolicy(uint32_t index, uint32_t policy)
{
    if (index > 1)
        return;
    mT.mPolicies[index] = policy;
    EnsureScrollbar(1);
    EnsureScrollbar(0);
}

bool WinTreeView::IsScrollbarVisible(uint32_t index) const
{
    return index < 2 && mpBars[index] && (mpBars[index]->GetFlags() & kWinVisible);
}

// ---- scroll bars and sizes ------------------------------------------------------------------

void WinTreeView::EnsureScrollbar(uint32_t index)
{
    // Brings one bar in line with its policy: 0 removes it, any other value makes sure it exists,
    // has a drawable and has a known size. Whether it shows is decided later, in OnUpdate. A
    // repeated call keeps the existing bar and measures it again.
    WinScrollbar*& bar = mpBars[index];
    if (mT.mPolicies[index] == 0)
    {
        if (bar)
        {
            WinScrollbar* old = bar;
            // The slot is emptied before the bar is destroyed, so code that runs meanwhile finds
            // no bar; the slot's reference is given up last.
            bar = nullptr;
            DestroyChild(old);
            old->Release();
        }
        return;
    }
    if (!bar)
    {
        WinScrollbar* made = NewAllocated<WinScrollbar>("AxlWin/WinTextEdit/Scrollbar", GetAllocator());
        if (!made)
            return;
        // This reference belongs to the mpBars slot; if the window refuses the child it is given
        // back and the slot stays empty.
        made->AddRef();
        made->SetFlags(kWinKeptOnLoad, true);
        made->SetOrientation(index == 1 ? kScrollVertical : kScrollHorizontal);
        if (!AddChild(made))
        {
            made->Release();
            return;
        }
        bar = made;
    }
    if (IDrawable* stored = mT.mpBarDrawables[index])
        bar->SetScrollbarDrawable(stored);
    else if (!bar->GetDrawable())
        if (auto* look = NewAllocated<ScrollbarDrawable>("AxlWin/WinTextEdit/ScrollbarDrawable", GetAllocator()))
        {
            look->AddRef();
            bar->SetScrollbarDrawable(look);
            look->Release();
        }
    // 20 by 20 stands unless the bar answers the message; the answer arrives in the local array
    // through the pointer argument.
    mBarSize[index][0] = mBarSize[index][1] = 20.0f;
    float preferred[2] = {20.0f, 20.0f};
    WinMessage request = MakeMessage(kMsgPreferredSize, bar);
    request.SetUInt(0, 0).SetPointer(3, preferred);
    if (bar->RunMessage(request))
    {
        mBarSize[index][0] = preferred[0];
        mBarSize[index][1] = preferred[1];
    }
}

void WinTreeView::UpdateClientRect()
{
    const float W = GetRealArea().Width(), H = GetRealArea().Height();
    // Example: a window 200 wide with margins of 4 and a visible vertical bar of 20 gets a client
    // rect from 4 to 176.
    mClient = {mT.mMargins.mLeft, mT.mMargins.mTop, W - mT.mMargins.mRight, H - mT.mMargins.mBottom};
    if (IsScrollbarVisible(1))
        mClient.mRight -= mBarSize[1][0];
    if (IsScrollbarVisible(0))
        mClient.mBottom -= mBarSize[0][1];
    // A window too small for its margins and bars gets an empty rect at its top left margin, in
    // both directions even when just one is short, so later widths and heights are not negative.
    if (mClient.mRight < mClient.mLeft || mClient.mBottom < mClient.mTop)
    {
        mClient.mRight = mClient.mLeft;
        mClient.mBottom = mClient.mTop;
    }
}

ZoText::Typesetter& WinTreeView::Layout()
{
    return ManagerOrOwnTextLayout(mpOwnLayout);
}

bool WinTreeView::GetTextStyle(ZoText::TextStyle& out) const
{
    ZoText::StyleManager* styles = ZoText::GetStyleManager(false);
    return styles && styles->GetStyle(GetTextStyleID(), &out);
}

float WinTreeView::ComputeRowHeight()
{
    if (mT.mFixedRowHeight != 0)
        return mRowHeight = float(mT.mFixedRowHeight);
    ZoText::TextStyle style;
    if (!GetTextStyle(style))
        return mRowHeight = 0.0f;
    // One space in a very large box gives the height of a line. Rounding up, say from 17.2 to 18,
    // keeps rows on whole pixels, which the integer path of NodeAtOffset and JumpPast both
    // require. The zero returned above, when no style is found, makes Paint draw no rows and hit
    // testing find none.
    ZoText::LineLayout line;
    Layout().LayoutInRect(u" ", 1, 0.0f, 0.0f, kFarAway, kFarAway, &style, &line, ZoText::LineLayout::kAppendAll);
    return mRowHeight = std::ceil(line.LineHeight());
}

bool WinTreeView::OnUpdate()
{
    if (GetFlags() & kWinUpdates)
    {
        SetFlags(kWinUpdates, false);
        const float rh = ComputeRowHeight();
        mContent[0] = 0.0f;
        // The root has a row in the count but none on screen, hence the minus one: three closed
        // children make a count of 4 and, at 20 pixels a row, 60 of content. The root's count is
        // at least 1 from construction on, so the subtraction cannot wrap.
        mContent[1] = float(mRoot.GetRowCount() - 1) * rh;
    }
    const float W = GetArea().Width(), H = GetArea().Height();
    bool vertical = false, horizontal = false;
    if (mpBars[1])
    {
        // Policy 2 shows the bar regardless, 1 only when the content is taller than the client
        // rect. The vertical bar is settled first and the rect updated, so the horizontal test
        // sees the width that is left.
        vertical = mT.mPolicies[1] == 2 || (mT.mPolicies[1] == 1 && mClient.Height() < mContent[1]);
        mpBars[1]->SetFlags(kWinVisible, vertical);
        UpdateClientRect();
    }
    if (mpBars[0])
    {
        horizontal = mT.mPolicies[0] == 2 || (mT.mPolicies[0] == 1 && mClient.Width() < mContent[0]);
        mpBars[0]->SetFlags(kWinVisible, horizontal);
        UpdateClientRect();
    }
    // 2147483520 is the largest float below 2 to the 31. A limit of 2147483647 would round up to
    // 2147483648, which an int32_t cannot hold.
    auto clampInt = [](float v) { return int32_t(std::clamp(v, -2147483648.0f, 2147483520.0f)); };
    if (WinScrollbar* bar = mpBars[1])
    {
        // Each bar stops short of the other when both show, which leaves the corner where they
        // would meet free.
        bar->SetArea({W - mBarSize[1][0], 0.0f, W, H - (horizontal ? mBarSize[0][1] : 0.0f)});
        bar->SetMaximum(clampInt(mContent[1]), true);
        bar->SetPageSize(clampInt(mClient.Height()), true);
        bar->SetLineStep(clampInt(mRowHeight));
        // While the bar has the capture its own value stands; writing mScroll back then would
        // override what the user is setting.
        if (!bar->HasCapture(1))
            bar->SetValue(clampInt(mScroll[1]), false);
    }
    if (WinScrollbar* bar = mpBars[0])
    {
        bar->SetArea({0.0f, H - mBarSize[0][1], W - (vertical ? mBarSize[1][0] : 0.0f), H});
        bar->SetMaximum(clampInt(mContent[0]), true);
        bar->SetPageSize(clampInt(mClient.Width()), true);
        bar->SetLineStep(16);
        if (!bar->HasCapture(1))
            bar->SetValue(clampInt(mScroll[0]), false);
    }
    return true;
}

bool WinTreeView::HandleMessage(WinMessage& message)
{
    if (message.mType != kMsgScrollbarValue)
        return WinHandlerBase::HandleMessage(message);
    // Both bars are read, whichever sent the message. A bar that does not exist counts as 0, so
    // that direction returns to its start.
    const float x = mpBars[0] ? float(mpBars[0]->GetValue()) : 0.0f;
    const float y = mpBars[1] ? float(mpBars[1]->GetValue()) : 0.0f;
    if (x != mScroll[0] || y != mScroll[1])
    {
        mScroll[0] = x;
        mScroll[1] = y;
        Invalidate();
    }
    return true;
}

// ---- finding and input ----------------------------------------------------------------------

TreeNode* WinTreeView::NodeAtOffset(float& y) const
{
    // On success y is left as the offset inside the found node's own row, which OnMouseMove needs
    // to test the expander's height.
    const float rh = mRowHeight;
    if (rh == 0.0f)
        return nullptr;
    const TreeNode* parent = &mRoot;
    // With a whole row height and the offset and every row's top below kExactIntegers, each
    // subtraction of the walk below would be exact: the rows are counted in integers instead
    // (one division in all), the offset inside the row is taken once at the end, and a level
    // needs neither the offset nor, but for a node of one row, the node.
    if (y >= 0.0f && y < kExactIntegers && rh > 0.0f && rh < kExactIntegers && rh == float(uint32_t(rh)) &&
        float(mRoot.GetRowCount()) * rh < kExactIntegers)
    {
        // Trace with 20-pixel rows, y 50 and an open first node A holding leaves A1 and A2: row 2
        // falls in A, which has rows 0 to 2; less A's own row that leaves 1, which is A2, and y
        // becomes 50 - 2 * 20 = 10.
        uint32_t row = uint32_t(y / rh);
        // The division may round across a row edge, so the row is checked against the products
        // that place the rows and moved by one if needed.
        if (row > 0 && float(row) * rh > y)
            --row;
        else if (float(row + 1) * rh <= y)
            ++row;
        const uint32_t absolute = row;
        uint32_t rows = 0;
        while (TreeNode* node = mRowIndex.FindRow(parent, row, rows))
        {
            // The row lies inside the node's rows (row < rows): past its own first row it lies
            // in its children's.
            if (row == 0)
            {
                y -= float(absolute - row) * rh;
                return node;
            }
            --row;
            parent = node;
        }
        return nullptr;
    }
    while (TreeNode* node = mRowIndex.Find(parent, y, rh))
    {
        if (y < rh || !node->HasChildren() || !node->IsExpanded())
            return node;
        y -= rh;
        parent = node;
    }
    return nullptr;
}

bool WinTreeView::OnMouseMove(float x, float y, uint32_t)
{
    float offset = y + mScroll[1] - mClient.mTop;
    TreeNode* node = offset >= 0.0f ? NodeAtOffset(offset) : nullptr;
    int32_t part = kTreeIndentPart;
    if (node)
    {
        // The root is an ancestor of every node, so starting at -1 puts its children at depth 0.
        // Root lines add a column, as in Paint, where x0 moves right by one indent.
        int32_t depth = -1;
        for (TreeNode* n = node->GetParent(); n; n = n->GetParent())
            ++depth;
        if (mT.mStyle & kTreeRootLines)
            ++depth;
        const float indent = float(mT.mMetrics[0]);
        const float xr = x - (indent * float(depth) + mClient.mLeft);
        bool box = false;
        if (mT.mpExpanderDrawable)
        {
            // xr counts from the label's left edge, so the expander lies at negative values. With
            // indent 16, line position 8 and a 9-pixel expander, left is 8 - 16 - 4.5 = -12.5, and
            // the extra pixel on each side makes the hit range -13.5 up to -2.5.
            const float left = (float(mT.mMetrics[2]) - indent) - mExpanderSize[0] / 2.0f;
            const float top = (mRowHeight - mExpanderSize[1]) / 2.0f;
            box = xr >= left - 1.0f && xr < left + mExpanderSize[0] + 1.0f && offset >= top - 1.0f &&
                  offset < top + mExpanderSize[1] + 1.0f;
        }
        part = box ? kTreeExpanderPart : xr > 0.0f ? kTreeLabelPart : kTreeIndentPart;
    }
    if (node != mpHover || part != mHoverPart)
    {
        mpHover = node;
        mHoverPart = part;
        Invalidate();
    }
    return false;
}

bool WinTreeView::OnMouseDown(float, float, uint32_t, uint32_t)
{
    // A press on no node clears the selection, one on the expander toggles the node and leaves the
    // selection alone, and one elsewhere on the row selects just that node. Pressing a node
    // already selected changes nothing, so other selected nodes stay selected too.
    TreeNode* node = mpHover;
    if (!node)
        ClearSelection();
    else if (mHoverPart == kTreeExpanderPart)
        node->SetNodeFlags(kNodeExpanded, !node->IsExpanded());
    else if (!node->IsSelected())
    {
        ClearSelection();
        node->SetNodeFlags(kNodeSelected, true);
    }
    return false;
}

bool WinTreeView::OnFocusChanged(uint32_t index, IWindow* owner)
{
    if (index == 1 && owner != static_cast<IWindow*>(this) && mpHover)
    {
        mpHover = nullptr;
        mHoverPart = kTreeIndentPart;
        Invalidate();
    }
    return false;
}

// ---- painting -------------------------------------------------------------------------------

void WinTreeView::DrawNode(DrawContext2D& dc, TreeNode* node, const WinRect& row, const ZoText::TextStyle* style)
{
    // Selected wins over hovered, and the disabled text colour wins over both; a disabled tree
    // draws no row highlight.
    const bool enabled = (GetFlags() & kWinEnabled) != 0;
    const bool hovered = node == mpHover && mHoverPart == kTreeLabelPart;
    if (enabled)
    {
        const uint32_t background = node->IsSelected() ? mT.mColors[kTreeSelectedBackground]
                                    : hovered          ? mT.mColors[kTreeHoverBackground]
                                                       : mT.mColors[kTreeBackground];
        // A zero top byte is full transparency. A row in the ordinary background colour is not
        // filled either, which leaves what Paint has put there showing.
        if ((background >> 24) != 0 && background != mT.mColors[kTreeBackground])
        {
            dc.SetColor(background);
            dc.FillRect(row.mLeft, row.mTop, row.mRight, row.mBottom);
        }
    }
    const uint32_t colour = !enabled           ? mT.mColors[kTreeDisabledText]
                            : node->IsSelected() ? mT.mColors[kTreeSelectedText]
                            : hovered            ? mT.mColors[kTreeHoverText]
                                                 : mT.mColors[kTreeText];
    const std::u16string_view text = node->GetText();
    if (!style || text.empty())
        return;
    ZoText::TextStyle coloured = *style;
    coloured.mColor = colour;
    dc.SetColor(colour);
    dc.DrawTextAt(row.mLeft, row.mTop, text.data(), int32_t(text.size()), &coloured);
}

TreeNode* WinTreeView::JumpPast(TreeNode* parent, float& offset, float rowHeight) const
{
    // Jumps only where the result equals that of adding rows one at a time: whole numbers below 2
    // to the 24. Null means the caller goes on walking; Find may have changed offset by then, so
    // callers pass a copy.
    if (!(offset > 0.0f) || offset != std::floor(offset) || offset >= kExactIntegers ||
        rowHeight != std::floor(rowHeight) || (float(parent->GetRowCount()) + 1.0f) * rowHeight >= kExactIntegers)
        return nullptr;
    return mRowIndex.Find(parent, offset, rowHeight);
}

void WinTreeView::DrawLines(PaintContext* context, DrawContext2D& dc, TreeNode* parent, const WinRect& row)
{
    // row is the parent's row, so its bottom is the top of the first child. For the root, which
    // has no row on screen, Paint passes one placed just above the first child.
    const float l = row.mLeft, b = row.mBottom;
    const float h = std::floor((row.mBottom - row.mTop) / 2.0f);
    const float m1 = float(mT.mMetrics[1]), m2 = float(mT.mMetrics[2]), indent = float(mT.mMetrics[0]);
    const float half = std::floor(m1 / 2.0f);
    const float g = m2 - half;
    if (mT.mStyle & kTreeLines)
    {
        dc.SetColor(mT.mColors[kTreeLineColor]);
        // Example with b 20, 20-pixel rows and thickness 1: the first child's stub runs from y 30
        // to 31, and a second child after a one-row first has its stub from 50 to 51. last follows
        // the bottom of the latest stub, so the guide ends at 51.
        float y = b, last = b + h - half + m1;
        // The paint clips to the client rect: a stub wholly above it draws nothing and is not
        // sent. Once a stub starts below it, so do the rest, and the guide's end is past the
        // bottom whatever it is, so the walk stops there (a long open list has hundreds).
        TreeNode* c = parent->FirstChild();
        // The stubs above the client top are passed over to the child holding the last of
        // them; with the rows' top b a whole pixel, the walk's sums from it are exact too.
        const float above = mClient.mTop - b - h + half - m1;
        // Example with b -50, client top 0, 20-pixel rows and thickness 1: above is 39, which the
        // second one-row child holds at offset 19, so y becomes -50 + 20 = -30. Its stub ends at
        // -19, and the next one, from 0 to 1, is the first to be seen.
        float offset = above;
        if (c && b == std::floor(b) && std::fabs(b) + above < kExactIntegers)
        {
            if (TreeNode* found = JumpPast(parent, offset, mRowHeight))
            {
                c = found;
                y = b + (above - offset);
            }
        }
        for (; c; c = c->NextSibling())
        {
            const float top = y + h - half;
            last = top + m1;
            if (top >= mClient.mBottom && m1 >= 0.0f)
                break;
            if (top + m1 > mClient.mTop)
                dc.FillRect(l + g + m1, top, l + indent - 2.0f, top + m1);
            y += float(c->GetRowCount()) * mRowHeight;
        }
        dc.FillRect(l + g, b + 2.0f, l + g + m1, last);
    }
    if (IDrawable* expander = mT.mpExpanderDrawable)
    {
        const float ew = mExpanderSize[0], eh = mExpanderSize[1];
        float y = b;
        for (TreeNode* c = parent->FirstChild(); c && y < mClient.mBottom; c = c->NextSibling())
        {
            if (c->HasChildren() && y + mRowHeight > mClient.mTop)
            {
                // The states add up: 2 for a hovered expander and 8 for an expanded node, so an
                // open node under the pointer paints with 0xA.
                uint32_t state = c == mpHover && mHoverPart == kTreeExpanderPart ? 2u : 0u;
                if (c->IsExpanded())
                    state |= 0x8;
                // The child's label starts at l + indent; measured from there, this is the place
                // where OnMouseMove tests for the expander, apart from rounding. The two have to
                // move together.
                const float ex = l + m2 - std::floor(ew / 2.0f), ey = y + h - std::floor(eh / 2.0f);
                expander->Paint(context, {ex, ey, ex + ew, ey + eh},
                                DrawState{state, 0, GetFillColor(), GetShadeColor()});
            }
            y += float(c->GetRowCount()) * mRowHeight;
        }
    }
}

bool WinTreeView::Paint(PaintContext* context)
{
    IDrawContext2D* draw = context ? context->GetDrawContext(nullptr) : nullptr;
    DrawContext2D* dc = draw ? draw->AsDrawContext2D() : nullptr;
    if (!dc)
        return true;
    const float W = GetRealArea().Width(), H = GetRealArea().Height();
    if (IDrawable* drawable = GetDrawable())
    {
        const uint32_t state = !(GetFlags() & kWinEnabled) ? 1u : HasCapture(1) ? 3u : 0u;
        drawable->Paint(context, {0.0f, 0.0f, W, H}, DrawState{state, 0, GetFillColor(), GetShadeColor()});
    }
    else if (mT.mColors[kTreeBackground] != 0)
    {
        dc->SetColor(mT.mColors[kTreeBackground]);
        dc->FillRect(0.0f, 0.0f, W, H);
    }
    // This also stores mRowHeight, which DrawLines reads, so rows and lines agree even when the
    // height has changed since the last OnUpdate.
    const float rh = ComputeRowHeight();
    if (rh == 0.0f)
        return true;
    ZoText::TextStyle style;
    const bool haveStyle = GetTextStyle(style);
    WinRect oldClip;
    const bool clipped = dc->GetClipRect(oldClip);
    // The early returns all come before this, so a paint that narrows the clip also reaches the
    // restore at the end.
    dc->IntersectClipRect(mClient);
    float y = mClient.mTop - mScroll[1];
    float x0 = mClient.mLeft - mScroll[0];
    const float right = mClient.mRight - mScroll[0];
    const float indent = float(mT.mMetrics[0]);
    if (mT.mStyle & kTreeRootLines)
    {
        // The root's lines hang from an imaginary row that ends where the first child begins;
        // everything after them moves right by one indent to make room.
        if (mRoot.HasChildren())
            DrawLines(context, *dc, &mRoot, {x0, y - rh, right, y});
        x0 += indent;
    }
    // Skip whole subtrees above the window, then draw rows until the client rect is full.
    TreeNode* level = &mRoot;
    TreeNode* node = mRoot.FirstChild();
    int32_t depth = 0;
    // The lists' blocks above the window are jumped over where the sums below are exact
    // (they start from y, no further than -y from the window's top).
    const bool jump = -y < kExactIntegers;
    while (node)
    {
        // Trace with 20-pixel rows, scroll 50, client top 0 and an open first node A holding
        // leaves A1 and A2: y is -50 and the jump stays on A, whose lines are drawn before y moves
        // to -30. The next jump lands on A2 with offset 10, so y is -10 and row drawing starts
        // there.
        if (jump && y < 0.0f && node == level->FirstChild())
        {
            float offset = -y;
            if (TreeNode* found = JumpPast(level, offset, rh))
            {
                node = found;
                y = -offset;
            }
        }
        const float block = float(node->GetRowCount()) * rh;
        if (y + block <= 0.0f)
        {
            y += block;
            node = node->NextSibling();
            continue;
        }
        if (y + rh > 0.0f || !node->HasChildren() || !node->IsExpanded())
            break;
        // The node's own row is out of sight, but the lines and expanders of its children are
        // drawn along with it and may still be in view.
        const WinRect row{x0 + indent * float(depth), y, right, y + rh};
        if (!Empty(row))
            DrawLines(context, *dc, node, row);
        y += rh;
        level = node;
        node = node->FirstChild();
        ++depth;
    }
    while (y < mClient.mBottom)
    {
        if (!node)
        {
            // The children of level are done: go on with the sibling after level, one depth up.
            // Without such a sibling the climb repeats, and reaching the root ends the tree.
            if (level == &mRoot || !level)
                break;
            node = level->NextSibling();
            level = level->GetParent();
            --depth;
            continue;
        }
        const WinRect row{x0 + indent * float(depth), y, right, y + rh};
        const bool open = node->HasChildren() && node->IsExpanded();
        if (!Empty(row))
        {
            if (open)
                DrawLines(context, *dc, node, row);
            DrawNode(*dc, node, row, haveStyle ? &style : nullptr);
        }
        y += rh;
        if (open)
        {
            level = node;
            node = node->FirstChild();
            ++depth;
        }
        else
            node = node->NextSibling();
    }
    dc->SetClipRect(clipped, oldClip);
    return true;
}

} // namespace Zo::AxlWin
