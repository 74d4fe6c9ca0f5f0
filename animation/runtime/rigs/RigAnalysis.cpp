// The analyses of a finished skeleton: chain bases, lengths, leg planes, spine, bounds,
// lowest points, chain groups and limb chains. Every walk up the parent links stops at an
// index outside the rig and after at most 255 steps.

#include "animation/procedural/ProceduralAnimServices.h"
#include "animation/runtime/maths/AnimMaths.h"
#include "animation/runtime/rigs/CreatureRig.h"
#include "graphics/core/maths/Vector.h"

#include <algorithm>
#include <cmath>

namespace {

// Ends a parent walk even when the links form a cycle; a finished rig holds at most 255 blocks, so
// its real chains fit.
constexpr int32_t kMaxWalk = 255;

bool IsChainStop(const RigBlock& block)
{
    return (block.capabilities.flags & kCapFlagSpin) != 0;
}

// The block's pivot in rig space: position + R(q) pivot.
void PivotWorld(const RigBlock& block, float out[3])
{
    float rotated[3];
    QuaternionRotateVector3(rotated, block.orientation, block.pivot);
    for (int i = 0; i < 3; ++i)
        out[i] = block.position[i] + rotated[i];
}

float PivotDistance(const RigBlock& a, const RigBlock& b)
{
    float pa[3], pb[3];
    PivotWorld(a, pa);
    PivotWorld(b, pb);
    return Vector3Distance(pa, pb);
}

} // namespace

// Blocks must already be in their final order, since the table stores positions in the list. When
// two blocks share a fileIndex the later one wins, and a fileIndex outside 0 to 254 gets no entry.
void cCreatureRig::RebuildJointTable()
{
    for (int32_t& entry : blockIndexTable)
        entry = -1;
    for (size_t i = 0; i < blocks.size(); ++i)
    {
        const int32_t id = blocks[i].fileIndex;
        if (id >= 0 && id < kRigMaxBlocks)
            blockIndexTable[id] = int32_t(i);
    }
}

// A spin block is its own base. Another block walks up to the first spin block, or to block 0 when
// none lies on the way; without a valid parent it is its own base too. ComputeLengths measures
// from these bases, so they must be set first.
void cCreatureRig::FindChainBases()
{
    for (size_t i = 0; i < blocks.size(); ++i)
    {
        RigBlock& block = blocks[i];
        if (IsChainStop(block))
        {
            block.chainBase = int32_t(i);
            continue;
        }
        int32_t j = int32_t(i);
        for (int32_t step = 0; step < kMaxWalk; ++step)
        {
            const int32_t parent = blocks[size_t(j)].parentIndex;
            if (!IsBlock(parent))
                break;
            j = parent;
            if (j == 0 || IsChainStop(blocks[size_t(j)]))
                break;
        }
        block.chainBase = j;
    }
}

// Measures each block against its chain base in two ways: straight from position to position, and
// along the parent links from pivot to pivot.
void cCreatureRig::ComputeLengths()
{
    maxPathLength = 0;
    maxFootPathLength = 0;
    for (size_t i = 0; i < blocks.size(); ++i)
    {
        RigBlock& block = blocks[i];
        const int32_t base = IsBlock(block.chainBase) ? block.chainBase : int32_t(i);
        const RigBlock& baseBlock = blocks[size_t(base)];
        // The floors of 0.01 here and on the path keep both lengths positive, even for a base
        // measured against itself.
        block.straightLength = std::max(Vector3Distance(block.position, baseBlock.position), 0.01f);
        float path = 0;
        int32_t j = int32_t(i);
        for (int32_t step = 0; step < kMaxWalk && j != base; ++step)
        {
            const int32_t parent = blocks[size_t(j)].parentIndex;
            if (!IsBlock(parent))
                break;
            path += PivotDistance(blocks[size_t(j)], blocks[size_t(parent)]);
            j = parent;
        }
        block.pathLength = std::max(path, 0.01f);
        // A block level with or above its base gets 1e-6 instead of a zero or negative drop.
        block.dropHeight = std::max(baseBlock.position[2] - block.position[2], 1e-6f);
        // The blend leans towards the path: a straight length of 0.8 and a path of 1.0 give 0.3 +
        // 0.625 = 0.925.
        block.reach = 0.375f * block.straightLength + 0.625f * block.pathLength;
        maxPathLength = std::max(maxPathLength, block.pathLength);
        if (block.capabilities.flags & kCapFlagFoot)
            maxFootPathLength = std::max(maxFootPathLength, block.pathLength);
    }
}

