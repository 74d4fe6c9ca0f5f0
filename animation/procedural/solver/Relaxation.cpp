// The body solver's two relaxation steps: distance, chain and pin links first, then the group
// links with their link lists and the triangle and tetrahedron shape groups. Position based:
// every projection moves its particles directly, weighted by the link's weights.

#include "animation/procedural/solver/BodySolver.h"
#include "animation/procedural/solver/SolverMaths.h"
#include "animation/runtime/bodies/CreatureInstance.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace ProceduralAnim::BodySolver {

using namespace SolverMaths;

namespace {

// Takes one projection from the budget. A negative kProjectionLimit means no limit; with a limit
// of 3 the fourth call returns false and leaves the count at 3.
bool Counts(int32_t& projected)
{
    if (kProjectionLimit >= 0 && projected >= kProjectionLimit)
        return false;
    ++projected;
    return true;
}

} // namespace

void ProjectLink(BodySolverLink& link, float stiffness)
{
    if ((link.flags & BodySolverLink::kBend) && SolverSettings().BendActive())
        link.ProjectArc(stiffness);
    else
        link.ProjectDistance(stiffness);
}

// The cached deltas are a snapshot: projections move the points afterwards, so the cache has to be
// refreshed at the start of an iteration.
void RefreshLinkCache(cCreatureInstance& instance)
{
    for (BodySolverLink& link : instance.solverState.links)
    {
        float d[3];
        Sub3(d, link.pointB, link.pointA);
        const float q = LenSq3(d);
        if (q > kMinLengthSq)
        {
            Copy3(link.cachedDelta, d);
            link.cachedInvLength = InvLength(q);
        }
        else
        {
            // For coincident ends the zero delta makes products of delta and inverse length 0, so
            // the large finite inverse does no harm.
            Zero3(link.cachedDelta);
            link.cachedInvLength = 1000000.0f;
        }
    }
}

// The first matching flag decides the weight. Without bending, anchor and target pins share 1
// between them: a relaxScale of 0.3 gives 0.3 and 0.7. With bending, the target pin and the bend
// link split 1 by the stiffness of their joint B.
void UpdateLinkWeights(cCreatureInstance& instance)
{
    const BodySolverState& state = instance.solverState;
    const bool bend = SolverSettings().BendActive();
    for (BodySolverLink& link : instance.solverState.links)
    {
        if (link.flags & BodySolverLink::kGain)
        {
            // A weight of 0 marks an end that must not move and is left at 0.
            if (link.weightA != 0)
                link.weightA = (1 - state.relaxScale) * kPinGain;
        }
        else if (link.flags & BodySolverLink::kAnchorPin)
        {
            if (!bend)
                link.weightB = state.relaxScale;
        }
        else if (link.flags & BodySolverLink::kTargetPin)
            link.weightB = bend ? 1 - link.jointB->solver.bendStiffness : 1 - state.relaxScale;
        else if (link.flags & BodySolverLink::kBend)
        {
            if (bend)
                link.weightB = link.jointB->solver.bendStiffness;
        }
    }
}

// Returns the smallest cosine between consecutive chain links, or 1 when no joint qualifies, and
// adapts relaxScale to it. Curved links are left out, since their ends do not show a bend at the
// joint.
float SharpestChainBend(cCreatureInstance& instance)
{
    float smallest = 1.0f;
    for (const CreatureJoint& j : instance.joints)
    {
        const BodySolverLink* in = j.solver.inChainLink;
        if (!in || (in->flags & BodySolverLink::kCurved))
            continue;
        const BodySolverLink* out = j.solver.outChainLink;
        if (out)
        {
            // At the last joint of a chain that starts right below the root, the root's own
            // tangent stands in for the missing neighbour; the minus sign makes both directions
            // run the same way.
            if (out->flags & BodySolverLink::kCurved)
                continue;
            smallest = std::min(smallest, Dot3(out->cachedDelta, in->cachedDelta) * out->cachedInvLength *
                                              in->cachedInvLength);
        }
        else if (in->jointA->parent && !in->jointA->parent->parent)
        {
            float r[3];
            Rotate(r, in->jointA->parent->solver.solvedRotation, in->upperTangentDir);
            smallest = std::min(smallest, -Dot3(r, in->cachedDelta) * in->cachedInvLength);
        }
    }
    // A cosine equal to kRelaxScaleCosRef leaves the scale as it is; 0.1 above it multiplies the
    // scale by 1 - 0.1 * kRelaxScaleGain. The change compounds over the iterations, so the clamp
    // is what bounds it.
    float& scale = instance.solverState.relaxScale;
    scale = std::clamp(scale * (1 - (smallest - kRelaxScaleCosRef) * kRelaxScaleGain), kRelaxScaleMin,
                       kRelaxScaleMax);
    return smallest;
}

