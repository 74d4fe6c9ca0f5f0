#pragma once
// Collectors over the part tree: everything below a part, the asymmetric children, the limbs on
// the body chain, the parts with given flags, one part per symmetric pair, and the price of a
// part's subtree with each symmetric pair counted once. Collectors append in the order stated
// and test membership by pointer. Main thread only.

#include "editor/model/EditorAllocation.h"

#include <cstdint>

class cEditorModel;
class cEditorRigblock;
class IEffectInstance;

// A counted list of parts: appending takes a reference, clearing or destroying releases each.
class cRigblockList
{
public:
    cRigblockList() = default;
    cRigblockList(const cRigblockList&) = delete;
    cRigblockList& operator=(const cRigblockList&) = delete;
    ~cRigblockList() { Clear(); }

    void Append(cEditorRigblock* part);
    void Clear();
    bool Contains(const cEditorRigblock* part) const;
    int32_t Size() const { return static_cast<int32_t>(mParts.size()); }
    cEditorRigblock* operator[](int32_t i) const { return mParts[static_cast<size_t>(i)]; }
    const tEditorVector<cEditorRigblock*>& Parts() const { return mParts; }

private:
    tEditorVector<cEditorRigblock*> mParts;
};

// A plain list: no references taken.
using tRigblockPointers = tEditorVector<cEditorRigblock*>;

bool ContainsPart(const tRigblockPointers& list, const cEditorRigblock* part);

// Depth first, pre-order; a child already listed is skipped with its whole subtree.
void CollectDescendants(const cEditorRigblock* part, cRigblockList& list, bool ignored = false);
// Each child in order; the walk goes below a child only when it lacks flag bit 11.
void CollectDescendantsStopAtFlag11(const cEditorRigblock* part, cRigblockList& list);
// Shown children with bits 10 and 11 and their own such children; true when the part or an
// appended one has bit 9.
bool CollectVisibleFlag10And11Parts(const cEditorRigblock* part, tRigblockPointers& list);
// Children with bit 57 or 58, in order; recursive walks every child. True when any was appended.
bool CollectAsymmetricChildren(const cEditorRigblock* part, cRigblockList& list, bool recursive);
bool CollectAsymmetricChildren(const cEditorRigblock* part, tRigblockPointers& list, bool recursive);
// Clears the output; keeps the first of each twin (or paired) pair. Returns the output size.
int32_t CollectOnePerPair(const cRigblockList& input, cRigblockList& output);
// The bit-11 children of every part of the model's body chain (one per twin pair when asked).
void CollectChainLimbs(const cEditorRigblock* part, tRigblockPointers& list, bool onePerPair);
// Parts not excluded whose parent has bit 11 and lacks bit 7, with one of the flags (20, 45, 44
// for none); with skipTwins and a mirroring model each found part's twin is excluded after it.
void CollectPartsByFlags(tRigblockPointers& out, const cEditorModel* model, bool skipTwins, const uint32_t* flags,
                         int32_t count, const tRigblockPointers* exclude);
// The other parts of the model with the same negative-side model key (their twins too while the
// model mirrors edits).
void CollectSameModelParts(const cEditorRigblock* part, tRigblockPointers& list);
// Starts the effect at each part CollectPartsByFlags finds (no twin skipping, no exclusion); each
// started instance is appended with its reference.
void PlayEffectOnFlaggedParts(tEditorVector<IEffectInstance*>& out, const cEditorModel* model, uint32_t effectId,
                              const uint32_t* flags, int32_t count);
// The price of the part, its descendants, its twin and the twin's descendants, each symmetric
// pair once; mode 0 skips asymmetric parts, 1 counts them with a partner inside the subtree or
// without any partner, 2 counts those with a partner.
int32_t GetSubtreePrice(const cEditorRigblock* part, int32_t mode);