// Reads pathLength, so ComputeLengths must have run; a rig without feet gives 0 rather than a
// division by zero.
float cCreatureRig::AverageFootPathLength() const
{
    float sum = 0;
    int32_t count = 0;
    for (const RigBlock& block : blocks)
    {
        if (block.capabilities.flags & kCapFlagFoot)
        {
            sum += block.pathLength;
            ++count;
        }
    }
    return count ? sum / float(count) : 0.0f;
}

// Finds the foot that a limb joint reaches (reachRoot) and the bend of the chain between them.
// Feet name themselves, the main loop passes that index up from child to parent, and bend works
// out the vectors once a child's reachRoot is settled. Relies on parents coming before children
// and on block.index matching the position in the list.
void cCreatureRig::BuildLegPlanes()
{
    const int32_t n = int32_t(blocks.size());
    auto bend = [&](int32_t jointIndex) {
        RigBlock& joint = blocks[size_t(jointIndex)];
        if (!IsBlock(joint.reachRoot))
            return;
        // The list from the chain root up to the joint.
        std::vector<int32_t> path;
        // reachRoot is the low end of the chain, so the walk climbs from the foot to the joint. If
        // it never meets the joint, nothing is written.
        int32_t k = joint.reachRoot;
        for (int32_t step = 0; step < kMaxWalk && IsBlock(k); ++step)
        {
            path.push_back(k);
            if (k == jointIndex)
                break;
            k = blocks[size_t(k)].parentIndex;
        }
        if (path.empty() || path.back() != jointIndex)
            return;
        // The middle is the entry at half the list size: foot 9, block 8 and joint 7 make three
        // entries, and entry 1, block 8, is taken. A chain of one block uses its chain base
        // instead.
        int32_t middle;
        if (path.size() <= 1)
            middle = IsBlock(joint.chainBase) ? joint.chainBase : jointIndex;
        else
            middle = path[path.size() / 2];
        RigBlock& mid = blocks[size_t(middle)];
        const RigBlock& root = blocks[size_t(joint.reachRoot)];
        float pj[3], pm[3], pr[3];
        PivotWorld(joint, pj);
        PivotWorld(mid, pm);
        PivotWorld(root, pr);
        joint.middleJoint = middle;
        // These are the sides of one triangle: joint to middle, middle to foot and joint to foot.
        // The second is stored in the middle block, so a middle shared by several chains keeps the
        // values of the last one handled.
        for (int i = 0; i < 3; ++i)
        {
            joint.boneVector[i] = pm[i] - pj[i];
            mid.boneVector[i] = pr[i] - pm[i];
            joint.bendVector[i] = pr[i] - pj[i];
        }
        joint.boneLength = Vector3Length(joint.boneVector);
        mid.boneLength = Vector3Length(mid.boneVector);
        // Perpendicular to both bone vectors and not normalised; it shrinks to zero as the chain
        // straightens.
        Vector3Cross(mid.bendNormal, joint.boneVector, mid.boneVector);
    };
    for (RigBlock& block : blocks)
        if (!IsChainStop(block) && (block.capabilities.flags & kCapFlagFoot))
            block.reachRoot = block.index;
    // Children lie after their parents, so going from last to first settles a child's reachRoot
    // before its parent takes it over.
    for (int32_t j = n - 1; j >= 0; --j)
    {
        int32_t previous = -1;
        int32_t examined = 0;
        for (int32_t c = 0; c < n; ++c)
        {
            RigBlock& child = blocks[size_t(c)];
            if (c == j || child.parentIndex != j || IsChainStop(child))
                continue;
            // A foot ends the chain at itself, whatever lies below it. Among the other children
            // the first in index order that reaches a foot passes its index to the parent, and
            // later ones do not replace it.
            if (child.capabilities.flags & kCapFlagFoot)
                child.reachRoot = c;
            else if (!IsBlock(blocks[size_t(j)].reachRoot) && IsBlock(child.reachRoot))
                blocks[size_t(j)].reachRoot = child.reachRoot;
            if (++examined >= 2)
            {
                bend(previous);
                bend(c);
            }
            previous = c;
        }
        // A lone child never meets the two-child case in the loop, so its bend is worked out here.
        if (examined == 1)
            bend(previous);
    }
    // -3 still fails IsBlock, so such a child counts as having no chain; it only differs from the
    // default left on a child whose parent does reach a foot.
    for (int32_t j = 0; j < n; ++j)
        if (!IsBlock(blocks[size_t(j)].reachRoot))
            for (RigBlock& child : blocks)
                if (child.parentIndex == j && child.index != j && !IsBlock(child.reachRoot))
                    child.reachRoot = -3;
}

