// Read-only questions over the part tree: flag chains, chain tops, sides and model keys.

#include "editor/parts/EditorRigblock.h"

#include "editor/model/EditorModel.h"

#include "app/kernel/PropertyList.h"

#include <cmath>

namespace {

// Read by ReadSideModelKey for sides -1, 1 and 0, in that order.
constexpr uint32_t kPropertyModelKeyLeft = 0x18C1DBE0u;
constexpr uint32_t kPropertyModelKeyRight = 0x0F48EB09u;
constexpr uint32_t kPropertyModelKeyCentre = 0x3A3B9D21u;

bool HasFlag8Or11(const cEditorRigblock* part)
{
    return part->HasFlag(8) || part->HasFlag(cEditorRigblock::kFlagSegment);
}

// Depth-first search that tests a part before its children and the children in list order, so a
// match near the top wins over one below it. Null parts end their branch, and the first match
// stops the whole search.
template <class Test>
cEditorRigblock* FindInSubtree(cEditorRigblock* part, const Test& test)
{
    if (!part)
        return nullptr;
    if (test(part))
        return part;
    for (cEditorRigblock* child : part->GetChildren())
        if (cEditorRigblock* found = FindInSubtree(child, test))
            return found;
    return nullptr;
}

} // namespace

// Looks at direct children only and returns the first match in list order, or null.
cEditorRigblock* cEditorRigblock::FindFlaggedChild(const cEditorRigblock* part)
{
    if (!part)
        return nullptr;
    for (cEditorRigblock* child : part->mChildren)
        if (child && child->HasFlag(kFlagBody))
            return child;
    return nullptr;
}

cEditorRigblock* cEditorRigblock::GetTopAncestor(cEditorRigblock* part)
{
    // A part that is its own parent counts as a root. The upward walks in this code test for that,
    // since they would otherwise never end.
    while (part && part->mpParent && part->mpParent != part)
        part = part->mpParent;
    return part;
}

// Climbs while the parent has flag 8 or the segment flag. The part's own flags are not looked at,
// so a part under an unflagged parent, or with no parent, is returned itself even when it belongs
// to no chain.
cEditorRigblock* cEditorRigblock::GetFlag8Or11ChainTop(cEditorRigblock* part)
{
    if (!part)
        return nullptr;
    if (!part->mpParent || !HasFlag8Or11(part->mpParent))
        return part;
    cEditorRigblock* top = part->mpParent;
    while (top->mpParent && top->mpParent != top && HasFlag8Or11(top->mpParent))
        top = top->mpParent;
    return top;
}

bool AnyChildHasFlag11(const cEditorRigblock* part)
{
    if (!part)
        return false;
    for (const cEditorRigblock* child : part->GetChildren())
        if (child->HasFlag(cEditorRigblock::kFlagSegment))
            return true;
    return false;
}

// Walks up until flag 8 or the segment flag decides for the chain. Each part passed on the way
// must be a chain member, so an unflagged part in between cuts the link to a flagged ancestor.
bool cEditorRigblock::InFlag8Or11Chain(const cEditorRigblock* part)
{
    for (const cEditorRigblock* walk = part; walk; walk = walk->mpParent)
    {
        if (walk->HasFlag(8))
            return true;
        // This comes before the segment test, so a segment without the chain member flag gives
        // false, while flag 8 is accepted without it.
        if (!walk->HasFlag(kFlagChainMember))
            return false;
        if (walk->HasFlag(kFlagSegment))
            return true;
        if (walk->mpParent == walk)
            return false;
    }
    return false;
}

bool cEditorRigblock::SelfOrAncestorHasFlag11(const cEditorRigblock* part)
{
    for (const cEditorRigblock* walk = part; walk; walk = walk->mpParent)
    {
        if (walk->HasFlag(kFlagSegment))
            return true;
        if (walk->mpParent == walk)
            return false;
    }
    return false;
}

bool cEditorRigblock::SelfOrAncestorHasFlag8(const cEditorRigblock* part)
{
    for (const cEditorRigblock* walk = part; walk; walk = walk->mpParent)
    {
        if (walk->HasFlag(8))
            return true;
        if (walk->mpParent == walk)
            return false;
    }
    return false;
}

// Climbs only while the part and its parent both have no twin and a nonzero side. The result is
// the last part reached, which is the given one when the first step already fails.
cEditorRigblock* cEditorRigblock::GetOneSidedChainTop(cEditorRigblock* part)
{
    if (!part)
        return nullptr;
    while (part->mpParent && part->mpParent != part && !part->mpTwin && !part->mpParent->mpTwin &&
           part->mSide != 0 && part->mpParent->mSide != 0)
        part = part->mpParent;
    return part;
}

bool cEditorRigblock::HasMirroredFlag15Root(const cEditorRigblock* part)
{
    for (const cEditorRigblock* walk = part; walk; walk = walk->mpParent)
    {
        // Checked at each level, so one ancestor without a model, or whose model has mirror edits
        // off, makes the answer false.
        if (!walk->mpModel || !walk->mpModel->GetMirrorEdits())
            return false;
        // Only a part with a null parent can give true: it needs the on-plane flag and neither
        // flag 0 nor the chain member flag.
        if (walk->HasFlag(kFlagOnPlane) && !walk->mpParent)
            return !walk->HasFlag(0) && !walk->HasFlag(kFlagChainMember);
        if (walk->mpParent == walk)
            return false;
    }
    return false;
}

bool cEditorRigblock::IsInBody(const cEditorRigblock* part)
{
    return part && (part->SelfOrAncestorHasFlags() || HasMirroredFlag15Root(part));
}

bool cEditorRigblock::HasFlag7Or8Or35(const cEditorRigblock* part)
{
    return part && (part->HasFlag(kFlagBody) || part->HasFlag(8) || part->HasFlag(kFlagRoot));
}

