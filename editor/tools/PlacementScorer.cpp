/*
 * Turns a candidate position for a chain node into a single cost. Evaluate has ComputeFeatures
 * load the kind's weights and fill the feature array, adds the products in Sum and passes the
 * total through CentreLine. Weights and features are members that later calls overwrite, so the
 * order of these steps matters. Kind 1 loads weights and sums twice over the same features.
 */
#include "editor/tools/PlacementScorer.h"

#include "editor/model/handles/EditorChainNode.h"
#include "editor/parts/EditorRigblock.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/IPropertyManager.h"
#include "app/kernel/PropertyList.h"
#include "Core/AxlKernel/text/ZoVariant.h"

#include <cmath>

namespace {

constexpr float kNullNodeCost = 100000.0f;
constexpr float kNullNodeCostKind1 = 1000000.0f;
constexpr int kFlagCentreLine = 15;

struct Vec
{
    float x, y, z;
};

Vec V(const float p[3])
{
    return {p[0], p[1], p[2]};
}
Vec operator-(Vec a, Vec b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
float Dot(Vec a, Vec b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
float Length(Vec a)
{
    return std::sqrt(Dot(a, a));
}
// The zero vector has no direction: its unit is the zero vector.
Vec Unit(Vec a)
{
    const float length = Length(a);
    if (length == 0.0f)
        return {0, 0, 0};
    return {a.x / length, a.y / length, a.z / length};
}

} // namespace

int32_t cPlacementScorer::Release()
{
    if (--mRefCount > 0)
        return mRefCount;
    mRefCount = 0;
    delete this;
    return 0;
}

void* cPlacementScorer::Cast(uint32_t typeId)
{
    if (typeId == 0xEE3F516Eu || typeId == kPlacementScorerCastId)
        return this;
    return nullptr;
}

void cPlacementScorer::ReadWeights(uint32_t instance)
{
    IPropertyManager* manager = GetPropertyManager();
    cPropertyList* list = nullptr;
    if (!manager || !manager->GetPropertyList(instance, kPlacementWeightsGroup, list) || !list)
        return;
    for (int n = 1; n <= kFeatureCount; ++n)
    {
        const ZoVariant* value = nullptr;
        // Clearing first keeps a weight from an earlier list from surviving when this list lacks
        // it.
        mWeights[n] = 0.0f;
        if (list->GetProperty(kWeightIds[n], value) && value &&
            (value->GetType() == kVariantTypeFloat || value->GetType() == kVariantTypeVoid))
            mWeights[n] = *const_cast<ZoVariant*>(value)->GetFloatPtr();
    }
    const ZoVariant* snap = nullptr;
    mbSnap = false;
    if (list->GetProperty(kSnapFlagId, snap) && snap &&
        (snap->GetType() == kVariantTypeBool || snap->GetType() == kVariantTypeVoid))
        mbSnap = *const_cast<ZoVariant*>(snap)->GetBoolPtr();
    list->Release();
}

void cPlacementScorer::ComputeFeatures(const cEditorChainNode* node, const float Pp[3], const float Op[3],
                                       const float Dp[3])
{
    ReadWeights(GetKind());
    // For a null node the weights are already reloaded, while the features stay those of the last
    // candidate.
    if (!node)
        return;
    float q[3], a[3], b[3];
    node->GetOwnPoint(cEditorChainNode::kRest, q);
    node->GetParentPoint(cEditorChainNode::kRest, a);
    node->GetChildPoint(cEditorChainNode::kRest, b);
    const cEditorChainNode* grandparent = node->GetGrandparent();
    const Vec P = V(Pp), O = V(Op), D = V(Dp), Q = V(q), A = V(a), B = V(b);
    const Vec X = {1, 0, 0};
    const float rmin = node->mpPart ? node->mpPart->GetMinReach() : 0.0f;
    const float rmax = node->mpPart ? node->mpPart->GetMaxReach() : 0.0f;

    const float toA = Length(P - A), toB = Length(P - B);
    float* f = mFeatures;
    f[1] = Length(P - Q);
    f[2] = toA;
    f[3] = toB;
    // Features 4 and 5 measure how far the move changes the distance to each neighbour: 5 at the
    // candidate against 3 at the rest point gives 2.
    f[4] = std::fabs(toA - Length(Q - A));
    f[5] = std::fabs(toB - Length(Q - B));
    f[6] = Dot(D, A - P);
    f[7] = std::fabs(Dot(D, P - Q));
    f[9] = std::fabs(Dot(X, Q - P));
    f[10] = Dot(Unit(O - Q), X);
    // Within the reach limits, ends included, the penalty is 0. Outside them the distance to B
    // counts ten times: toA 2 and toB 3 give 32.
    const bool outside = toA < rmin || toA > rmax || toB < rmin || toB > rmax;
    f[11] = outside ? std::fabs(toA + 10.0f * toB) : 0.0f;
    f[12] = Dot(Unit(Q - A), Unit(O - A));
    if (grandparent)
    {
        const Vec N = V(grandparent->mRest);
        const Vec up = Unit(N - A);
        f[8] = Dot(up, Unit(P - A));
        // Needs f[8] already set: a cosine of 0.5 at rest against 0.8 for the candidate gives 0.3.
        f[13] = std::fabs(Dot(up, Unit(Q - A)) - f[8]);
    }
    else
        f[8] = f[13] = 0.0f;
}

float cPlacementScorer::Sum(bool allFeatures) const
{
    float sum = 0;
    for (int n = 1; n <= kFeatureCount; ++n)
        if (allFeatures || (n != 2 && n != 3))
            sum += mWeights[n] * mFeatures[n];
    return sum;
}

float cPlacementScorer::CentreLine(const cEditorChainNode* node, float S, const float P[3], const float D[3])
{
    if (!node->mpPart || !node->mpPart->HasFlag(kFlagCentreLine))
        return S;
    const float horizontal = std::sqrt(D[0] * D[0] + D[1] * D[1]);
    // A ray with no horizontal direction sees the part from no side: the ordinary cost.
    const float c = horizontal > 0.0f ? std::fabs(D[1]) / horizontal : 1.0f;
    const float pull = 10.0f * std::fabs(P[0]);
    // Looking along X, c is 0 and only the distance from the plane x = 0 counts; along Y, c is 1
    // and S stays. With D (0.6, 0.8, 0), S 5 and P x 0.1, pull is 1 and the cost 4.2.
    return pull + c * (S - pull);
}

float cPlacementScorer::Evaluate(const cEditorChainNode* node, const float P[3], const float O[3], const float D[3])
{
    if (!node)
        return kNullNodeCost;
    ComputeFeatures(node, P, O, D);
    return CentreLine(node, Sum(false), P, D);
}

float cPlacementScorer1::Evaluate(const cEditorChainNode* node, const float P[3], const float O[3], const float D[3])
{
    if (!node)
        return kNullNodeCostKind1;
    ComputeFeatures(node, P, O, D);
    const float own = Sum(true);
    // Replaces the weights but not the features, so the own sum must be taken before it. If this
    // list is not found, the own weights stay and the blend changes nothing.
    ReadWeights(kPlacementBlendWeights);
    const float blend = Sum(true);
    // Own 4 and blend 10 with feature 12 at 0.5 give 7. The feature is a cosine and can be
    // negative: -0.5 gives 1.
    return CentreLine(node, own + (blend - own) * mFeatures[12], P, D);
}

cPlacementScorer* CreatePlacementScorer(int32_t nodeKind)
{
    switch (nodeKind)
    {
    case 1:
        return new cPlacementScorer1;
    case 2:
        return new cPlacementScorer2;
    case 3:
        return new cPlacementScorer3;
    default:
        return nullptr;
    }
}