// Appends in index order with side 0 and does not clear the list, so entries already there stay.
void cCreatureRig::CollectSpineBlocks()
{
    for (size_t i = 0; i < blocks.size(); ++i)
        if (blocks[i].capabilities.flags & kCapFlagSpin)
            spineList.push_back({int32_t(i), 0});
}

// Lists the blocks from spineStart up to the root, then on through spin children on the other
// side. With 5 under 2, 2 under 0 and a spin child 7 also under 0, the list becomes 5, 2, 0, 7. An
// invalid spineStart leaves the earlier list in place.
void cCreatureRig::BuildSpine()
{
    if (!IsBlock(spineStart))
        return;
    spineList.clear();
    int32_t j = spineStart;
    int32_t left = -1;
    for (int32_t step = 0; step < kMaxWalk && IsBlock(j); ++step)
    {
        spineList.push_back({j, uint8_t(blocks[size_t(j)].leftHanded)});
        left = j;
        j = blocks[size_t(j)].parentIndex;
    }
    // Continue from the root into the first chain-stop child not just left.
    int32_t current = left;
    // The last entry but one is the child through which the root was reached; excluding it keeps
    // the walk from going back down the same branch.
    int32_t from = spineList.size() > 1 ? spineList[spineList.size() - 2].block : -1;
    for (size_t guard = 0; guard < blocks.size() && IsBlock(current); ++guard)
    {
        int32_t next = -1;
        for (size_t c = 0; c < blocks.size(); ++c)
            if (blocks[c].parentIndex == current && int32_t(c) != from && int32_t(c) != current &&
                IsChainStop(blocks[c]))
            {
                next = int32_t(c);
                break;
            }
        if (next < 0)
            break;
        spineList.push_back({next, uint8_t(blocks[size_t(next)].leftHanded)});
        from = current;
        current = next;
    }
}

