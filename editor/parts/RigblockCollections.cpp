/*
 * Walks the part tree and the model's own part list to gather parts into lists the caller
 * supplies, and uses such lists to price a subtree or start effects. cRigblockList holds a
 * reference on its parts, while tRigblockPointers only borrows them, so borrowed parts must
 * outlive the list's use. Collectors add behind what a list already holds, except
 * CollectOnePerPair, which empties its output first. GetSubtreePrice builds on CollectDescendants,
 * and PlayEffectOnFlaggedParts on CollectPartsByFlags.
 */
#include "editor/parts/RigblockCollections.h"

#include "editor/model/EditorModel.h"
#include "editor/model/placement/PartEvents.h"
#include "editor/parts/EditorRigblock.h"

#include <algorithm>

void cRigblockList::Append(cEditorRigblock* part)
{
    // A null is stored as well and counts in Size, so code that walks Parts must allow for it.
    if (part)
        part->AddRef();
    mParts.push_back(part);
}

void cRigblockList::Clear()
{
    tEditorVector<cEditorRigblock*> parts;
    // Emptying the member first means that a Release leading back to this list finds it empty, and
    // the loop runs over a local array that such a call cannot change.
    parts.swap(mParts);
    for (cEditorRigblock* part : parts)
        if (part)
            part->Release();
}

bool cRigblockList::Contains(const cEditorRigblock* part) const
{
    return std::find(mParts.begin(), mParts.end(), part) != mParts.end();
}

bool ContainsPart(const tRigblockPointers& list, const cEditorRigblock* part)
{
    return std::find(list.begin(), list.end(), part) != list.end();
}

void CollectDescendants(const cEditorRigblock* part, cRigblockList& list, bool /*ignored*/)
{
    if (!part)
        return;
    for (cEditorRigblock* child : part->GetChildren())
    {
        if (!child || list.Contains(child))
            continue;
        // Listing the child before descending ends the recursion when links loop: with A and B
        // each a child of the other, a walk from A lists B, then A, then finds B listed and stops.
        list.Append(child);
        CollectDescendants(child, list);
    }
}

// Makes no membership test, so the child links must form a tree. If A has the flag and a child B,
// and its sibling C lacks the flag and has a child D, the result is A, C, D.
void CollectDescendantsStopAtFlag11(const cEditorRigblock* part, cRigblockList& list)
{
    if (!part)
        return;
    for (cEditorRigblock* child : part->GetChildren())
    {
        if (!child)
            continue;
        list.Append(child);
        if (!child->HasFlag(cEditorRigblock::kFlagSegment))
            CollectDescendantsStopAtFlag11(child, list);
    }
}

bool CollectVisibleFlag10And11Parts(const cEditorRigblock* part, tRigblockPointers& list)
{
    if (!part)
        return false;
    bool changed = part->HasFlag(cEditorRigblock::kFlagChanged);
    for (cEditorRigblock* child : part->GetChildren())
    {
        if (!child || !child->HasFlag(cEditorRigblock::kFlagOwnSkin) || !child->HasFlag(cEditorRigblock::kFlagSegment) ||
            !child->IsShown())
            continue;
        list.push_back(child);
        // The recursion runs even when changed is already true, because the list has to be filled
        // too. A child that failed the test above is not entered, so nothing below it is listed.
        if (CollectVisibleFlag10And11Parts(child, list))
            changed = true;
    }
    return changed;
}

namespace {

// These overloads let one template fill both list kinds: this one takes a reference, the next
// stores the bare pointer.
void AppendPart(cRigblockList& list, cEditorRigblock* part) { list.Append(part); }
void AppendPart(tRigblockPointers& list, cEditorRigblock* part) { list.push_back(part); }

// The walk only appends to the output, so it goes over the child lists themselves.
template <class tList>
bool AppendAsymmetricChildren(const cEditorRigblock* part, tList& list, bool recursive)
{
    if (!part)
        return false;
    bool appended = false;
    for (cEditorRigblock* child : part->GetChildren())
    {
        if (!child)
            continue;
        if (child->TestFlags57Or58())
        {
            AppendPart(list, child);
            appended = true;
        }
        // Descends whether or not the child itself matched, since an unflagged child can have
        // flagged parts below it.
        if (recursive && AppendAsymmetricChildren(child, list, true))
            appended = true;
    }
    return appended;
}

} // namespace

bool CollectAsymmetricChildren(const cEditorRigblock* part, cRigblockList& list, bool recursive)
{
    return AppendAsymmetricChildren(part, list, recursive);
}

bool CollectAsymmetricChildren(const cEditorRigblock* part, tRigblockPointers& list, bool recursive)
{
    return AppendAsymmetricChildren(part, list, recursive);
}

int32_t CollectOnePerPair(const cRigblockList& input, cRigblockList& output)
{
    // Input and output must be different lists, or this would empty the input before it is read.
    output.Clear();
    for (cEditorRigblock* part : input.Parts())
    {
        if (!part)
            continue;
        // A twin takes precedence over a paired part. With twins A and B and a single C as input,
        // A is kept, B is dropped because A is already in the output, and C is kept, giving 2.
        cEditorRigblock* partner = part->GetTwin() ? part->GetTwin() : part->GetPaired();
        if (partner && output.Contains(partner))
            continue;
        output.Append(part);
    }
    return output.Size();
}

