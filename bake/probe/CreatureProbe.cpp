/*
 * Casts one ray through a creature and its room and reports the nearest point it meets.
 * ProbeCreature builds a single cPartProbe from the ray and feeds it shape after shape; the probe
 * keeps the closest hit, so the order of shapes matters only for ties, where the earlier one
 * stays. ProbePart walks the tree below each top part, while the top parts themselves enter only
 * as vertical columns. Ground and walls come last and win only where nothing nearer was met.
 */
#include "bake/probe/CreatureProbe.h"

#include "bake/probe/PartProbe.h"
#include "editor/model/EditorModel.h"
#include "editor/parts/EditorRigblock.h"
#include "editor/tools/ToolVectors.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kFlagLimbJoint = 11; // flag 0x800
constexpr int kFlagTopChild = 31;  // the top bit of the first flag word
constexpr float kColumnRadius = 0.26461938f;
constexpr float kColumnMinRadius = 0.04f;
constexpr float kCeiling = 200.0f;
constexpr float kWallDistance = 4.0f;

float HalfLength(const PartBox& box)
{
    if (box.IsEmpty())
        return 0.0f;
    const float d[3] = {box.mMax[0] - box.mMin[0], box.mMax[1] - box.mMin[1], box.mMax[2] - box.mMin[2]};
    return 0.5f * std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
}

// The part's end: its end vector (part space, unscaled) scaled and turned into the model.
void EndPosition(const cEditorRigblock* part, float out[3])
{
    float scaled[3] = {part->mEndVector[0] * part->mScale, part->mEndVector[1] * part->mScale,
                       part->mEndVector[2] * part->mScale};
    MatrixTimesVector(part->mOrientation, scaled, out);
    for (int i = 0; i < 3; ++i)
        out[i] += part->mPosition[i];
}

bool IsTopPart(const cEditorRigblock* part)
{
    return part && part->HasFlag(cEditorRigblock::kFlagBody) && !part->GetParent();
}

} // namespace

void ProbePart(cPartProbe& probe, const cEditorRigblock* part, const cEditorRigblock* moved)
{
    if (!part)
        return;
    // With no moved part there is no twin either, and no part is left out.
    const cEditorRigblock* twin = moved ? moved->GetTwin() : nullptr;
    const auto& children = part->GetChildren();
    if (part->HasFlag(kFlagLimbJoint))
    {
        if (part != moved && (!twin || part != twin))
        {
            const float r1 = HalfLength(part->GetExtents());
            // Only direct children count here; a joint further up the chain still gets its full
            // sweep.
            const bool holdsMoved = std::any_of(children.begin(), children.end(), [&](const cEditorRigblock* c) {
                return c && (c == moved || (twin && c == twin));
            });
            if (holdsMoved)
                probe.ProbeSphere(part->mPosition, r1);
            else
            {
                // End radius for a joint without a child flagged as top child; otherwise the first
                // such child sets it.
                float r2 = 1.0f;
                for (const cEditorRigblock* c : children)
                    if (c && c->HasFlag(kFlagTopChild))
                    {
                        r2 = HalfLength(c->GetExtents());
                        break;
                    }
                float end[3];
                EndPosition(part, end);
                // The sweep places int(10 * length) spheres and leaves out the one at the start: a
                // joint 0.35 long gets three, at 1/3, 2/3 and the end. One shorter than 0.1 gets
                // none.
                probe.ProbeSweep(part->mPosition, r1, end, r2);
            }
        }
    }
    else if (part != moved)
    {
        const PartBox box = part->GetBoundingBox(2, false, false);
        if (!box.IsEmpty())
        {
            float centre[3];
            for (int i = 0; i < 3; ++i)
                centre[i] = part->mPosition[i] + 0.5f * (box.mMin[i] + box.mMax[i]);
            const float radius =
                0.5f * std::sqrt(box.mMin[0] * box.mMin[0] + box.mMin[1] * box.mMin[1] + box.mMin[2] * box.mMin[2]);
            probe.ProbeSphere(centre, radius);
        }
    }
    // Runs for the moved part too, so leaving out its own shape does not leave out its children.
    for (const cEditorRigblock* child : children)
        ProbePart(probe, child, moved);
}

bool ProbeCreature(const cEditorModel* model, const cEditorRigblock* moved, const float origin[3],
                   const float direction[3], float hit[3])
{
    cPartProbe probe(origin, direction);
    if (!probe.CanHit())
        return false;
    float size = 0.0f;
    if (model)
    {
        for (const cEditorRigblock* top : model->GetRigblocks())
            if (IsTopPart(top))
                for (const cEditorRigblock* child : top->GetChildren())
                    ProbePart(probe, child, moved);
        for (const cEditorRigblock* top : model->GetRigblocks())
        {
            if (!IsTopPart(top))
                continue;
            const PartBox box = top->GetBoundingBox(0, false, false);
            if (box.IsEmpty())
                continue;
            const float c[3] = {0.5f * (box.mMin[0] + box.mMax[0]), 0.5f * (box.mMin[1] + box.mMax[1]),
                                0.5f * (box.mMin[2] + box.mMax[2])};
            // The minimum takes over below a scale of about 0.15: scale 1 gives 0.265, scale 0.1
            // would give 0.026 and is raised to 0.04.
            const float r = std::max(top->mScale * kColumnRadius, kColumnMinRadius);
            const float up[3] = {c[0], c[1], kCeiling}, down[3] = {c[0], c[1], 0.0f};
            probe.ProbeSweep(c, r, up, r);
            // The lower column narrows to half its radius at height 0, while the upper one keeps
            // its width.
            probe.ProbeSweep(c, r, down, r * 0.5f);
        }
        size = model->GetBoundsWidth();
    }
    // Probed even without a model, and from either side; only a ray parallel to it misses.
    const float ground[3] = {0, 0, 0.1f}, up[3] = {0, 0, 1};
    probe.ProbePlane(ground, up, false);
    // The walls of the room (a model without a width has none).
    if (model && size > 0.0f)
    {
        // A width of 2 puts the side walls at y = 8 and y = -8. Being one-sided, they are skipped
        // when the direction's y part is 0.45 or less in size.
        const float s = kWallDistance * size;
        const float left[3] = {0, s, 0}, leftNormal[3] = {0, -1, 0};
        const float right[3] = {0, -s, 0}, rightNormal[3] = {0, 1, 0};
        probe.ProbePlane(left, leftNormal, true);
        probe.ProbePlane(right, rightNormal, true);
        // This wall faces straight back along the ray, so the ray meets it at parameter s, a
        // distance of s for a direction of unit length.
        const float far[3] = {origin[0] + direction[0] * s, origin[1] + direction[1] * s, origin[2] + direction[2] * s};
        const float back[3] = {-direction[0], -direction[1], -direction[2]};
        probe.ProbePlane(far, back, true);
    }
    // On a miss the caller's hit is left untouched.
    if (!probe.HasHit())
        return false;
    for (int i = 0; i < 3; ++i)
        hit[i] = probe.Hit()[i];
    return true;
}
