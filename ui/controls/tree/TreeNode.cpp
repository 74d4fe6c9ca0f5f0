/*
 * Implements a tree item that holds its children by reference count and keeps a row count for its
 * subtree. Inserting, removing and changing the expanded flag lead to UpdateRowCounts, which
 * climbs to the root and then tells the owning tree view to drop what it derived from the old
 * counts. Loading comes in through the accessor functions, which reach the node from its field
 * block and replace or copy its children; a hook recounts the rows afterwards. The view's own
 * destruction uses DestroySubtree, which takes the tree apart without asking for a new layout.
 */
#include "ui/controls/tree/TreeNode.h"

#include <cstddef>
#include <iterator>
#include <vector>

#include "ui/controls/framework/Drawables.h"
#include "ui/controls/framework/WinClassFactory.h"
#include "ui/controls/tree/WinTreeView.h"

namespace Zo::AxlWin {

namespace {

TreeNode* OwnerOf(const ValueRef& object)
{
    // Property code receives only the address of the field block; the block points back to its
    // node, as set by the constructor.
    return object.mpAddress ? static_cast<TreeNodeFields*>(object.mpAddress)->mpOwner : nullptr;
}

bool GetChildren(ValueRef& out, const ValueRef& object, const PropertyDescriptor&, ICoreAllocator* allocator)
{
    TreeNode* node = OwnerOf(object);
    return node && node->CopyChildren(out, allocator);
}

bool SetChildren(const ValueRef& object, const ValueRef& value, const PropertyDescriptor&, LayoutDeserializer*)
{
    TreeNode* node = OwnerOf(object);
    if (!node)
        return false;
    node->ReplaceChildren(static_cast<IClassObject* const*>(value.mpAddress), value.mpAddress ? value.mCount : 0);
    return true;
}

// A load can put Flags into the field block by its offset, without SetNodeFlags, so the row counts
// are rebuilt once the fields are in.
void PostLoad(ISerializable* object)
{
    if (auto* node = static_cast<TreeNode*>(object->AsInterface(kIID_ITreeNode)))
        node->OnLoaded();
}

bool AnswerTrue(ISerializable*, void*)
{
    return true;
}

const PropertyAccessor kChildrenAccessor{&SetChildren, &GetChildren, nullptr};

const PropertyDescriptor kTreeNodeProperties[] = {
    {"Children", &kChildrenAccessor, 0xF0310001u, uint16_t(kTypeObject | kTypeVariableCount), 0, 1},
    {"Flags", nullptr, 0xF0310002u, kTypeUInt32, offsetof(TreeNodeFields, mFlags), 1},
    {"ValueA", nullptr, 0xF0310003u, kTypeUInt32, offsetof(TreeNodeFields, mValueA), 1},
    {"Drawable", &kDrawablePropertyAccessor, 0xF0310004u, kTypeObject, offsetof(TreeNodeFields, mpDrawable), 1},
    {"Text", nullptr, 0xF0310005u, kTypeString, offsetof(TreeNodeFields, mText), 1},
    {"UserValue", nullptr, 0xF0310006u, kTypeUInt32, offsetof(TreeNodeFields, mUserValue), 1},
};

const TypeRecord kTreeNodeRecord{kRecordClass, kCID_TreeNode, sizeof(TreeNodeFields), kTreeNodeProperties,
                                 uint32_t(std::size(kTreeNodeProperties)), &AnswerTrue, &AnswerTrue, &PostLoad};

IClassObject* CreateTreeNodeObject(ICoreAllocator* allocator)
{
    TreeNode* node = NewAllocated<TreeNode>("AxlWin/Zo::AxlWinControls::TreeNode", allocator);
    return node ? static_cast<ISerializable*>(node) : nullptr;
}

cWinClassFactory gTreeNodeFactory(kCID_TreeNode, "TreeNode", &CreateTreeNodeObject);

} // namespace

bool RegisterTreeNode()
{
    return RegisterWinFactory(gTreeNodeFactory);
}

const TypeRecord& TreeNode::Record()
{
    return kTreeNodeRecord;
}

TreeNode::TreeNode()
{
    mN.mpOwner = this;
}

TreeNode::~TreeNode()
{
    // A node in a list is held by its parent's reference, so one being destroyed has no parent.
    // Its children are released, not necessarily destroyed: one held elsewhere lives on with its
    // own subtree intact.
    RemoveAllChildren();
    if (mN.mpDrawable)
        mN.mpDrawable->Release();
}

int32_t TreeNode::Release()
{
    return ReleaseReference(mCount, [this] { DestroyAllocated(this); });
}

void* TreeNode::AsInterface(uint32_t id)
{
    if (id == kIID_ITreeNode || id == kIID_RefCounted || id == kIID_ISerializable)
        return static_cast<ISerializable*>(this);
    return nullptr;
}

void TreeNode::GetClassDescriptor(ClassValueRef& out)
{
    out.mpType = &Record();
    out.mpAddress = &mN;
    out.mCount = 1;
    out.mClassId = kCID_TreeNode;
}

bool TreeNode::IsVisible() const
{
    for (const TreeNode* n = mpParent; n; n = n->mpParent)
        if (!n->IsExpanded())
            return false;
    return true;
}

uint32_t TreeNode::CountChildren() const
{
    uint32_t n = 0;
    for (const TreeNode* c = mpFirst; c; c = c->mpNext)
        ++n;
    return n;
}

// Climbs from node towards the root, so the cost is node's depth and not the size of this subtree;
// null gives false.
bool TreeNode::Contains(const TreeNode* node) const
{
    for (; node; node = node->mpParent)
        if (node == this)
            return true;
    return false;
}

void TreeNode::SetNodeFlags(uint32_t mask, bool on)
{
    const uint32_t old = mN.mFlags;
    const uint32_t now = on ? old | mask : old & ~mask;
    if (now == old)
        return;
    mN.mFlags = now;
    OnFlagsChanged(old, now);
    // Example: flags 0x2 with mask 0x1 set become 0x3; the difference is 0x1, so only a redraw is
    // asked for. Clearing 0x2 changes the height and needs a recount.
    if (((old ^ now) & kNodeExpanded) != 0)
        UpdateRowCounts();
    else if (mpOwnerView)
        mpOwnerView->NodesChanged(false);
}

void TreeNode::SetNodeFlagsRecursive(uint32_t mask, bool on)
{
    SetNodeFlags(mask, on);
    for (TreeNode* c = mpFirst; c; c = c->mpNext)
        c->SetNodeFlagsRecursive(mask, on);
}

bool TreeNode::InsertChild(TreeNode* before, TreeNode* child)
{
    // child->Contains(this) covers child being this node and child being an ancestor; either would
    // close a loop that the climbing walks could not leave.
    if (!child || child->mpParent || child->Contains(this) || (before && before->mpParent != this))
        return false;
    child->mpParent = this;
    child->AddRef();
    child->mpNext = before;
    child->mpPrevious = before ? before->mpPrevious : mpLast;
    (child->mpPrevious ? child->mpPrevious->mpNext : mpFirst) = child;
    (before ? before->mpPrevious : mpLast) = child;
    // The owner has to be set first: UpdateRowCounts starts at child and notifies through child's
    // own owner pointer. Starting there also gives a fresh leaf, whose count is still 0, its count
    // of 1.
    child->SetOwnerRecursive(mpOwnerView);
    child->UpdateRowCounts();
    return true;
}

void TreeNode::Unlink(TreeNode* child)
{
    (child->mpPrevious ? child->mpPrevious->mpNext : mpFirst) = child->mpNext;
    (child->mpNext ? child->mpNext->mpPrevious : mpLast) = child->mpPrevious;
    child->mpNext = child->mpPrevious = nullptr;
}

// A hover node of the owner inside the child's subtree would point at a released node.
void TreeNode::Detach(TreeNode* child)
{
    if (mpOwnerView && child->Contains(mpOwnerView->GetHoverNode()))
        mpOwnerView->ClearHoverNode();
}

void TreeNode::RemoveAllChildren()
{
    const bool had = mpFirst != nullptr;
    while (TreeNode* child = mpFirst)
    {
        Unlink(child);
        Detach(child);
        child->mpParent = nullptr;
        child->SetOwnerRecursive(nullptr);
        child->Release();
    }
    // The view's sizes and row offsets must not keep the rows (or nodes) just removed.
    if (had)
        UpdateRowCounts();
}

// Takes every level apart, even below nodes that are held elsewhere, and sets the count by hand
// because UpdateRowCounts would call the view while it is being destroyed.
void TreeNode::DestroySubtree()
{
    while (TreeNode* child = mpFirst)
    {
        Unlink(child);
        Detach(child);
        // child keeps its owner during the recursion, because the Detach calls inside read it to
        // clear the hover node.
        child->DestroySubtree();
        child->mpParent = nullptr;
        child->mpOwnerView = nullptr;
        child->Release();
    }
    mRowCount = 1;
}

uint32_t TreeNode::CollectSelected(TreeNode** out, uint32_t capacity)
{
    uint32_t total = 0;
    if (mpParent && IsSelected())
    {
        ++total;
        if (capacity > 0 && out)
        {
            *out++ = this;
            --capacity;
        }
    }
    for (TreeNode* c = mpFirst; c; c = c->mpNext)
    {
        const uint32_t n = c->CollectSelected(out, capacity);
        // n counts all matches below c and may exceed the space left. With capacity 2 and n 3, two
        // were written, capacity falls to 0 and later siblings are only counted.
        const uint32_t written = n < capacity ? n : capacity;
        if (out)
            out += written;
        capacity -= written;
        total += n;
    }
    return total;
}

void TreeNode::UpdateRowCounts()
{
    // Each count is built from the children's stored counts, so those must already be right. An
    // expanded node over children of 3 and 1 rows gets 5; collapsed it gets 1.
    for (TreeNode* n = this; n; n = n->mpParent)
    {
        uint32_t rows = 1;
        if (n->IsExpanded())
            for (TreeNode* c = n->mpFirst; c; c = c->mpNext)
                rows += c->mRowCount;
        n->mRowCount = rows;
    }
    // The owner's row index and sizes are built from these counts; every node of a tree
    // shares the owner.
    if (mpOwnerView)
        mpOwnerView->NodesChanged(true);
}

void TreeNode::SetOwnerRecursive(WinTreeView* owner)
{
    mpOwnerView = owner;
    for (TreeNode* c = mpFirst; c; c = c->mpNext)
        c->SetOwnerRecursive(owner);
}

void TreeNode::ReplaceChildren(IClassObject* const* objects, uint32_t count)
{
    std::vector<TreeNode*> given;
    for (uint32_t i = 0; objects && i < count; ++i)
        if (objects[i])
            if (auto* child = static_cast<TreeNode*>(objects[i]->AsInterface(kIID_ITreeNode)))
            {
                // Held across the removal, so current children given again survive it.
                child->AddRef();
                given.push_back(child);
            }
    RemoveAllChildren();
    // An object given twice is appended once: the second time it already has a parent and
    // InsertChild refuses it.
    for (TreeNode* child : given)
    {
        AppendChild(child);
        // The list holds its own reference now; a node the list refused goes with this one.
        child->Release();
    }
}

bool TreeNode::CopyChildren(ValueRef& out, ICoreAllocator* allocator) const
{
    const uint32_t count = CountChildren();
    out = {BuiltInTypeRecord(kTypeObject), nullptr, count};
    if (count == 0)
        return true;
    void* memory = Allocate(sizeof(IClassObject*) * count, alignof(IClassObject*), "AxlWin/TreeNode/Children",
                            allocator ? allocator : GetAllocator());
    if (!memory)
        return false;
    auto* array = static_cast<IClassObject**>(memory);
    uint32_t i = 0;
    for (TreeNode* child = mpFirst; child; child = child->mpNext)
    {
        array[i] = static_cast<ISerializable*>(child);
        array[i++]->AddRef();
    }
    out.mpAddress = array;
    return true;
}

void TreeNode::OnLoaded()
{
    UpdateRowCounts();
}

} // namespace Zo::AxlWin