void CollectChainLimbs(const cEditorRigblock* part, tRigblockPointers& list, bool onePerPair)
{
    if (!part)
        return;
    tRigblockPointers seenTwins;
    // The part serves only to find the model; the walk starts at the chain's root, wherever the
    // part sits.
    for (cEditorRigblock* link = cEditorModel::FindRootFlag7Part(part->GetModel()); link;
         link = cEditorRigblock::FindFlaggedChild(link))
    {
        for (cEditorRigblock* child : link->GetChildren())
        {
            if (!child || !child->HasFlag(cEditorRigblock::kFlagSegment))
                continue;
            if (onePerPair && ContainsPart(seenTwins, child))
                continue;
            list.push_back(child);
            // Remembers the partner to skip, across links as well as within one. A null twin does
            // no harm, as the children tested against this list are never null.
            seenTwins.push_back(child->GetTwin());
        }
        if (list.size() > 100000) // a looped chain can never end otherwise
            break;
    }
}

void CollectPartsByFlags(tRigblockPointers& out, const cEditorModel* model, bool skipTwins, const uint32_t* flags,
                         int32_t count, const tRigblockPointers* exclude)
{
    if (!model)
        return;
    static constexpr uint32_t kDefaultFlags[] = {20, 45, 44};
    if (!flags || count <= 0)
    {
        flags = kDefaultFlags;
        count = 3;
    }
    tRigblockPointers excluded;
    // Works on a copy because twins are added below and the caller's list must stay as it is.
    if (exclude)
        excluded = *exclude;
    const bool mirrors = model->GetMirrorEdits() != 0;
    for (cEditorRigblock* part : model->GetRigblocks())
    {
        if (!part || ContainsPart(excluded, part))
            continue;
        const cEditorRigblock* parent = part->GetParent();
        if (!parent || !parent->HasFlag(cEditorRigblock::kFlagSegment) || parent->HasFlag(cEditorRigblock::kFlagBody))
            continue;
        bool any = false;
        for (int32_t i = 0; i < count && !any; ++i)
            any = part->TestFlag(flags[i]);
        if (!any)
            continue;
        out.push_back(part);
        // Takes effect for twins met later in the model's order, so the first of a pair to pass
        // the tests is the one kept.
        if (skipTwins && mirrors)
            excluded.push_back(part->GetTwin());
    }
}

void CollectSameModelParts(const cEditorRigblock* part, tRigblockPointers& list)
{
    const cEditorModel* model = part ? part->GetModel() : nullptr;
    if (!model)
        return;
    const bool mirrors = model->GetMirrorEdits() != 0;
    for (cEditorRigblock* other : model->GetRigblocks())
    {
        if (!other || other == part || !SameNegativeSideModelKey(other, part))
            continue;
        list.push_back(other);
        if (mirrors && other->GetTwin() && !ContainsPart(list, other->GetTwin()))
            list.push_back(other->GetTwin());
    }
}

void PlayEffectOnFlaggedParts(tEditorVector<IEffectInstance*>& out, const cEditorModel* model, uint32_t effectId,
                              const uint32_t* flags, int32_t count)
{
    tRigblockPointers found;
    // Twins are not skipped, so both sides of a pair get their own effect.
    CollectPartsByFlags(found, model, false, flags, count, nullptr);
    for (const cEditorRigblock* part : found)
    {
        IEffectInstance* effect = nullptr;
        if (StartEffectAtPart(effectId, part, &effect))
            out.push_back(effect);
    }
}

int32_t GetSubtreePrice(const cEditorRigblock* part, int32_t mode)
{
    if (!part)
        return 0;
    cRigblockList walk;
    CollectDescendants(part, walk);
    // CollectDescendants does not list its starting part, so the part is added by hand, and
    // likewise the twin below.
    walk.Append(const_cast<cEditorRigblock*>(part));
    if (cEditorRigblock* twin = part->GetTwin())
    {
        CollectDescendants(twin, walk);
        walk.Append(twin);
    }
    // Holds partners already paid for. A part costing 10 with a twin, and a child costing 5 whose
    // twin hangs under that twin, give a walk of four parts but a price of 15.
    tRigblockPointers counted;
    int32_t price = 0;
    for (cEditorRigblock* r : walk.Parts())
    {
        if (ContainsPart(counted, r))
            continue;
        if (r->HasFlag(cEditorRigblock::kFlagAsymmetric))
        {
            cEditorRigblock* partner = r->GetPaired();
            if (partner)
            {
                // Mode 2 accepts a partner outside the walk; mode 1 needs it inside. Whichever of
                // the two comes first is priced, and the other is then skipped through counted.
                if (mode == 2 || (mode == 1 && walk.Contains(partner)))
                {
                    price += r->GetPrice();
                    counted.push_back(partner);
                }
            }
            else if (mode == 1)
                price += r->GetPrice();
            continue;
        }
        price += r->GetPrice();
        if (r->GetTwin())
            counted.push_back(r->GetTwin());
    }
    return price;
}
