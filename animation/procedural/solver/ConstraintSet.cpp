// The body solver's constraint set: chain links along the spine runs, pins, limb links and
// range links, the shape groups of rigid parts and bend links, rebuilt whenever the set of
// targeted joints changed; and the lists of links the second relaxation step projects
// together.

#include "animation/procedural/solver/BodySolver.h"
#include "animation/procedural/solver/SolverMaths.h"
#include "animation/runtime/bodies/CreatureInstance.h"
#include "animation/runtime/rigs/CreatureRig.h"

#include <algorithm>
#include <cmath>

namespace ProceduralAnim::BodySolver {

using namespace SolverMaths;

namespace {

using Links = std::vector<BodySolverLink>;

int32_t StateOf(const CreatureJoint& j)
{
    return j.solver.driveState.State();
}

// The reference holds only until the next Add, which may move the whole vector.
BodySolverLink& Add(Links& links)
{
    links.emplace_back();
    return links.back();
}

// One chain link over at most 256 segments from f towards t; returns the joint reached.
CreatureJoint* AddChainPiece(Links& links, CreatureJoint* f, CreatureJoint* t)
{
    float path = 0;
    int32_t steps = 0;
    CreatureJoint* r = f;
    while (r != t && steps < kMaxNodesPerRangeLink && r->parent)
    {
        // Adds the segment of the joint being left, not of the one reached. Segments 2 and 3 on f
        // and its parent give a path of 5 in two steps.
        path += r->solver.restSegmentLength;
        r = r->parent;
        ++steps;
    }
    const float straight = Dist3(r->solver.animatedParticle, f->solver.animatedParticle);
    const bool linear = SolverSettings().solverLinearRange != 0;
    BodySolverLink& link = Add(links);
    // jointA is the end nearer the root, which is why LinkChains makes the link the outgoing one
    // of r and the incoming one of f.
    link.Init(r, f, linear ? straight : path, BodySolverLink::kChain | BodySolverLink::kRange);
    link.segmentCount = steps;
    link.straightRestDistance = straight;
    if (!linear)
    {
        // g is the rest / current ratio in the animated pose, and the band is laid out to leave
        // that pose uncorrected. Path 5 over straight distance 4 gives g = 1.25, low 0.74, high
        // 5.01 and widths 0.5 and 0.7, so ratios from 1.24 to 4.31 are free.
        const float g = path / std::max(straight, 1e-8f);
        const float low = std::min(0.8f, g - 0.5f) - 0.01f;
        const float high = std::max(g + 0.7f, 5.0f) + 0.01f;
        // The first term shares the band out so that the two rounded corners cannot overlap; the
        // last keeps low - lowWidth above zero.
        const float lowWidth = std::min({(high - low) * 0.5f / (0.7f + 0.5f), 0.5f, low - 1e-6f});
        const float highWidth = std::min((high - low) * 0.7f / (0.7f + 0.5f), 0.7f);
        link.SetRange(low, high, lowWidth, highWidth);
    }
    return r;
}

// The chain links of the spine run that starts at b (none when the run is empty).
int32_t AddSpineRun(Links& links, CreatureJoint* b)
{
    CreatureJoint* passed = b;
    // Climbs through parents in state 2 or 3, stopping below the root.
    while (passed->parent && passed->parent->parent &&
           (StateOf(*passed->parent) == 2 || StateOf(*passed->parent) == 3))
        passed = passed->parent;
    CreatureJoint* failing = passed->parent;
    // The joint that stopped the climb still ends the run, unless it is the root. For b below a
    // state 2 joint below a state 1 joint, the run reaches the state 1 joint; if the root comes
    // next instead, it ends at the state 2 joint.
    CreatureJoint* end = failing && failing->parent ? failing : passed;
    if (end == b)
        return 0;
    int32_t added = 0;
    CreatureJoint* start = b;
    // Long runs are cut into consecutive links: 600 segments give links of 256, 256 and 88.
    while (start != end)
    {
        CreatureJoint* reached = AddChainPiece(links, start, end);
        ++added;
        if (reached == start)
            break;
        start = reached;
    }
    return added;
}

// The chain links come first, so linkFirst names one whenever the joint starts a run; the pins
// follow.
void AddSpineLinks(Links& links, CreatureJoint& j)
{
    JointSolverFields& s = j.solver;
    switch (s.driveState.State())
    {
    case 0:
        AddSpineRun(links, &j);
        break;
    case 1:
        if (AddSpineRun(links, &j) == 0)
            Add(links).Init(&j, s.particle, 0, &j, s.particle, 0, 0, BodySolverLink::kInactive);
        s.activeChildCount = 1;
        break;
    default:
    {
        const uint8_t via = s.driveState.viaChild;
        // Runs from below climb through joints in states 2 and 3, so with a spine child on the
        // driving path the run is left to the joints beneath.
        const bool spineChild = via < ChildCount(j) && IsSpine(*Child(j, via));
        if (!spineChild)
            AddSpineRun(links, &j);
        break;
    }
    }
    if (s.driveState.Targeted())
        Add(links).Init(&j, s.targetParticle, 0, &j, s.particle, 1 - kRelaxScaleStart, 0, BodySolverLink::kTargetPin);
    // Init sets linked, so the chain link or target pin added just above already counts here.
    if (!SolverSettings().solverBendMode && s.linked)
        Add(links).Init(&j, s.animatedParticle, 0, &j, s.particle, kRelaxScaleStart, 0, BodySolverLink::kAnchorPin);
}

// Measures the same height as ProjectTriangleTarget, with the same collinearity limit, so an
// undeformed triangle gives zero error.
void SetTriangleTarget(ShapeVertex& out, const float* a, const float* b, const float* g)
{
    float ab[3], ag[3], n[3], m[3];
    Sub3(ab, b, a);
    Sub3(ag, g, a);
    Cross3(n, ab, ag);
    Cross3(m, n, ab);
    NormalizeSafe3(m, m);
    out.target = Dot3(m, ag);
    out.valid = LenSq3(n) > 1e-5f ? 1 : 0;
}

// Must keep the normal and sign convention of ProjectFace, or rest shapes would be pulled apart.
void SetFaceTarget(ShapeVertex& out, const float* a, const float* b, const float* g, const float* d)
{
    float ab[3], ag[3], ad[3], n[3];
    Sub3(ab, b, a);
    Sub3(ag, g, a);
    Cross3(n, ab, ag);
    out.valid = LenSq3(n) > 1e-5f ? 1 : 0;
    NormalizeSafe3(n, n);
    Sub3(ad, d, a);
    out.target = Dot3(n, ad);
}

// Takes three or four vertices. The order of the calls below must match ProjectShape's triangle
// calls and kFaces, because each target is stored under its face index.
void MakeGroup(BodySolverLink& record, CreatureJoint* const* v, int32_t count)
{
    record.vertexCount = count;
    for (int32_t i = 0; i < count; ++i)
        record.vertices[i].joint = v[i];
    const auto p = [&](int32_t i) { return v[i]->solver.animatedParticle; };
    if (count == 3)
    {
        SetTriangleTarget(record.vertices[0], p(0), p(1), p(2));
        SetTriangleTarget(record.vertices[1], p(1), p(2), p(0));
        SetTriangleTarget(record.vertices[2], p(2), p(0), p(1));
        return;
    }
    SetFaceTarget(record.vertices[0], p(0), p(1), p(2), p(3));
    SetFaceTarget(record.vertices[1], p(0), p(3), p(1), p(2));
    SetFaceTarget(record.vertices[2], p(0), p(2), p(3), p(1));
    SetFaceTarget(record.vertices[3], p(1), p(3), p(2), p(0));
}

// The shape groups of j's children; returns the number of active children.
int32_t AddShapeGroups(Links& links, CreatureJoint& j)
{
    // Links the active children to one another and hangs a shape on some of those links. Four
    // active children give links 1-2, 1-3, 2-3, 1-4 and 2-4, with tetrahedra on 1-2 (j, 1, 2, 3)
    // and 1-4 (j, 1, 2, 4).
    constexpr uint32_t kGroupLink = BodySolverLink::kNoPlain | BodySolverLink::kChildToChild | BodySolverLink::kGroup;
    const auto addLink = [&links](CreatureJoint* a, CreatureJoint* b) {
        const float rest = Dist3(a->solver.animatedParticle, b->solver.animatedParticle);
        Add(links).Init(a, b, rest, kGroupLink);
        // An index and not a reference, since later additions may move the records before
        // pairRecord is used.
        return links.size() - 1;
    };
    CreatureJoint* first = nullptr;
    CreatureJoint* second = nullptr;
    size_t pairRecord = 0;
    int32_t active = 0;
    const int32_t children = ChildCount(j);
    for (int32_t k = 0; k < children; ++k)
    {
        CreatureJoint* c = Child(j, k);
        if (StateOf(*c) == 4)
            continue;
        ++active;
        if (active == 1)
            first = c;
        else if (active == 2)
        {
            second = c;
            pairRecord = addLink(first, second);
        }
        else
        {
            const size_t firstRecord = addLink(first, c);
            addLink(second, c);
            CreatureJoint* v[4] = {&j, first, second, c};
            // The third active child completes the shape on the first pair's link; later ones use
            // their own link to the first child.
            MakeGroup(links[active == 3 ? pairRecord : firstRecord], v, 4);
        }
    }
    // With exactly two active children the shape is a triangle with the parent. With one there is
    // neither link nor shape.
    if (active == 2)
    {
        CreatureJoint* v[3] = {&j, first, second};
        MakeGroup(links[pairRecord], v, 3);
    }
    return active;
}

// Expects a joint with a parent, which RebuildLinks ensures by skipping index 0. The joint's own
// link is added before its group links because BuildLinkLists relies on that order.
void AddLimbLinks(Links& links, CreatureJoint& j)
{
    JointSolverFields& s = j.solver;
    CreatureJoint* p = j.parent;
    const bool stateOne = s.driveState.State() == 1;
    if (!p->parent || IsSpine(*p))
    {
        // A zero-length link from the joint to itself. It has no distance to correct and serves to
        // carry the list that BuildLinkLists hangs on a kList link.
        if (stateOne)
            Add(links).Init(&j, &j, 0, BodySolverLink::kList | BodySolverLink::kParentToChild | BodySolverLink::kGroup);
    }
    else
    {
        uint32_t flags = BodySolverLink::kParentToChild | BodySolverLink::kGroup | (stateOne ? BodySolverLink::kList : 0);
        // A parent in state 1 has a kList link of its own, and BuildLinkLists puts this link into
        // that list as the child's first one.
        if (StateOf(*p) == 1)
            flags |= BodySolverLink::kNoPlain;
        Add(links).Init(p, &j, s.restSegmentLength, flags);
    }
    s.activeChildCount = AddShapeGroups(links, j);
    if (!s.driveState.Targeted())
        return;
    float sum = s.restSegmentLength;
    CreatureJoint* lastPassed = nullptr;
    CreatureJoint* lastDriven = nullptr;
    CreatureJoint* w = p;
    // Climbs to the nearest spine ancestor w, adding up the limb's rest path. lastPassed ends as
    // the topmost limb joint and lastDriven as the topmost one in state 2; w is null when no spine
    // joint is met.
    while (w && !IsSpine(*w))
    {
        sum += w->solver.restSegmentLength;
        lastPassed = w;
        if (StateOf(*w) == 2)
            lastDriven = w;
        w = w->parent;
    }
    if (lastPassed && lastDriven)
    {
        const float* e = lastPassed->solver.animatedParticle;
        float oe[3];
        Sub3(oe, s.animatedParticle, e);
        const float oeSq = LenSq3(oe);
        bool straight = true;
        for (CreatureJoint* x = p; x && x != lastDriven->parent; x = x->parent)
        {
            float we[3], c[3];
            Sub3(we, x->solver.animatedParticle, e);
            Cross3(c, we, oe);
            // Compares squared sines: 0.01 allows a sine of 0.1, about 5.7 degrees off the line
            // from the limb's top to the joint. One joint outside it leaves the whole stretch
            // unmarked.
            if (LenSq3(c) > LenSq3(we) * kStraightTolerance * oeSq)
                straight = false;
        }
        if (straight)
            for (CreatureJoint* x = p; x && x != lastDriven->parent; x = x->parent)
                x->solver.straightChainNode = 1;
    }
    // Limbs that reach no spine joint, or whose spine joint is the root, get no range link.
    if (w && w->parent)
    {
        const bool linear = SolverSettings().solverLinearRange != 0;
        const float rest = linear ? Dist3(w->solver.animatedParticle, s.animatedParticle) : sum;
        BodySolverLink& link = Add(links);
        link.Init(w, &j, rest, BodySolverLink::kParentToChild | BodySolverLink::kGain | BodySolverLink::kRange);
        ++s.rangeLinkCount;
        // Replaces the weight Init took from the spine joint's inverse mass, and must therefore
        // follow Init.
        link.weightSourceA = link.weightA = kLimbSlack;
        // Lets the limb fold but not overstretch. With a rest path of 6, a distance of 3 has ratio
        // 2 and is free, while a distance of 7.5 has ratio 0.8 and is pulled in.
        if (!linear)
            link.SetRange(1, 10, 0.2f, 0.3f);
    }
}

} // namespace

// Stores pointers into the link vector, so it must run again after any growth. Where several chain
// links leave one joint, as at a fork, the last in the vector wins.
void LinkChains(cCreatureInstance& instance)
{
    for (CreatureJoint& j : instance.joints)
    {
        j.solver.inChainLink = nullptr;
        j.solver.outChainLink = nullptr;
    }
    for (BodySolverLink& link : instance.solverState.links)
        if (link.flags & BodySolverLink::kChain)
        {
            link.jointA->solver.outChainLink = &link;
            link.jointB->solver.inChainLink = &link;
        }
}

void RebuildLinks(cCreatureInstance& instance)
{
    Links& links = instance.solverState.links;
    links.clear();
    for (size_t i = 1; i < instance.joints.size(); ++i)
    {
        CreatureJoint& j = instance.joints[i];
        // Link fields of a skipped joint are not written here, so they must already hold the 0 and
        // -1 that ResetFrame gives.
        if (StateOf(j) == 4)
            continue;
        const size_t before = links.size();
        if (IsSpine(j))
            AddSpineLinks(links, j);
        else
            AddLimbLinks(links, j);
        // Each joint's links lie together, so a first index and a count describe them, and indices
        // stay valid when the vector moves.
        j.solver.linkCount = int32_t(links.size() - before);
        j.solver.linkFirst = j.solver.linkCount > 0 ? int32_t(before) : -1;
    }
    LinkChains(instance);
    if (!SolverSettings().BendActive())
        return;
    // Bend links follow all the joints' own ranges and are counted in none of them.
    const size_t firstBend = links.size();
    for (CreatureJoint& j : instance.joints)
        if (j.solver.inChainLink && j.solver.outChainLink)
            Add(links).Init(&j, j.solver.animatedParticle, 0, &j, j.solver.particle, 0.5f, 0,
                            BodySolverLink::kBend | BodySolverLink::kRange);
    // Renews the chain pointers after the growth, before the next loop follows them.
    LinkChains(instance);
    for (size_t k = firstBend; k < links.size(); ++k)
    {
        BodySolverLink& link = links[k];
        const JointSolverFields& b = link.jointB->solver;
        const float* e = b.inChainLink->jointA->solver.animatedParticle;
        float pe[3], le[3];
        Sub3(pe, link.pointA, e);
        Sub3(le, b.outChainLink->jointB->solver.animatedParticle, e);
        const float x = pe[1] * le[2] - pe[2] * le[1];
        link.side = x < 1e-6f ? -1 : (x > 1e-6f ? 1 : 0);
    }
}

// Every link has one listNext and so may join one list at most. That holds because a child's first
// link goes to its parent's list and a joint's own list starts at its second link.
void BuildLinkLists(cCreatureInstance& instance)
{
    Links& links = instance.solverState.links;
    for (BodySolverLink& link : links)
    {
        link.listHead = nullptr;
        link.listNext = nullptr;
    }
    for (BodySolverLink& link : links)
    {
        if (!(link.flags & BodySolverLink::kList))
            continue;
        CreatureJoint& b = *link.jointB;
        BodySolverLink* last = nullptr;
        const auto append = [&](BodySolverLink* member) {
            if (last)
                last->listNext = member;
            else
                link.listHead = member;
            last = member;
        };
        const int32_t children = ChildCount(b);
        for (int32_t k = 0; k < children; ++k)
        {
            const JointSolverFields& c = Child(b, k)->solver;
            // Only the first link counts: for a limb child with a link to its parent, that is the
            // one.
            if (c.linkCount > 0)
                append(&links[size_t(c.linkFirst)]);
        }
        // Starts at 1 because link 0 is the kList link that carries the list. The kGroup test
        // leaves out the range link.
        for (int32_t k = 1; k < b.solver.linkCount; ++k)
        {
            BodySolverLink* member = &links[size_t(b.solver.linkFirst + k)];
            if (member->flags & BodySolverLink::kGroup)
                append(member);
        }
        if (last)
            last->listNext = nullptr;
    }
}

} // namespace ProceduralAnim::BodySolver