// Needs the spine list and boundsExtent, whose y and z entries serve as body length and height.
// Without sided entries the whole list is one run; otherwise each unbroken run of sided entries is
// tagged by itself and the unsided ones are passed over.
void cCreatureRig::TagSpine()
{
    if (spineList.empty())
        return;
    bool sided = false;
    for (const RigSpineEntry& entry : spineList)
        sided |= entry.side != 0;
    const float length = std::max(boundsExtent[1], 1e-6f);
    const float bodySlope = std::max(boundsExtent[2], 1e-6f) / length;
    auto tag = [&](size_t first, size_t last) {
        const RigBlock& a = blocks[size_t(spineList[first].block)];
        const RigBlock& b = blocks[size_t(spineList[last].block)];
        const float dx = b.position[0] - a.position[0];
        const float dy = b.position[1] - a.position[1];
        const float dz = std::fabs(b.position[2] - a.position[2]);
        const float horizontal = std::max(std::sqrt(dx * dx + dy * dy), 1e-6f);
        // A run of fewer than three entries, or one steeper than the body, gets a single tag at
        // its lowest block; the others get one at both ends. For a body 2 long and 1 high the
        // limit is 0.5: a rise of 0.6 over 1.0 tags the lowest block, 0.4 tags the ends.
        if (last - first + 1 < 3 || dz / horizontal > bodySlope)
        {
            size_t lowest = first;
            for (size_t k = first; k <= last; ++k)
                if (blocks[size_t(spineList[k].block)].position[2] < blocks[size_t(spineList[lowest].block)].position[2])
                    lowest = k;
            blocks[size_t(spineList[lowest].block)].capabilities.Set(kCapabilityPsft, 1);
        }
        else
        {
            blocks[size_t(spineList[first].block)].capabilities.Set(kCapabilityPsft, 1);
            blocks[size_t(spineList[last].block)].capabilities.Set(kCapabilityPsft, 1);
        }
    };
    if (!sided)
    {
        tag(0, spineList.size() - 1);
        return;
    }
    for (size_t k = 0; k < spineList.size();)
    {
        if (!spineList[k].side)
        {
            ++k;
            continue;
        }
        size_t end = k;
        while (end + 1 < spineList.size() && spineList[end + 1].side)
            ++end;
        tag(k, end);
        k = end + 1;
    }
}

void cCreatureRig::SpineRadius()
{
    const float height = std::max(boundsExtent[2], 1e-6f);
    const float length = boundsExtent[1];
    // A length to height ratio of 1 gives 0.2 and 2 gives 0.45, while 3 would give 0.7 and is held
    // at 0.5. The lower limit keeps short, tall bodies from a zero or negative radius.
    const float e = std::clamp((length / height - 1.0f) * 0.25f + 0.2f, 0.05f, 0.5f);
    for (const RigSpineEntry& entry : spineList)
        blocks[size_t(entry.block)].spineRadius = e * height;
}

// Uses the centres of the box faces, not the corners, so corners can lie outside the result. A rig
// without blocks gives zeros.
void cCreatureRig::ComputeBounds(float outMin[3], float outMax[3]) const
{
    for (int i = 0; i < 3; ++i)
        outMin[i] = outMax[i] = 0;
    bool first = true;
    for (const RigBlock& block : blocks)
    {
        const Matrix3 r = CreatureAnim::QuaternionToMatrix(block.orientation);
        for (int axis = 0; axis < 3; ++axis)
            for (float sign : {-1.0f, 1.0f})
            {
                float point[3];
                // The matrix is stored row by row, so column axis is that box axis in rig space.
                for (int i = 0; i < 3; ++i)
                    point[i] = block.position[i] + sign * block.halfExtents[axis] * r[i * 3 + axis];
                for (int i = 0; i < 3; ++i)
                {
                    if (first || point[i] < outMin[i])
                        outMin[i] = point[i];
                    if (first || point[i] > outMax[i])
                        outMax[i] = point[i];
                }
                first = false;
            }
    }
}

// The matrix's last row holds the height part of each box axis; adding absolute values reaches the
// lowest corner however the box is turned. An unrotated box at height 2 with a z half extent of
// 0.5 gives 1.5. The index must be valid.
float cCreatureRig::BoxBottom(int32_t index) const
{
    const RigBlock& block = blocks[size_t(index)];
    const Matrix3 r = CreatureAnim::QuaternionToMatrix(block.orientation);
    return block.position[2] - (std::fabs(block.halfExtents[0] * r[6]) + std::fabs(block.halfExtents[1] * r[7]) +
                                std::fabs(block.halfExtents[2] * r[8]));
}

float cCreatureRig::LowestBodyPoint() const
{
    float lowest = kRigLargestFloat;
    for (size_t i = 0; i < blocks.size(); ++i)
        if (IsChainStop(blocks[i]))
            lowest = std::min(lowest, BoxBottom(int32_t(i)));
    return lowest;
}

