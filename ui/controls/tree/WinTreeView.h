#pragma once
// WinTreeView: shows a hierarchy of tree nodes as rows of text of one height, indented by
// depth, with expander boxes for nodes that have children, optional connector lines,
// selection and hover highlighting, and scroll bars made and removed by their policies
// (0 never, 1 when needed, 2 always). The embedded root's children are the top-level items;
// the root is never drawn. A click selects a node, toggles its expander or, on empty space,
// clears the selection. Size and scroll-bar work is requested with window flag 0x8 and done
// by the next Update.

#include <cstdint>
#include <memory>

#include "ui/controls/framework/ShadowParams.h"
#include "ui/controls/framework/WinHandlerBase.h"
#include "ui/controls/tree/TreeNode.h"
#include "ui/controls/tree/TreeRowIndex.h"

namespace ZoText {
class Typesetter;
struct TextStyle;
} // namespace ZoText

namespace Zo::AxlWin {

class DrawContext2D;
class WinScrollbar;

inline constexpr uint32_t kCID_WinTreeView = 0xF02AFF4Bu;
inline constexpr uint32_t kIID_ITreeView = 0xB02AECECu;

// Style flags.
enum : uint32_t
{
    kTreeLines = 0x1,
    kTreeRootLines = 0x2,
};

// Palette indexes.
enum : uint32_t
{
    kTreeText = 0,
    kTreeBackground = 1,
    kTreeDisabledText = 2,
    kTreeSelectedText = 4,
    kTreeSelectedBackground = 5,
    kTreeHoverText = 6,
    kTreeHoverBackground = 7,
    kTreeLineColor = 8,
};

// Hover parts.
enum : int32_t
{
    kTreeIndentPart = 0,
    kTreeExpanderPart = 1,
    kTreeLabelPart = 2,
};

struct WinTreeViewFields
{
    uint32_t mStyle = 0xB;
    Margins mMargins{4.0f, 4.0f, 4.0f, 4.0f};
    uint32_t mColors[9] = {0xFF000000u, 0xFFFFFFFFu, 0xFF808080u, 0xFFFFFFFFu, 0xFF000000u,
                           0xFFC0C0FFu, 0xFF0000FFu, 0xFFFFFFFFu, 0x30000000u};
    uint32_t mFixedRowHeight = 0;
    IDrawable* mpNodeDrawable = nullptr;
    IDrawable* mpExpanderDrawable = nullptr;
    uint32_t mMetrics[4] = {24, 2, 8, 4};
    uint32_t mPolicies[2] = {0, 0};
    IDrawable* mpBarDrawables[2] = {};
    class WinTreeView* mpOwner = nullptr;
};

class WinTreeView final : public WinHandlerBase
{
public:
    static const TypeRecord& Record();

    WinTreeView();
    ~WinTreeView() override;

    void* AsInterface(uint32_t id) override;
    void GetClassDescriptor(ClassValueRef& out) override;
    uint32_t GetClassID() override { return kCID_WinTreeView; }
    bool OnAttach() override;
    bool Dispose() override;
    bool HandleMessage(WinMessage& message) override;
    bool Paint(PaintContext* context) override;
    void RecalcArea() override;
    const char* GetDebugTypeName() const override { return "WinTreeView"; }

    bool OnMouseDown(float x, float y, uint32_t button, uint32_t held) override;
    bool OnMouseMove(float x, float y, uint32_t held) override;
    bool OnFocusChanged(uint32_t index, IWindow* owner) override;
    bool OnUpdate() override;

