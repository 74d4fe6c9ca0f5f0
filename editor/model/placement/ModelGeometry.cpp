// The model's geometric queries: its box, the per-part boxes, the nearest body part and the
// nearest representative point of the parts.

#include "editor/model/EditorModel.h"

#include "editor/model/placement/PlacementGeometry.h"
#include "editor/parts/EditorRigblock.h"

#include "graphics/core/maths/Transform.h"
#include "graphics/core/maths/Vector.h"

#include <cmath>

namespace {

// Bounds the climb so that it ends even if parent links were to form a loop. The part itself is
// tested at step 0, so ancestors up to 100 levels above it are reached.
constexpr int kMaxParentSteps = 100;

// part is root or lies below it, found within 100 steps up from part.
bool IsSelfOrDescendant(const cEditorRigblock* part, const cEditorRigblock* root)
{
    // A null root matches nothing, which lets callers pass a missing exclusion or twin without a
    // check of their own.
    if (!root)
        return false;
    const cEditorRigblock* walk = part;
    for (int i = 0; walk && i <= kMaxParentSteps; ++i, walk = walk->GetParent())
        if (walk == root)
            return true;
    return false;
}

// Drops the component of p along n, which must have unit length for the result to lie in the
// plane: (3, 4, 0) with n = (0, 1, 0) gives (3, 0, 0). Without project, n is not read.
void Project(float out[3], const float p[3], bool project, const float n[3])
{
    if (!project)
    {
        for (int i = 0; i < 3; ++i)
            out[i] = p[i];
        return;
    }
    const float d = Vector3Dot(p, n);
    for (int i = 0; i < 3; ++i)
        out[i] = p[i] - n[i] * d;
}

} // namespace

PartBox cEditorModel::GetBoundingBox(bool onlyBody) const
{
    PartBox box;
    for (size_t i = 0; i < mRigblocks.size(); ++i)
    {
        const cEditorRigblock* part = mRigblocks[i];
        // The first part is united in any case, so onlyBody filters just the parts after it.
        if (i > 0 && onlyBody && !part->SelfOrAncestorHasFlags())
            continue;
        box.Unite(part->GetBoundingBox(0, false, false));
    }
    return box;
}

// Writes six floats per part in the order of mRigblocks, minimum then maximum, so the part at
// index 2 fills floats 12 to 17.
void cEditorModel::GetRigblockBoxes(tEditorVector<float>& out) const
{
    // Stored boxes are handed out as they stand, with no check against the parts' current
    // placement. Boxes computed below go to out alone and are not stored here.
    if (!mRigblockBoxes.empty())
    {
        out = mRigblockBoxes;
        return;
    }
    out.assign(mRigblocks.size() * 6, 0.0f);
    for (size_t i = 0; i < mRigblocks.size(); ++i)
    {
        const cEditorRigblock* part = mRigblocks[i];
        PartBox box = part->GetBoundingBox(2, true, false);
        // The margin scales about the part's own origin, so it has to be applied before the box is
        // transformed: sides at -1 and 2 become -1.1 and 2.2.
        if (part->HasFlag(cEditorRigblock::kFlagOwnSkin))
            for (int k = 0; k < 3; ++k)
            {
                box.mMin[k] *= 1.1f;
                box.mMax[k] *= 1.1f;
            }
        Transform placed;
        placed.SetPosition(part->mPosition);
        placed.SetScale(part->mScale);
        placed.SetRotation(part->mOrientation);
        Transform::TransformBox(placed, box.mMin, box.mMax);
        for (int k = 0; k < 3; ++k)
        {
            out[i * 6 + k] = box.mMin[k];
            out[i * 6 + 3 + k] = box.mMax[k];
        }
    }
}