// On equal heights the lower index wins. outHeight is written only when a block is found, so test
// the result for -1 before reading it.
int32_t cCreatureRig::LowestLimbJoint(float& outHeight, const std::vector<uint8_t>* excluded) const
{
    int32_t best = -1;
    for (size_t i = 0; i < blocks.size(); ++i)
    {
        const RigBlock& block = blocks[i];
        const uint32_t flags = block.capabilities.flags;
        if (!(flags & kCapFlagLimb) || (flags & kCapFlagFoot) || block.childCount != 0)
            continue;
        // The excluded list may be shorter than the rig; blocks past its end still take part.
        if (excluded && i < excluded->size() && (*excluded)[i])
            continue;
        const float h = BoxBottom(int32_t(i));
        if (best < 0 || h < outHeight)
        {
            best = int32_t(i);
            outHeight = h;
        }
    }
    return best;
}

// outIndex can be -1, when a mouth or grasp block has no parent, so test it before using it as an
// index.
void cCreatureRig::JointAnchor(int32_t index, float outPoint[3], int32_t& outIndex) const
{
    const RigBlock& block = blocks[size_t(index)];
    if (block.capabilities.flags & (kCapFlagMout | kCapFlagGrsp))
    {
        for (int i = 0; i < 3; ++i)
            outPoint[i] = block.position[i];
        outIndex = block.parentIndex;
        return;
    }
    float rotated[3];
    QuaternionRotateVector3(rotated, block.orientation, block.pivot);
    for (int i = 0; i < 3; ++i)
        outPoint[i] = block.position[i] - rotated[i];
    outIndex = index;
}

// The result is squared, and f scales only the horizontal part. With f = 0.5, an x difference of 2
// and a z difference of 1, form 0 gives 1 + 1 = 2. A form outside 0 to 2 falls to the y-only
// distance.
float cCreatureRig::PlanarDistance(int32_t form, float f, int32_t a, int32_t b) const
{
    const float* pa = blocks[size_t(a)].position;
    const float* pb = blocks[size_t(b)].position;
    const float dx = f * (pa[0] - pb[0]);
    const float dy = f * (pa[1] - pb[1]);
    const float dz = pa[2] - pb[2];
    switch (form)
    {
    case 0: return dx * dx + dz * dz;
    case 1: return dy * dy + dz * dz;
    case 2: return dx * dx;
    default: return dy * dy;
    }
}

void cCreatureRig::UpdateMassTerms()
{
    // The extent term is procedural animation's jiggle response of the block and the solver
    // term (1 or 0) whether the block may jiggle without an authored flag, 0 when the extent
    // term is below 0.001. Without procedural animation the box's volume stands for the
    // extent term and the solver term stays 0.
    ProceduralAnim::IProceduralAnimServices* services = ProceduralAnim::GetProceduralAnimServices();
    for (RigBlock& block : blocks)
    {
        if (!services)
        {
            // The factor 8 turns half extents into full sides: 0.5 on each axis gives a volume of
            // 1.
            block.extentTerm = 8.0f * block.halfExtents[0] * block.halfExtents[1] * block.halfExtents[2];
            block.solverMassTerm = 0.0f;
            continue;
        }
        block.extentTerm = services->ComputeJiggleResponse(block);
        // The order of the test matters: IsAutoJigglable is not asked about a block whose response
        // is below 0.001.
        block.solverMassTerm = block.extentTerm >= 0.001f && services->IsAutoJigglable(block) ? 1.0f : 0.0f;
    }
}