    // ITreeView
    IWindow* GetWindow() { return this; }
    uint32_t GetPaletteColor(uint32_t index) const { return index < 9 ? mT.mColors[index] : 0u; }
    void SetPaletteColor(uint32_t index, uint32_t argb);
    const Margins& GetMargins() const { return mT.mMargins; }
    void SetMargins(const Margins& margins);
    void SetStyleFlag(uint32_t mask, bool on) { mT.mStyle = on ? mT.mStyle | mask : mT.mStyle & ~mask; }
    bool GetStyleFlag(uint32_t mask) const { return (mT.mStyle & mask) != 0; }
    void SetRowHeight(uint32_t height);
    uint32_t GetRowHeight() const { return mT.mFixedRowHeight; }
    void SetMetric(uint32_t kind, uint32_t value);
    uint32_t GetMetric(uint32_t kind) const { return kind < 4 ? mT.mMetrics[kind] : 0u; }
    void SetNodeDrawable(IDrawable* drawable);
    IDrawable* GetNodeDrawable() const { return mT.mpNodeDrawable; }
    void SetExpanderDrawable(IDrawable* drawable);
    IDrawable* GetExpanderDrawable() const { return mT.mpExpanderDrawable; }
    TreeNode* GetRootNode() { return &mRoot; }
    void ClearSelection();
    uint32_t GetSelectedNodes(TreeNode** out, uint32_t capacity);
    const float* GetScrollPosition() const { return mScroll; }
    void GetContentSize(float& width, float& height) const;
    IDrawable* GetScrollbarDrawable(uint32_t index) const { return index < 2 ? mT.mpBarDrawables[index] : nullptr; }
    void SetScrollbarDrawable(uint32_t index, IDrawable* drawable);
    uint32_t GetScrollbarPolicy(uint32_t index) const { return index < 2 ? mT.mPolicies[index] : 0u; }
    void SetScrollbarPolicy(uint32_t index, uint32_t policy);
    bool IsScrollbarVisible(uint32_t index) const;

    // What nodes ask of their owner: a redraw, and with rows a size and scroll-bar pass.
    void NodesChanged(bool rows);
    TreeNode* GetHoverNode() const { return mpHover; }
    int32_t GetHoverPart() const { return mHoverPart; }
    void ClearHoverNode() { mpHover = nullptr; }

    // The class's own operations.
    void OnLoaded();
    // The node whose row holds the vertical offset from the top of the first row (null
    // when none); offset becomes the offset inside that row.
    TreeNode* NodeAtOffset(float& offset) const;
    // The row offsets NodeAtOffset searches (for tests: how many sibling lists are indexed).
    const cTreeRowIndex& GetRowIndex() const { return mRowIndex; }
    float ComputeRowHeight();
    const WinRect& GetClientRect() const { return mClient; }
    WinScrollbar* GetScrollbar(uint32_t index) const { return index < 2 ? mpBars[index] : nullptr; }

private:
    void EnsureScrollbar(uint32_t index);
    void UpdateClientRect();
    bool GetTextStyle(ZoText::TextStyle& out) const;
    ZoText::Typesetter& Layout();
    // The child of parent a walk down its children, summing their rows from the first child's
    // top, reaches once it has passed offset (the row index jumps there), with offset left as
    // the offset into that child's rows. Null, offset untouched, unless the walk's sums are
    // exact: whole-pixel rows and offset, offset above 0, and offset and the parent's rows
    // inside a float's exact integers; null also past the last child.
    TreeNode* JumpPast(TreeNode* parent, float& offset, float rowHeight) const;
    void DrawLines(PaintContext* context, DrawContext2D& dc, TreeNode* parent, const WinRect& row);
    void DrawNode(DrawContext2D& dc, TreeNode* node, const WinRect& row, const ZoText::TextStyle* style);

    WinTreeViewFields mT;
    bool mbAttached = false;
    TreeNode mRoot;
    WinRect mClient;
    float mExpanderSize[2] = {9.0f, 9.0f};
    float mRowHeight = 0.0f;
    TreeNode* mpHover = nullptr;
    int32_t mHoverPart = kTreeIndentPart;
    WinScrollbar* mpBars[2] = {};
    float mBarSize[2][2] = {{20.0f, 20.0f}, {20.0f, 20.0f}};
    float mScroll[2] = {0.0f, 0.0f};
    float mContent[2] = {0.0f, 0.0f};
    std::unique_ptr<ZoText::Typesetter> mpOwnLayout;
    // Made on lookups, cleared by every change of rows.
    mutable cTreeRowIndex mRowIndex;
};

bool RegisterWinTreeView();

} // namespace Zo::AxlWin