void UpdateBendStiffness(cCreatureInstance& instance)
{
    for (BodySolverLink& link : instance.solverState.links)
    {
        if (!(link.flags & BodySolverLink::kBend))
            continue;
        JointSolverFields& b = link.jointB->solver;
        const BodySolverLink* out = b.outChainLink;
        const BodySolverLink* in = b.inChainLink;
        if (!out || !in)
            continue;
        // The x component of in cross out; its sign tells which way the joint bends in the yz
        // plane.
        const float w = out->cachedDelta[2] * in->cachedDelta[1] - out->cachedDelta[1] * in->cachedDelta[2];
        float a = kBendStiffnessBase;
        if (w != 1e-6f && link.side != 0)
        {
            const int32_t sign = w < 1e-6f ? -1 : 1;
            const float now = Dot3(out->cachedDelta, in->cachedDelta) * out->cachedInvLength * in->cachedInvLength;
            const float rest = Dot3(in->restDirection, out->restDirection);
            // Bending further on the rest side costs the plain difference of cosines. On the wrong
            // side the path leads through straight: with rest 0.9 and now 0.7, the values are 0.2
            // on the right side and 2 - 1.6 = 0.4 on the other.
            a = sign == link.side ? std::fabs(now - rest) : 2 - std::fabs(rest + now);
            a += kBendStiffnessBase;
        }
        b.bendStiffness = std::min(std::max(kBendStiffnessBase + a, kBendStiffnessBase), kBendStiffnessMax);
    }
}

// Starts from fixed values, so scale and stiffness do not carry over from an earlier call. Group
// links are left to RelaxGroups.
void Relax(cCreatureInstance& instance)
{
    BodySolverState& state = instance.solverState;
    const BodySolverSettings& settings = SolverSettings();
    state.relaxScale = kRelaxScaleStart;
    for (CreatureJoint& j : instance.joints)
        j.solver.bendStiffness = kBendStiffnessBase;
    std::vector<BodySolverLink>& links = state.links;
    const int32_t n = int32_t(links.size());
    if (settings.solverCachedMode)
    {
        // The order matters: stiffness and scale are computed from the fresh cache, and the
        // weights from them, before a link is projected. Links run from last to first, and each
        // sees the particles already moved by those before it.
        for (int32_t it = 0; it < kRelaxIterations; ++it)
        {
            RefreshLinkCache(instance);
            if (settings.solverBendMode)
                UpdateBendStiffness(instance);
            else
                SharpestChainBend(instance);
            UpdateLinkWeights(instance);
            for (int32_t k = n - 1; k >= 0; --k)
            {
                BodySolverLink& link = links[size_t(k)];
                if (link.flags & (BodySolverLink::kGroup | BodySolverLink::kInactive))
                    continue;
                ProjectLink(link, 1);
            }
        }
        return;
    }
    int32_t projected = 0;
    for (int32_t it = 0; it < kRelaxIterations; ++it)
    {
        UpdateLinkWeights(instance);
        for (int32_t k = n - 1; k >= 0; --k)
        {
            BodySolverLink& link = links[size_t(k)];
            if (link.flags & BodySolverLink::kGroup)
                continue;
            // The budget is charged before the inactive check, so inactive links use it up as
            // well.
            if (!Counts(projected))
                return;
            if (link.flags & BodySolverLink::kInactive)
                continue;
            ProjectLink(link, 1);
        }
        // The new scale takes effect in the next iteration's weights; the first iteration works
        // with kRelaxScaleStart.
        SharpestChainBend(instance);
    }
}

