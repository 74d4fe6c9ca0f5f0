// The part's flag set, its named predicates and the asymmetry operations.

#include "editor/parts/EditorRigblock.h"

#include "editor/model/EditorModel.h"

#include "app/kernel/PropertyList.h"

namespace {

// Keeps the part's flags as bits in two 32-bit words and builds predicates, mirrored writes and
// asymmetry operations on them. Flag writes go through SetFlag, which repeats them on the twin
// while MirrorsEdits holds, so the asymmetry methods set flags before they cut mpTwin. mpTwin is a
// counted link that can be dropped, while mpPaired is the partner from which
// UpdateInheritedAsymmetry restores it. The operations that pass asymmetry down settle a part
// before its children, because a child reads its parent's flags.
constexpr uint32_t kPropertyRootFlag = 0x8E31D974u;
constexpr uint32_t kPropertyAnySurfaceFlag = 0x0538A895u;
// Bounds the climb in SelfOrAncestorHasFlags, so that it ends even if the parent links form a
// loop.
constexpr int kAncestorWalkLimit = 100;

bool ReadBoolProperty(const cPropertyList* list, uint32_t id)
{
    bool value = false;
    return list && cPropertyList::GetBool(list, id, value) && value;
}

} // namespace

bool cEditorRigblock::HasFlag(int bit) const
{
    return bit >= 0 && TestFlag(uint32_t(bit));
}

// Flag 35, for example, is bit 3 of word 1. A number at or past kFlagCount reads as false instead
// of reaching past the array.
bool cEditorRigblock::TestFlag(uint32_t n) const
{
    if (n >= uint32_t(kFlagCount))
        return false;
    return (mFlags[n / 32] >> (n % 32)) & 1u;
}

bool cEditorRigblock::MirrorsEdits() const
{
    return mpModel && mpModel->GetMirrorEdits() && mpTwin;
}

// Only the low byte of value counts: 1 sets the bit, 0x100 clears it. An out-of-range number
// changes nothing, and the pointer passed in comes back either way.
uint32_t* SetFlagSetBit(uint32_t flags[2], uint32_t n, uint32_t value)
{
    if (n >= uint32_t(cEditorRigblock::kFlagCount))
        return flags;
    const uint32_t mask = 1u << (n % 32);
    if (value & 0xFFu)
        flags[n / 32] |= mask;
    else
        flags[n / 32] &= ~mask;
    return flags;
}

void cEditorRigblock::SetFlag(int bit, bool on)
{
    if (bit < 0)
        return;
    SetFlagSetBit(mFlags, uint32_t(bit), on);
    // The twin's words are written directly, because calling its SetFlag could bounce the write
    // back and forth between the two parts.
    if (MirrorsEdits())
        SetFlagSetBit(mpTwin->mFlags, uint32_t(bit), on);
}

bool cEditorRigblock::TestFlags57Or58() const
{
    return HasFlag(kFlagAsymmetric) || HasFlag(kFlagAsymmetricInherited);
}

bool cEditorRigblock::SelfOrAncestorHasFlags() const
{
    const cEditorRigblock* walk = this;
    for (int examined = 0; walk && examined < kAncestorWalkLimit; ++examined, walk = walk->mpParent)
        if (walk->HasFlag(kFlagBody) || walk->HasFlag(8) || walk->HasFlag(kFlagRoot))
            return true;
    return false;
}

// SetFloating(false) does not end this state while flag 8 is set.
bool cEditorRigblock::IsFloating() const
{
    return mbFloating != 0 || HasFlag(8);
}

void cEditorRigblock::SetFloating(bool value)
{
    mbFloating = value ? 1 : 0;
    // Unlike SetFlag, this reaches the twin whether or not the model mirrors edits.
    if (mpTwin)
        mpTwin->mbFloating = mbFloating;
}

bool cEditorRigblock::TestFlag60NotFlag7() const
{
    return HasFlag(60) && !HasFlag(kFlagBody);
}

bool cEditorRigblock::TestNotFlag7NorFlag20() const
{
    return !HasFlag(kFlagBody) && !HasFlag(20);
}

// A segment with children reports its own flag 0 only if at least one child is snapped. The
// children's flag 0 is not read.
bool cEditorRigblock::TestFlag0ForChildren() const
{
    if (!HasFlag(kFlagSegment) || mChildren.empty())
        return HasFlag(0);
    for (const cEditorRigblock* child : mChildren)
        if (child->HasFlag(kFlagSnapped))
            return HasFlag(0);
    return false;
}

bool cEditorRigblock::HasChildWithFlag12NotFlag20() const
{
    for (const cEditorRigblock* child : mChildren)
        if (child->HasFlag(kFlagSnapped) && !child->HasFlag(20))
            return true;
    return false;
}

