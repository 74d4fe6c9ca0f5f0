#pragma once
// The placement scorers of the limb drag tool: for a candidate point P of a dragged chain node
// they measure thirteen features against the node's neighbours (Q its third point, A the
// anchor point, B the child point, N the grandparent's third point) and the pointer ray (origin
// O, unit direction D), and add them up with weights read from a property list (group
// kPlacementWeightsGroup) for every candidate; lower costs are better. One class per node kind:
// 1 blends its own weights with the blend list by the facing feature, 2 and 3 add plainly.
// The unit of a zero-length vector is the zero vector, so no feature and no cost is NaN.

#include "editor/model/EditorAllocation.h"

#include "Core/AxlKernel/memory/IRefCount.h"

#include <cstdint>

class cEditorChainNode;

inline constexpr uint32_t kPlacementWeightsGroup = 0x40606500u;
inline constexpr uint32_t kPlacementBlendWeights = 0x14E0BE29u;
inline constexpr uint32_t kPlacementScorerCastId = 0x0212D6EBu;

class cPlacementScorer : public Zo::COM::IRefCount, public cEditorAllocated
{
public:
    static constexpr int kFeatureCount = 13;
    // The weight property of each feature (1 to 13, index 0 unused), and the snap flag's.
    static constexpr uint32_t kWeightIds[kFeatureCount + 1] = {
        0,           0x0241149Fu, 0x02423FDAu, 0x02423FE1u, 0x0241204Bu, 0x02412051u, 0x0242175Bu,
        0x02421763u, 0x02421767u, 0x02421776u, 0x0242177Bu, 0x024235A4u, 0x0242359Eu, 0x0242359Au};
    static constexpr uint32_t kSnapFlagId = 0x0255D634u;

    int32_t AddRef() override { return ++mRefCount; }
    // The new count; the Release that brings it to 0 deletes the scorer.
    int32_t Release() override;
    int32_t GetRefCount() const { return mRefCount; }
    // The scorer for 0xEE3F516E and kPlacementScorerCastId, else null.
    virtual void* Cast(uint32_t typeId);
    // The cost of candidate P for the node with the pointer ray (O, D): 100000 for a null node
    // (1000000 for kind 1).
    virtual float Evaluate(const cEditorChainNode* node, const float P[3], const float O[3], const float D[3]);
    // The kind id, also the instance of the scorer's weight list.
    virtual uint32_t GetKind() const = 0;
    virtual bool WantsDirectionSnap() const { return mbSnap; }
    // Reads the kind's weights, then the thirteen features of the candidate.
    virtual void ComputeFeatures(const cEditorChainNode* node, const float P[3], const float O[3], const float D[3]);
    // The weights and the snap flag of list (instance, kPlacementWeightsGroup): a missing
    // weight, or one of a type other than float or void, is 0; a snap flag not stored as a
    // bool or void is false. Nothing changes when the list does not exist.
    virtual void ReadWeights(uint32_t instance);

    // Feature n (1 to 13) of the last candidate, and the weight read for it.
    float GetFeature(int n) const { return mFeatures[n]; }
    float GetWeight(int n) const { return mWeights[n]; }

protected:
    cPlacementScorer() = default;
    ~cPlacementScorer() override = default;

    // The weighted sum over the features that count (all thirteen when every feature counts).
    float Sum(bool allFeatures) const;
    // The centre-line pull of a part with flag 15, else S.
    static float CentreLine(const cEditorChainNode* node, float S, const float P[3], const float D[3]);

    float mWeights[kFeatureCount + 1] = {};
    bool mbSnap = false;
    float mFeatures[kFeatureCount + 1] = {};

private:
    int32_t mRefCount = 0;
};

// Node kind 1 (end parts): its own weights blended toward the blend list by feature 12.
class cPlacementScorer1 final : public cPlacementScorer
{
public:
    static constexpr uint32_t kKind = 0xC6064659u;
    float Evaluate(const cEditorChainNode* node, const float P[3], const float O[3], const float D[3]) override;
    uint32_t GetKind() const override { return kKind; }
};

class cPlacementScorer2 final : public cPlacementScorer
{
public:
    static constexpr uint32_t kKind = 0x29B23B97u;
    uint32_t GetKind() const override { return kKind; }
};

class cPlacementScorer3 final : public cPlacementScorer
{
public:
    static constexpr uint32_t kKind = 0x34D61CCDu;
    uint32_t GetKind() const override { return kKind; }
};

// The scorer of a node kind (1, 2 or 3; no reference taken), or null for another kind.
cPlacementScorer* CreatePlacementScorer(int32_t nodeKind);
