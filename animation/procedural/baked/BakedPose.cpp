// Posing a creature from a baked animation: the joint walk, attached joints, followers and the
// two-bone solve of each limb.
#include "animation/procedural/baked/BakedPose.h"

#include "animation/procedural/baked/BakedAnim.h"
#include "animation/procedural/solver/SolverMaths.h"
#include "animation/runtime/maths/AnimMaths.h"
#include "Core/AxlKernel/io/ByteOrder.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ProceduralAnim {

namespace {

// Joints nested deeper than this are left unposed, so a broken child link that loops back cannot
// recurse until the stack overflows.
constexpr int32_t kMaxDepth = 256;

using namespace SolverMaths;

// (1 - t) a +- t b, normalised; the minus sign when the weighted pair lies on opposite sides.
void BlendRotation(float o[4], const float a[4], float wa, const float b[4], float wb)
{
    float x[4], y[4];
    for (int i = 0; i < 4; ++i)
    {
        x[i] = a[i] * wa;
        y[i] = b[i] * wb;
    }
    CreatureAnim::QuatAddAligned(o, x, y);
    CreatureAnim::QuatNormalize(o, nullptr);
}

// The shortest arc from u to v times the rest rotation.
void ArcTimesRest(float o[4], const float u[3], const float v[3], const float rest[4])
{
    float arc[4];
    CreatureAnim::QuatFromTo(arc, u, v, nullptr);
    Mul(o, arc, rest);
}

// State of one ApplyPose call. The records of a frame carry no joint index, so k is the running
// record number and the walk gives it meaning: the records must lie in the order in which the walk
// meets the masked joints. A masked joint that is met must move k on by one even when its record
// goes unused, or later joints read their neighbours' data.
struct Sampler
{
    const cBakedAnim& baked;
    BakedPoseBody& body;
    int32_t lo = 0;
    int32_t hi = 0;
    float lerp = 0;
    bool blend = false;
    float keepWeight = 0;
    float newWeight = 1;
    float up[3] = {0, 0, 1};
    float groundHeight = 0;
    int32_t k = 0;
    const uint8_t* mask = nullptr;

    int32_t Count() const { return int32_t(body.joints.size()); }
    bool Valid(int32_t j) const { return uint32_t(j) < uint32_t(Count()); }
    BakedPoseJoint& J(int32_t j) { return body.joints[size_t(j)]; }
    float S() const { return body.scale; }

    bool Masked(int32_t j) const
    {
        // The mask is read as little-endian 32-bit words, so joint 40 is bit 8 of the word at byte
        // 4. Index 255 and above never counts as baked.
        return j >= 0 && j < 255 && (Zo::IO::LoadLittle32(mask + 4 * size_t(j / 32)) >> (j % 32) & 1);
    }

    // Reads record k of both neighbouring frames without moving k. Positions are stored for scale
    // 1 and grow with the body here; a missing record gives the origin and no rotation.
    void Decode(float p[3], float r[4])
    {
        const uint8_t* a = baked.JointRecord(lo, k);
        const uint8_t* b = baked.JointRecord(hi, k);
        if (!a || !b)
        {
            p[0] = p[1] = p[2] = 0;
            r[0] = r[1] = r[2] = 0;
            r[3] = 1;
            return;
        }
        float pa[3], ra[4];
        UnpackBakedPosition(Zo::IO::LoadLittle32(a), pa);
        UnpackBakedRotation(a + 4, ra);
        if (lo == hi)
        {
            for (int i = 0; i < 3; ++i)
                p[i] = pa[i] * S();
            Copy4(r, ra);
            return;
        }
        float pb[3], rb[4];
        UnpackBakedPosition(Zo::IO::LoadLittle32(b), pb);
        UnpackBakedRotation(b + 4, rb);
        for (int i = 0; i < 3; ++i)
            p[i] = (pa[i] * (1 - lerp) + pb[i] * lerp) * S();
        BlendRotation(r, ra, 1 - lerp, rb, lerp);
    }

    bool Take(int32_t j, float p[3], float r[4])
    {
        // Once the records run out, a masked joint is treated like one that was never baked.
        if (!Masked(j) || k >= baked.JointCount())
            return false;
        Decode(p, r);
        ++k;
        return true;
    }

    void Skip(int32_t j)
    {
        if (Masked(j))
            ++k;
    }