// Codes the blocks in passes of falling priority: 0x200 around the root, 0x200000 up from mouths,
// 0x10000 for the remaining spine, then limbs, then inheritance. Passes after the first leave
// 0x200 alone and the last three fill only zero codes, so their order decides contested blocks.
// The spine list and chainExtra must be ready.
void cCreatureRig::GroupChains()
{
    const int32_t n = int32_t(blocks.size());
    for (RigBlock& block : blocks)
        block.roleFlags = 0;
    if (n == 0)
        return;
    const int32_t entries = int32_t(spineList.size());
    int32_t rootEntry = -1, firstLimb = -1, lastLimb = -1;
    for (int32_t e = 0; e < entries; ++e)
    {
        const RigBlock& block = blocks[size_t(spineList[size_t(e)].block)];
        if (spineList[size_t(e)].block == 0 && rootEntry < 0)
            rootEntry = e;
        if ((block.capabilities.flags & kCapFlagLimb) && !IsChainStop(block))
        {
            if (firstLimb < 0)
                firstLimb = e;
            lastLimb = e;
        }
    }
    blocks[0].roleFlags = 0x200;
    if (firstLimb >= 0)
    {
        // Widening to the root entry keeps the coded stretch unbroken: limbs at entries 2 and 4
        // with the root at entry 6 code entries 2 to 6.
        int32_t from = firstLimb, to = lastLimb;
        if (rootEntry >= 0)
        {
            from = std::min(from, rootEntry);
            to = std::max(to, rootEntry);
        }
        for (int32_t e = from; e <= to; ++e)
            blocks[size_t(spineList[size_t(e)].block)].roleFlags = 0x200;
    }
    else if (rootEntry >= 0)
    {
        constexpr int32_t kNeighbourhood = 2;
        // Clamped to the list: with five entries and the root at entry 3, entries 1 to 4 are
        // coded.
        for (int32_t e = std::max(0, rootEntry - kNeighbourhood); e <= std::min(entries - 1, rootEntry + kNeighbourhood); ++e)
            blocks[size_t(spineList[size_t(e)].block)].roleFlags = 0x200;
    }
    for (int32_t i = 0; i < n; ++i)
    {
        if (!(blocks[size_t(i)].capabilities.flags & kCapFlagMout))
            continue;
        // Block 0 already carries 0x200, so the climb from a mouth ends there at the latest.
        int32_t j = i;
        for (int32_t step = 0; step < kMaxWalk && IsBlock(j) && blocks[size_t(j)].roleFlags != 0x200; ++step)
        {
            blocks[size_t(j)].roleFlags = 0x200000;
            j = blocks[size_t(j)].parentIndex;
        }
    }
    for (const RigSpineEntry& entry : spineList)
        if (blocks[size_t(entry.block)].roleFlags == 0)
            blocks[size_t(entry.block)].roleFlags = 0x10000;
    // With chainExtra the sum comes to 0x400000, a bit apart from the plain limb code 0x100.
    for (RigBlock& block : blocks)
        if ((block.capabilities.flags & kCapFlagLimb) && !IsChainStop(block) && block.roleFlags == 0)
            block.roleFlags = block.chainExtra ? 0x3FFF00u + 0x100u : 0x100u;
    // The rest inherit from their nearest coded ancestor (parents come first in the order).
    for (int32_t i = 0; i < n; ++i)
    {
        RigBlock& block = blocks[size_t(i)];
        if (block.roleFlags != 0)
            continue;
        int32_t j = block.parentIndex;
        for (int32_t step = 0; step < kMaxWalk && IsBlock(j); ++step)
        {
            if (blocks[size_t(j)].roleFlags != 0)
            {
                block.roleFlags = blocks[size_t(j)].roleFlags;
                break;
            }
            j = blocks[size_t(j)].parentIndex;
        }
    }
}

// Turns start and its ancestors into limb blocks, ending before the first block with more than one
// limb child. That block is a fork and stays unchanged, as does all above it.
void cCreatureRig::MarkLimbPath(int32_t start)
{
    int32_t j = start;
    for (int32_t step = 0; step < kMaxWalk && IsBlock(j); ++step)
    {
        int32_t limbChildren = 0;
        for (const RigBlock& child : blocks)
            if (child.parentIndex == j && child.index != j && (child.capabilities.flags & kCapFlagLimb))
                ++limbChildren;
        if (limbChildren > 1)
            break;
        BlockCapabilities& caps = blocks[size_t(j)].capabilities;
        caps.Set(kCapabilityLimb, 1);
        if (!caps.Has(kCapabilitySpin))
            caps.Set(kCapabilitySpin, 0);
        // The child count one step up reads the flags, so they must be fresh: the block just
        // marked then counts as a limb child of its parent, and a second one there ends the walk.
        caps.RecomputeFlags();
        j = blocks[size_t(j)].parentIndex;
    }
}