// Null gives false here as well, so a false result does not prove that one of the flags is set.
bool cEditorRigblock::LacksFlags1And7And20(const cEditorRigblock* part)
{
    return part && !part->HasFlag(kFlagHidden) && !part->HasFlag(kFlagBody) && !part->HasFlag(20);
}

// A segment ends its chain when no direct child is a segment or snapped; other children don't
// matter.
bool cEditorRigblock::IsFlag11ChainEnd(const cEditorRigblock* part)
{
    if (!part || !part->HasFlag(kFlagSegment))
        return false;
    for (const cEditorRigblock* child : part->mChildren)
        if (child->HasFlag(kFlagSegment) || child->HasFlag(kFlagSnapped))
            return false;
    return true;
}

cEditorRigblock* cEditorRigblock::FindFlag45InSubtree(cEditorRigblock* part)
{
    return FindInSubtree(part, [](const cEditorRigblock* p) { return p->HasFlag(45); });
}

cEditorRigblock* cEditorRigblock::FindFlag44InSubtree(cEditorRigblock* part)
{
    return FindInSubtree(part, [](const cEditorRigblock* p) { return p->HasFlag(44); });
}

cEditorRigblock* cEditorRigblock::FindFlag11ChainEndInSubtree(cEditorRigblock* part)
{
    return FindInSubtree(part, [](const cEditorRigblock* p) { return IsFlag11ChainEnd(p); });
}

bool SameFlag8Or11Chain(cEditorRigblock* a, cEditorRigblock* b)
{
    // Membership is tested first because GetFlag8Or11ChainTop also returns a part for those
    // outside a chain. Without it, an unflagged part compared with itself would count as sharing
    // one.
    return a && b && cEditorRigblock::InFlag8Or11Chain(a) && cEditorRigblock::InFlag8Or11Chain(b) &&
           cEditorRigblock::GetFlag8Or11ChainTop(a) == cEditorRigblock::GetFlag8Or11ChainTop(b);
}

bool cEditorRigblock::IsRelationTarget(const cEditorRigblock* part, const cEditorRigblock* other, int32_t kind)
{
    if (!part || !other)
        return false;
    switch (kind)
    {
    case 26:
    case 27:
    case 53:
        // Siblings match, and so does the part itself; two parts with null parents also compare
        // equal.
        return other->mpParent == part->mpParent;
    case 28:
    case 29:
        return other == part->mpParent;
    default:
        return false;
    }
}

bool cEditorRigblock::SitsOnParentTop(const cEditorRigblock* part)
{
    if (!part || !part->mpParent)
        return false;
    const PartBox box = part->mpParent->GetBoundingBox(0, false, false);
    // The comparison is strict and works in both directions: with the parent's top at 3, a part at
    // 3.25 or 2.75 passes and one at 3.5 does not.
    return std::fabs(part->mPosition[2] - box.mMax[2]) < 0.5f;
}

bool IsSideTransition(int32_t a, int32_t b, bool strict)
{
    if (strict)
        return a != b;
    // Sides 0 and -1 count as one here, so only moves into or out of side 1 are transitions: -1 to
    // 0 is false, though strict reports it as a change.
    return (a == -1 && b == 1) || (a == 0 && b == 1) || (a == 1 && b == 0) || (a == 1 && b == -1);
}

bool MatchBlockId(const uint32_t blockId[3], const uint32_t pattern[3])
{
    // A zero in the first two pattern words matches anything, but the third must be equal even
    // when zero. Pattern 0, 5, 7 matches 9, 5, 7 but not 9, 5, 8.
    return blockId[2] == pattern[2] && (pattern[0] == 0 || pattern[0] == blockId[0]) &&
           (pattern[1] == 0 || pattern[1] == blockId[1]);
}

bool ReadSideModelKey(Zo::ResourceKey& out, const cPropertyList* properties, int32_t side, int32_t fallbackSide)
{
    if (!properties)
        return false;
    switch (side)
    {
    case 0:
        if (properties->HasProperty(kPropertyModelKeyCentre))
        {
            cPropertyList::GetKey(properties, kPropertyModelKeyCentre, out);
            return true;
        }
        if (fallbackSide != 0)
        {
            // The fallback side is nonzero, so the inner call can't enter case 0 again and the
            // recursion stops after one level.
            ReadSideModelKey(out, properties, fallbackSide, 0);
            return true;
        }
        // With no centre key and a fallback of 0, side 0 shares the left key.
        [[fallthrough]];
    case -1:
        if (properties->HasProperty(kPropertyModelKeyLeft))
        {
            cPropertyList::GetKey(properties, kPropertyModelKeyLeft, out);
            return true;
        }
        return false;
    case 1:
        if (properties->HasProperty(kPropertyModelKeyRight))
        {
            cPropertyList::GetKey(properties, kPropertyModelKeyRight, out);
            return true;
        }
        return false;
    default:
        return true;
    }
}

Zo::ResourceKey cEditorRigblock::GetSideModelKey(int32_t side, int32_t fallbackSide) const
{
    Zo::ResourceKey key;
    // When no side key is read, the block's own instance and group ids form the key, with type 0.
    if (!ReadSideModelKey(key, mpPropList, side, fallbackSide))
    {
        key.mInstance = mBlockInstanceId;
        key.mType = 0;
        key.mGroup = mBlockGroupId;
    }
    return key;
}

bool SameNegativeSideModelKey(const cEditorRigblock* a, const cEditorRigblock* b)
{
    if (!a || !b)
        return false;
    // Blocks without a left key are compared through the key built from their block ids.
    return a->GetSideModelKey(-1, 0) == b->GetSideModelKey(-1, 0);
}