    // Without blending the base pose is overwritten; with blending only the blended pose changes.
    // The position weights are used as given, so they must sum to 1 for a true average: 4 kept at
    // 0.25 and 8 new at 0.75 give 7. The rotation is normalised afterwards.
    void Apply(BakedPoseJoint& joint, const float p[3], const float r[4])
    {
        if (!blend)
        {
            Copy3(joint.localPosition, p);
            Copy4(joint.localRotation, r);
        }
        else
        {
            for (int i = 0; i < 3; ++i)
                joint.blendedPosition[i] = joint.blendedPosition[i] * keepWeight + p[i] * newWeight;
            float old[4];
            Copy4(old, joint.blendedRotation);
            BlendRotation(joint.blendedRotation, old, keepWeight, r, newWeight);
        }
        joint.poseSet = true;
    }

    // p = pp + rp (offset B s) - r (offset A s)
    void Attach(const BakedPoseJoint& joint, const float pp[3], const float rp[4], const float r[4], float p[3]) const
    {
        // Solves for the place where the joint point seen from the parent and from the joint
        // itself coincide. With no rotations, the parent at the origin, scale 2, B = (0, 0, 3) and
        // A = (0, 0, 1), the joint lands at (0, 0, 6 - 2).
        float b[3], a[3], rb[3], ra[3];
        for (int i = 0; i < 3; ++i)
        {
            b[i] = joint.offsetB[i] * S();
            a[i] = joint.offsetA[i] * S();
        }
        Rotate(rb, rp, b);
        Rotate(ra, r, a);
        for (int i = 0; i < 3; ++i)
            p[i] = pp[i] + rb[i] - ra[i];
    }

    // Poses b and what lies below it, parent first. pp and rp are the parent's place in the
    // creature's frame; baked positions are in that same frame, so a recorded joint does not need
    // them.
    void Walk(int32_t b, const float pp[3], const float rp[4], int32_t depth)
    {
        if (!Valid(b) || depth > kMaxDepth)
            return;
        BakedPoseJoint& joint = J(b);
        // A valid middle joint marks the root of a limb. SolveLimb then deals with the limb's
        // joints and side branches itself, so the plain walk must not enter them too.
        if (Valid(joint.middle))
        {
            SolveLimb(b, pp, rp, depth);
            return;
        }
        float p[3], r[4];
        if (Take(b, p, r))
            Apply(joint, p, r);
        else if (joint.attached)
        {
            Mul(r, rp, joint.restRotation);
            Attach(joint, pp, rp, r, p);
            Apply(joint, p, r);
        }
        else
        {
            // A joint neither baked nor attached is not written, and its children hang from the
            // nearest placed joint above it.
            Copy3(p, pp);
            Copy4(r, rp);
        }
        for (int32_t c = 0; c < joint.childCount; ++c)
            Walk(joint.firstChild + c, p, r, depth + 1);
    }

    // Moves a branch below a follower by the follower's own correction, keeping the baked
    // rotations. A joint without a record still passes the shift on to its children.
    void Shifted(int32_t c, const float shift[3], int32_t depth)
    {
        if (!Valid(c) || depth > kMaxDepth)
            return;
        BakedPoseJoint& joint = J(c);
        float p[3], r[4];
        if (Take(c, p, r))
        {
            for (int i = 0; i < 3; ++i)
                p[i] += shift[i];
            Apply(joint, p, r);
        }
        for (int32_t k2 = 0; k2 < joint.childCount; ++k2)
            Shifted(joint.firstChild + k2, shift, depth + 1);
    }

    // Handles what hangs from a solved limb segment. It halts at stop, the next joint of the limb,
    // which the solve has placed itself.
    void Segment(int32_t c, int32_t stop, const float pp[3], const float rp[4], int32_t depth)
    {
        if (!Valid(c) || c == stop || depth > kMaxDepth)
            return;
        BakedPoseJoint& joint = J(c);
        if (joint.partner == kFollowerPartner)
        {
            float p[3], r[4];
            float shift[3] = {0, 0, 0};
            if (Take(c, p, r))
            {
                // The follower keeps its baked rotation, but its position is worked out again from
                // the solved segment, since the limb may have left its baked pose. The difference
                // from the baked position goes to everything below it.
                float derived[3];
                Attach(joint, pp, rp, r, derived);
                Apply(joint, derived, r);
                for (int i = 0; i < 3; ++i)
                    shift[i] = derived[i] - p[i];
            }
            for (int32_t k2 = 0; k2 < joint.childCount; ++k2)
                Shifted(joint.firstChild + k2, shift, depth + 1);
            return;
        }
        // Joints that are not followers keep the pose they have; their record is only stepped
        // over, and the search for followers goes on below them.
        Skip(c);
        for (int32_t k2 = 0; k2 < joint.childCount; ++k2)
            Segment(joint.firstChild + k2, stop, pp, rp, depth + 1);
    }