// Turns a number into a permutation by reading it in mixed radix, one swap per digit. For k = 3,
// iteration 0 and subPass 2 the number is 1: swapping slots 2 and 1, then 1 and 0, turns 0,1,2
// into 2,0,1.
void PermuteList(int32_t* order, int32_t k, int32_t iteration, int32_t subPass)
{
    if (k <= 0)
        return;
    uint32_t modulus = 2147483647u;
    // Reducing by k! keeps one number per permutation. 12! is the largest factorial that fits in
    // 32 bits, so longer lists use a fixed modulus.
    if (k <= 12)
    {
        modulus = 1;
        for (int32_t f = 2; f <= k; ++f)
            modulus *= uint32_t(f);
    }
    const int64_t raw = int64_t(2 - 1) * iteration + subPass - 1;
    int64_t m = raw % int64_t(modulus);
    if (m < 0)
        m += modulus;
    for (int32_t n = k; n >= 1; --n)
    {
        std::swap(order[n - 1], order[m % n]);
        m /= n;
    }
}

// Returns the number of completed iterations, which is below kSecondPassIterations when the budget
// runs out midway.
int32_t RelaxGroups(cCreatureInstance& instance)
{
    BodySolverState& state = instance.solverState;
    std::vector<BodySolverLink>& links = state.links;
    const int32_t n = int32_t(links.size());
    BodySolverLink* gathered[kMaxListLinks];
    int32_t order[kMaxListLinks];
    int32_t projected = 0;
    int32_t it = 0;
    for (; it < kSecondPassIterations; ++it)
    {
        if (SolverSettings().solverCachedMode)
            RefreshLinkCache(instance);
        for (int32_t g = n - 1; g >= 0; --g)
        {
            BodySolverLink& group = links[size_t(g)];
            if (!(group.flags & BodySolverLink::kGroup))
                continue;
            // Keeps a group link from pulling on a joint that hangs directly off the spine.
            if (group.jointA->parent && IsSpine(*group.jointA->parent))
                group.weightA = 0;
            if (group.flags & BodySolverLink::kList)
            {
                const int32_t passes = 1 + kGroupSubIterationsExtra;
                for (int32_t j = 0; j < passes; ++j)
                {
                    int32_t k = 0;
                    // Members beyond kMaxListLinks are not projected, which keeps both local
                    // arrays in bounds.
                    for (BodySolverLink* m = group.listHead; m && k < kMaxListLinks; m = m->listNext)
                        gathered[k++] = m;
                    for (int32_t p = 0; p < k; ++p)
                        order[p] = p;
                    // The first pass keeps list order; later ones shuffle it so that the same link
                    // does not always have the last word.
                    if (j > 0)
                        PermuteList(order, k, it, j);
                    // Stiffness rises to 1 on the last pass: three passes use 1/3, 1/2 and 1.
                    const float stiffness = 1.0f / float(passes - j);
                    for (int32_t p = 0; p < k; ++p)
                    {
                        BodySolverLink& member = *gathered[order[p]];
                        if (!Counts(projected))
                            return it;
                        if (member.flags & BodySolverLink::kInactive)
                            continue;
                        ProjectLink(member, stiffness);
                    }
                    if (!Counts(projected))
                        return it;
                    if (!(group.flags & (BodySolverLink::kInactive | BodySolverLink::kNoPlain)))
                        ProjectLink(group, 1);
                }
            }
            else if (!(group.flags & BodySolverLink::kNoPlain))
            {
                if (!Counts(projected))
                    return it;
                if (!(group.flags & BodySolverLink::kInactive))
                    ProjectLink(group, 1);
            }
        }
        // Shapes follow once all group links of the iteration are done, and they do not draw on
        // the projection budget.
        for (int32_t g = n - 1; g >= 0; --g)
            if (links[size_t(g)].flags & BodySolverLink::kGroup)
                links[size_t(g)].ProjectShape(it);
    }
    return it;
}

} // namespace ProceduralAnim::BodySolver