// Checks the joint against the options, then climbs to a spin block and measures the
// pivot-to-pivot length. Refusals before the reset leave out untouched; a later one leaves it
// reset with only joint set, so use out only on true.
bool cCreatureRig::FindLimbChain(int32_t joint, const LimbChainOptions& options, RigChainRecord& out) const
{
    if (!IsBlock(joint))
        return false;
    const RigBlock& block = blocks[size_t(joint)];
    const uint32_t flags = block.capabilities.flags;
    if (flags & kCapFlagRigd)
        return false;
    if ((flags & kCapFlagFoot) && !options.allowFoot)
        return false;
    if (!options.allowUnderFoot)
    {
        int32_t j = block.parentIndex;
        for (int32_t step = 0; step < kMaxWalk && IsBlock(j); ++step)
        {
            if (blocks[size_t(j)].capabilities.flags & kCapFlagFoot)
                return false;
            j = blocks[size_t(j)].parentIndex;
        }
    }
    if (options.rejectCapableChildren)
        for (const RigBlock& child : blocks)
            if (child.parentIndex == joint && child.index != joint && child.capabilities.Count() > 0)
                return false;
    if (options.requireCapabilities && block.capabilities.Count() == 0)
        return false;
    out = RigChainRecord();
    out.joint = joint;
    if (options.single)
    {
        // No chain end is set here, so ComputeChainTransform leaves such a record at its default
        // transform.
        out.jointCount = 1;
        out.volume = block.halfExtents[0] * block.halfExtents[1] * block.halfExtents[2];
        return true;
    }
    // The count includes both the joint and the chain end, so a joint directly under a spin block
    // gives 2. With twoLevels the third block, the grandparent, ends the chain even if it is no
    // spin block.
    int32_t count = 1;
    float length = 0;
    int32_t previous = joint;
    int32_t j = block.parentIndex;
    for (int32_t step = 0; step < kMaxWalk && IsBlock(j); ++step)
    {
        length += PivotDistance(blocks[size_t(previous)], blocks[size_t(j)]);
        ++count;
        if (IsChainStop(blocks[size_t(j)]) || (options.twoLevels && count == 3))
            break;
        previous = j;
        j = blocks[size_t(j)].parentIndex;
    }
    // A climb that runs past the root leaves j outside the rig, so a chain without an end is
    // refused, as is one shorter than 0.1.
    if (!IsBlock(j) || count < 2 || length < 0.1f)
        return false;
    out.chainEnd = j;
    out.beforeEnd = previous;
    out.jointCount = count;
    out.length = length;
    out.straightDistance = Vector3Distance(block.position, blocks[size_t(j)].position);
    out.volume = block.halfExtents[0] * block.halfExtents[1] * block.halfExtents[2];
    return true;
}

// Expresses the joint in the chain end's own frame, so the result does not change when both are
// moved or turned together. An invalid joint or chain end leaves the record as it was.
void cCreatureRig::ComputeChainTransform(RigChainRecord& record) const
{
    if (!IsBlock(record.joint) || !IsBlock(record.chainEnd))
        return;
    const RigBlock& joint = blocks[size_t(record.joint)];
    const RigBlock& end = blocks[size_t(record.chainEnd)];
    float delta[3];
    for (int i = 0; i < 3; ++i)
        delta[i] = joint.position[i] - end.position[i];
    CreatureAnim::QuatRotateInverse(record.relativePosition, end.orientation, delta);
    CreatureAnim::QuatRelative(record.relativeRotation, end.orientation, joint.orientation);
}