    // Places the limb's root, middle and end joints so that the end meets its target. The end's
    // record is read first, then those of the root's side branches, then those of the middle's,
    // which fixes the order the records must have.
    void SolveLimb(int32_t b, const float pp[3], const float rp[4], int32_t depth)
    {
        BakedPoseJoint& root = J(b);
        const int32_t e = root.partner;
        const int32_t m = root.middle;
        if (!Valid(e))
            return;
        BakedPoseJoint& end = J(e);
        BakedPoseJoint& middle = J(m);
        const float s = S();

        // The end joint's target: its baked place on the ground under it, or the runtime's.
        float pe[3], re[4];
        // The flags are peeked at before anything is taken. Bit 2 is needed for the baked place to
        // count at all; bit 1 then makes it hold at any deviation, otherwise only up to the
        // threshold. Take stands last in the condition so that k moves only when the record is
        // really used.
        const uint8_t* record = baked.JointRecord(lo, k);
        const uint8_t flags = record ? record[7] : 0;
        bool fromRecord = false;
        if ((flags & 2) && ((flags & 1) || !(body.deviation > body.deviationThreshold)) && Take(e, pe, re))
        {
            fromRecord = true;
            float world[3];
            Rotate(world, body.orientation, pe);
            for (int i = 0; i < 3; ++i)
                world[i] += body.position[i];
            // Shifts the end along the up direction by the change in ground height: baked over
            // ground 1.0 and now over 1.5, it rises 0.5.
            const float g = body.ground ? body.ground(world) : 0.0f;
            for (int i = 0; i < 3; ++i)
                pe[i] += up[i] * (g - groundHeight);
        }
        if (!fromRecord)
        {
            // The target is a weighted sum, so a sum of 6 with weight 2 means 3. The small term
            // keeps a zero weight from dividing by zero.
            for (int i = 0; i < 3; ++i)
                pe[i] = end.targetPosition[i] / (end.targetWeight + 1e-8f);
            CreatureAnim::QuatNormalized(re, end.targetRotation, nullptr);
            // The unused record of the end joint must still be passed, or the side branches would
            // read it.
            Skip(e);
        }

        // h is the joint point where the limb hangs from its parent, ee the joint point of the
        // end, d the line the limb has to span.
        float h[3], ee[3], d[3];
        {
            float ob[3], oa[3], rob[3], roa[3];
            for (int i = 0; i < 3; ++i)
            {
                ob[i] = root.offsetB[i] * s;
                oa[i] = end.offsetA[i] * s;
            }
            Rotate(rob, rp, ob);
            Rotate(roa, re, oa);
            for (int i = 0; i < 3; ++i)
            {
                h[i] = pp[i] + rob[i];
                ee[i] = pe[i] + roa[i];
                d[i] = ee[i] - h[i];
            }
        }
        auto placeFrom = [&](const BakedPoseJoint& joint, const float point[3], const float r[4], float out[3]) {
            float oa[3], roa[3];
            for (int i = 0; i < 3; ++i)
                oa[i] = joint.offsetA[i] * s;
            Rotate(roa, r, oa);
            for (int i = 0; i < 3; ++i)
                out[i] = point[i] - roa[i];
        };
        float bone[3];
        for (int i = 0; i < 3; ++i)
            bone[i] = root.boneVector[i] * s;
        float pb[3], rb[4];
        // One segment can only be aimed at the target. The end is put on the target itself,
        // whatever the bone's length.
        if (m == b)
        {
            ArcTimesRest(rb, bone, d, root.restRotation);
            placeFrom(root, h, rb, pb);
            Apply(root, pb, rb);
            Apply(end, pe, re);
            for (int32_t c = 0; c < root.childCount; ++c)
                Segment(root.firstChild + c, e, pb, rb, depth + 1);
            return;
        }

        const float u2 = (root.boneLength * s) * (root.boneLength * s);
        const float w = middle.boneLength * s;
        float n[3];
        // n is at right angles to the line to the end and points to the side the knee bends to;
        // swapping the operands would bend it the other way.
        Cross3(n, middle.hingeAxis, d);
        const float d2 = Dot3(d, d);
        const float nn = Dot3(n, n);
        const float l = 1 / (d2 + 1e-6f);
        // Law of cosines: mm is the fraction of d at which the knee's foot point lies. Both bones
        // 5 and a distance of 8 give 0.5, so the knee sits 4 along the line and 3 off it.
        float mm = (d2 + u2 - w * w) * l / 2;
        // A hinge along the line to the end gives no bending plane: solved as out of reach.
        const bool reachable = mm * mm <= l * u2 && nn > 1e-12f;
        float knee[3];
        if (reachable)
        {
            const float a = std::sqrt(std::max((u2 - d2 * mm * mm) / nn, 0.0f));
            for (int i = 0; i < 3; ++i)
                knee[i] = h[i] + mm * d[i] + a * n[i];
        }
        else
        {
            // With no triangle to form, the knee goes on the line itself, one upper bone length
            // from h; a negative mm puts it on the side away from the end.
            mm = (mm < 0 ? -1.0f : 1.0f) * std::sqrt(l * u2);
            for (int i = 0; i < 3; ++i)
                knee[i] = h[i] + mm * d[i];
        }
        float upper[3];
        for (int i = 0; i < 3; ++i)
            upper[i] = knee[i] - h[i];
        ArcTimesRest(rb, bone, upper, root.restRotation);
        placeFrom(root, h, rb, pb);

        float lower[3], t[3];
        for (int i = 0; i < 3; ++i)
        {
            lower[i] = ee[i] - knee[i];
            t[i] = middle.boneVector[i] * s;
        }
        float pm[3], rm[4];
        if (reachable)
        {
            ArcTimesRest(rm, t, lower, middle.restRotation);
            placeFrom(middle, knee, rm, pm);
        }
        else if (Dot3(lower, upper) > 0)
        {
            // The target lies beyond the knee, so the limb is stretched straight and the end is
            // pulled back to what it can reach: bones 3 and 2 with a target at 10 put the end at
            // 5.
            float dir[3];
            CreatureAnim::NormalizeVector(dir, upper, nullptr);
            float straight[3], reach[3];
            for (int i = 0; i < 3; ++i)
            {
                straight[i] = knee[i] + dir[i] * w;
                reach[i] = straight[i] - knee[i];
            }
            placeFrom(end, straight, re, pe);
            ArcTimesRest(rm, t, reach, middle.restRotation);
            placeFrom(middle, knee, rm, pm);
        }
        else
        {
            ArcTimesRest(rm, t, lower, middle.restRotation);
            // The target is too near and the limb folds back. The end keeps its target and the
            // middle joint is placed backwards from it, through the lower bone expressed in the
            // middle joint's own frame, so any mismatch in length falls at the knee and not at the
            // end.
            float inverse[4] = {-middle.restRotation[0], -middle.restRotation[1], -middle.restRotation[2],
                                middle.restRotation[3]};
            float back[3], oa[3], sum[3];
            Rotate(back, inverse, t);
            for (int i = 0; i < 3; ++i)
                sum[i] = middle.offsetA[i] * s + back[i];
            Rotate(oa, rm, sum);
            for (int i = 0; i < 3; ++i)
                pm[i] = ee[i] - oa[i];
        }
        // Written only now because the stretched case above still changes pe.
        Apply(root, pb, rb);
        Apply(middle, pm, rm);
        Apply(end, pe, re);
        for (int32_t c = 0; c < root.childCount; ++c)
            Segment(root.firstChild + c, m, pb, rb, depth + 1);
        for (int32_t c = 0; c < middle.childCount; ++c)
            Segment(middle.firstChild + c, e, pm, rm, depth + 1);
    }
};

} // namespace