// A part that already has the root flag returns early and so keeps its flag 51.
void cEditorRigblock::SetFlag35IfRoot()
{
    if (HasFlag(kFlagRoot) || mpParent)
        return;
    SetFlag(kFlagRoot, true);
    SetFlag(51, false);
}

void cEditorRigblock::ReadFlags35And51()
{
    SetFlag(kFlagRoot, ReadBoolProperty(mpPropList, kPropertyRootFlag));
    SetFlag(51, ReadBoolProperty(mpPropList, kPropertyAnySurfaceFlag));
}

void cEditorRigblock::MakeAsymmetricTree(cEditorRigblock* part)
{
    if (!part)
        return;
    part->SetFlag(kFlagAsymmetric, true);
    if (cEditorRigblock* twin = part->mpTwin)
    {
        part->mpTwin = nullptr; // the twin's own back link stays
        twin->Release();
    }
    // The loop runs over a copy, so a change to mChildren during the recursion cannot upset it.
    const tEditorVector<cEditorRigblock*> children = part->mChildren;
    for (cEditorRigblock* child : children)
        MakeAsymmetricTree(child);
}

void cEditorRigblock::MakeAsymmetric(cEditorRigblock* part)
{
    if (!part)
        return;
    cEditorRigblock* twin = part->mpTwin;
    // Keeps the twin alive: MakeAsymmetricTree gives up the part's reference, and the twin is
    // still needed below.
    if (twin)
        twin->AddRef();
    MakeAsymmetricTree(part);
    if (twin && part->mpModel && part->mpModel->GetMirrorEdits())
        MakeAsymmetricTree(twin);
    if (twin)
        twin->Release();
}

void cEditorRigblock::PropagateFlag58(cEditorRigblock* part)
{
    if (!part)
        return;
    // Under an asymmetric parent, a child with a twin gets the flag and then hands it on to its
    // own children that have twins.
    const bool inherited = part->mpParent && part->mpTwin && part->mpParent->TestFlags57Or58();
    part->SetFlag(kFlagAsymmetricInherited, inherited);
    for (cEditorRigblock* child : part->mChildren)
        PropagateFlag58(child);
}

// The part must not be null. Its reference to former is released last, since former's own link is
// read and cleared in between.
void cEditorRigblock::UnlinkTwinBothWays(cEditorRigblock* part)
{
    cEditorRigblock* former = part->mpTwin;
    if (!former)
        return;
    part->mpTwin = nullptr;
    if (cEditorRigblock* back = former->mpTwin)
    {
        former->mpTwin = nullptr;
        back->Release();
    }
    former->Release();
}

void cEditorRigblock::ConvertInheritedAsymmetry(cEditorRigblock* part)
{
    if (!part)
        return;
    if (part->HasFlag(kFlagAsymmetricInherited))
    {
        part->SetFlag(kFlagAsymmetric, true);
        part->SetFlag(kFlagAsymmetricInherited, false);
        UnlinkTwinBothWays(part);
    }
    for (cEditorRigblock* child : part->mChildren)
        ConvertInheritedAsymmetry(child);
}

void cEditorRigblock::UpdateInheritedAsymmetry(cEditorRigblock* part)
{
    if (!part)
        return;
    if (part->mpParent && part->mpParent->TestFlags57Or58())
    {
        part->SetFlag(kFlagAsymmetricInherited, true);
        UnlinkTwinBothWays(part);
    }
    else
    {
        part->SetFlag(kFlagAsymmetricInherited, false);
        if (!part->HasFlag(kFlagAsymmetric))
        {
            cEditorRigblock* restored = part->mpPaired;
            if (restored != part->mpTwin)
            {
                // The new partner is referenced before the old one is released. A null mpPaired
                // simply leaves the part without a twin.
                if (restored)
                    restored->AddRef();
                cEditorRigblock* old = part->mpTwin;
                part->mpTwin = restored;
                if (old)
                    old->Release();
            }
            // The partner's link is reset from its own mpPaired, so both sides of the pair are
            // restored in one visit.
            if (restored && restored->mpTwin != restored->mpPaired)
            {
                cEditorRigblock* back = restored->mpPaired;
                if (back)
                    back->AddRef();
                cEditorRigblock* old = restored->mpTwin;
                restored->mpTwin = back;
                if (old)
                    old->Release();
            }
        }
    }
    for (cEditorRigblock* child : part->mChildren)
        UpdateInheritedAsymmetry(child);
}

// A child with a twin gets the full update of its subtree. A child with neither a twin nor the
// asymmetric flag ends the walk on its branch.
void cEditorRigblock::UpdateChildrenAsymmetry(cEditorRigblock* part)
{
    if (!part || !part->HasFlag(kFlagAsymmetric))
        return;
    for (cEditorRigblock* child : part->mChildren)
    {
        if (child->mpTwin)
            UpdateInheritedAsymmetry(child);
        else
            UpdateChildrenAsymmetry(child);
    }
}