// Measures to the surface of a sphere around each body part rather than to its centre. A part 5
// away with radius 4 scores 1 and beats one 3 away with radius 1, which scores 2. The score is
// negative inside the sphere, equal scores keep the earlier part, and a model without body parts
// gives null.
cEditorRigblock* cEditorModel::FindNearestFlag7Rigblock(const float point[3]) const
{
    cEditorRigblock* best = nullptr;
    float bestDistance = 0.0f;
    for (cEditorRigblock* part : mRigblocks)
    {
        if (!part->HasFlag(cEditorRigblock::kFlagBody))
            continue;
        const float distance = Vector3Distance(point, part->mPosition) - Placement::GetSegmentRadiusA(part->mScale);
        if (!best || distance < bestDistance)
        {
            best = part;
            bestDistance = distance;
        }
    }
    return best;
}

// Finds the part whose representative point is nearest to the reference. That point is the part's
// position, or with useBoxes a weighted mean of its box corners. With projectOnPlane, part
// positions are compared after projection onto the plane, but the point written out is not
// projected. If no part qualifies, out keeps (-1, -1, -1).
float* cEditorModel::FindExtremePoint(float out[3], const float reference[3], const cEditorRigblock* excluded,
                                      bool useBoxes, bool projectOnPlane, const float normal[3]) const
{
    out[0] = out[1] = out[2] = -1.0f;
    if (mRigblocks.empty())
        return out;
    // Acts as the cut-off too: a part at this distance or farther is never chosen.
    float best = 1000000.0f;
    float r[3];
    Project(r, reference, projectOnPlane, normal);
    const cEditorRigblock* excludedTwin = excluded ? excluded->GetTwin() : nullptr;
    for (const cEditorRigblock* part : mRigblocks)
    {
        // Leaves out the excluded part and its twin, each with everything below it, so a part
        // being placed is not matched against itself.
        if (IsSelfOrDescendant(part, excluded) || IsSelfOrDescendant(part, excludedTwin))
            continue;
        float pp[3];
        Project(pp, part->mPosition, projectOnPlane, normal);
        if (!useBoxes)
        {
            const float distance = Vector3Distance(r, pp);
            if (distance < best)
            {
                best = distance;
                for (int i = 0; i < 3; ++i)
                    out[i] = part->mPosition[i];
            }
            continue;
        }
        const PartBox box = part->GetBoundingBox(0, true, false);
        // Centre distance plus box diagonal is at least the distance to any corner when the
        // position lies inside the box, so the weights do not go negative. With a distance of 10
        // and a diagonal of 4, a corner 9 away weighs 5 and one 11 away weighs 3.
        const float reach = Vector3Distance(r, pp) + Vector3Distance(box.mMax, box.mMin);
        const float toReference[3] = {r[0] - pp[0], r[1] - pp[1], r[2] - pp[2]};
        float corners[8][3];
        float weights[8];
        float total = 0.0f;
        for (int c = 0; c < 8; ++c)
        {
            float* k = corners[c];
            k[0] = (c & 1) ? box.mMax[0] : box.mMin[0];
            k[1] = (c & 2) ? box.mMax[1] : box.mMin[1];
            k[2] = (c & 4) ? box.mMax[2] : box.mMin[2];
            const float fromPart[3] = {k[0] - pp[0], k[1] - pp[1], k[2] - pp[2]};
            // Only corners on the side of the part facing the reference take part; the others get
            // -1, which the summing loop skips.
            if (Vector3Dot(fromPart, toReference) > 0.0f)
            {
                float kp[3];
                Project(kp, k, projectOnPlane, normal);
                weights[c] = reach - Vector3Distance(kp, r);
                total += weights[c];
            }
            else
                weights[c] = -1.0f;
        }
        float candidate[3] = {0, 0, 0};
        // Dividing by the total turns the weights into shares, pulling the mean towards the nearer
        // corners: weights 5 and 3 count as 5/8 and 3/8.
        for (int c = 0; c < 8; ++c)
            if (weights[c] > 0.0f)
                for (int i = 0; i < 3; ++i)
                    candidate[i] += corners[c][i] * weights[c] / total;
        const float distance = Vector3Distance(r, candidate);
        if (distance < best)
        {
            best = distance;
            for (int i = 0; i < 3; ++i)
                out[i] = candidate[i];
        }
    }
    return out;
}