// Poses the body at a time held within the animation: negative or NaN becomes 0, and a time past
// the end holds the last frame instead of looping.
void cBakedAnim::ApplyPose(float time, BakedPoseBody& body, bool blend, float keepWeight, float newWeight)
{
    // Touched even when there is nothing to pose, so a request for it still counts as recent use
    // when the cache chooses what to drop.
    Touch();
    if (Data().empty() || body.joints.empty())
        return;
    const float duration = GetDuration();
    const float t = std::isnan(time) || time < 0 ? 0.0f : std::min(time, duration);
    Sampler s{*this, body};
    s.blend = blend;
    s.keepWeight = keepWeight;
    s.newWeight = newWeight;
    s.mask = Data().data() + BakedLayout::kMask;
    // Joints are solved in the creature's own frame, so the world's up direction is turned into it
    // for the ground shift.
    CreatureAnim::QuatRotateInverse(s.up, body.orientation, body.worldUp);
    s.groundHeight = body.groundHeight;
    FindFrames(t, s.lo, s.hi);
    if (s.hi != s.lo)
    {
        const float span = FrameTime(s.hi) - FrameTime(s.lo);
        // Frames at 0.2 and 0.4 with t = 0.25 give 0.25, a quarter of the way to the later one.
        s.lerp = span != 0 ? (t - FrameTime(s.lo)) / span : 0.0f;
    }
    else
        s.hi = s.lo;
    const float origin[3] = {0, 0, 0};
    const float identity[4] = {0, 0, 0, 1};
    s.Walk(0, origin, identity, 0);
}

} // namespace ProceduralAnim
