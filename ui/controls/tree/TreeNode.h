#pragma once
// TreeNode: the item of the tree view. A counted, serializable object with a text, flags
// (0x1 selected, 0x2 expanded; other bits kept), two stored values, a stored drawable and an
// ordered list of child nodes, each child holding one reference. Every node keeps the number
// of rows its subtree takes when drawn (1, plus its children's when expanded), maintained
// along the chain from a changed node up to the root, so the tree view skips and finds rows
// one subtree at a time. Parent and owner (the tree view showing the node) are not counted;
// a node taken out of a tree has both cleared through its whole subtree.
//
// A node joins at most one list: inserting a node that already has a parent, the node itself
// or one of its ancestors is refused, so no document can make a node appear twice or loop.

#include <cstdint>

#include "ui/controls/framework/IDrawable.h"
#include "ui/controls/framework/SerializationTypes.h"
#include "ui/controls/framework/WinObjects.h"

namespace Zo::AxlWin {

class WinTreeView;

inline constexpr uint32_t kCID_TreeNode = 0x702C5143u;
inline constexpr uint32_t kIID_ITreeNode = 0xD02AFC2Bu;

enum : uint32_t
{
    kNodeSelected = 0x1,
    kNodeExpanded = 0x2,
};

struct TreeNodeFields
{
    uint32_t mFlags = kNodeExpanded;
    uint32_t mValueA = 0;
    WinString mText;
    uint32_t mUserValue = 0;
    IDrawable* mpDrawable = nullptr;
    class TreeNode* mpOwner = nullptr;
};

class TreeNode : public ISerializable
{
public:
    static const TypeRecord& Record();

    TreeNode();
    virtual ~TreeNode();
    TreeNode(const TreeNode&) = delete;
    TreeNode& operator=(const TreeNode&) = delete;

    // ITreeNode
    int32_t AddRef() override { return mCount.Increment(); }
    int32_t Release() override;
    void* AsInterface(uint32_t id) override;
    void GetClassDescriptor(ClassValueRef& out) override;
    uint32_t GetClassID() override { return kCID_TreeNode; }
    // Called after every change of the flags.
    virtual void OnFlagsChanged(uint32_t, uint32_t) {}
    void Expand() { SetNodeFlags(kNodeExpanded, true); }
    void Collapse() { SetNodeFlags(kNodeExpanded, false); }
    bool IsExpanded() const { return (mN.mFlags & kNodeExpanded) != 0; }
    // Every ancestor up to the root is expanded (the node's own flag does not count).
    bool IsVisible() const;

    // The node model.
    uint32_t GetFlags() const { return mN.mFlags; }
    bool IsSelected() const { return (mN.mFlags & kNodeSelected) != 0; }
    void SetNodeFlags(uint32_t mask, bool on);
    void SetNodeFlagsRecursive(uint32_t mask, bool on);
    // Inserts child before the child before (null: at the end), referenced; false (nothing
    // changed) when child already has a parent or is this node or one of its ancestors.
    bool InsertChild(TreeNode* before, TreeNode* child);
    bool AppendChild(TreeNode* child) { return InsertChild(nullptr, child); }
    void RemoveAllChildren();
    // The selected nodes of the subtree in pre-order (the root never counts): the first
    // capacity of them into out; returns how many there are.
    uint32_t CollectSelected(TreeNode** out, uint32_t capacity);
    // Recomputes the row counts from this node up to the root from the children's counts,
    // and tells the owning view its rows changed.
    void UpdateRowCounts();
    void SetOwnerRecursive(WinTreeView* owner);
    // The tree view's destruction of the subtree: children first, then the node's links.
    void DestroySubtree();
    void OnLoaded();
    // The children property: every given object's node view, inserted at the end in order
    // after all current children are removed (given nodes that are current children survive).
    void ReplaceChildren(IClassObject* const* objects, uint32_t count);
    // The children's serializable views, each referenced, in memory from the allocator.
    bool CopyChildren(ValueRef& out, ICoreAllocator* allocator) const;

    std::u16string_view GetText() const { return mN.mText.View(); }
    void SetText(std::u16string_view text) { mN.mText.Assign(text); }
    uint32_t GetRowCount() const { return mRowCount; }
    TreeNode* GetParent() const { return mpParent; }
    WinTreeView* GetOwner() const { return mpOwnerView; }
    TreeNode* FirstChild() const { return mpFirst; }
    TreeNode* NextSibling() const { return mpNext; }
    bool HasChildren() const { return mpFirst != nullptr; }
    uint32_t CountChildren() const;
    // Whether node is this node or lies below it.
    bool Contains(const TreeNode* node) const;

private:
    void Unlink(TreeNode* child);
    void Detach(TreeNode* child);

    tRefCount<false> mCount;
    TreeNode* mpNext = nullptr;
    TreeNode* mpPrevious = nullptr;
    WinTreeView* mpOwnerView = nullptr;
    TreeNode* mpParent = nullptr;
    TreeNode* mpFirst = nullptr;
    TreeNode* mpLast = nullptr;
    uint32_t mRowCount = 0;
    TreeNodeFields mN;
};

bool RegisterTreeNode();

} // namespace Zo::AxlWin
