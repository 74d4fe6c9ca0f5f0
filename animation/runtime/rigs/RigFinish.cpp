// The finishing step: merges marked blocks, adds fake feet, finds missing twins, chooses and
// re-roots at the root block, orders the blocks depth first, computes the inverse bind
// transforms, links and distances, then analyses the skeleton.

#include "animation/runtime/maths/AnimMaths.h"
#include "animation/runtime/rigs/CreatureRig.h"
#include "graphics/core/maths/Vector.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <utility>

namespace {

// Reads the spin bit from activeFlags. The re-rooting and the grouping of children further down
// read the same bit from flags instead, so a change here does not reach them.
bool HasSpin(const RigBlock& block)
{
    return (block.capabilities.activeFlags & kCapFlagSpin) != 0;
}

} // namespace

// Walks upward from each block until it meets one already marked. Marks are kept between walks, so
// each block is walked over once and the cost grows linearly with the number of blocks.
bool cCreatureRig::ParentsFormTree() const
{
    const int32_t n = int32_t(blocks.size());
    if (n == 0 || blocks[0].parentIndex != -1)
        return false;
    // 0 unknown, 1 on the current walk, 2 reaches block 0.
    std::vector<uint8_t> state(size_t(n), 0);
    state[0] = 2;
    std::vector<int32_t> walk;
    for (int32_t i = 1; i < n; ++i)
    {
        walk.clear();
        int32_t j = i;
        // Leaving the range inside this walk means a second block without a parent, or a parent
        // index past the end; either one makes the answer false.
        while (state[size_t(j)] == 0)
        {
            state[size_t(j)] = 1;
            walk.push_back(j);
            j = blocks[size_t(j)].parentIndex;
            if (j < 0 || j >= n)
                return false;
        }
        // With 1 naming 2 as parent and 2 naming 1, the walk from 1 marks both and comes back to 1
        // while its state is still 1. A finished walk would have left 2 there.
        if (state[size_t(j)] == 1)
            return false; // a cycle (or a block its own parent)
        // The walk ended on a block known to reach block 0, so the blocks on it reach it too, and
        // later walks can stop at them.
        for (int32_t k : walk)
            state[size_t(k)] = 2;
    }
    return true;
}

// Reorganise has to run first, because it settles the block order, indices and links. A false
// result can come after the rig has been changed, so the caller must not use the rig then.
bool cCreatureRig::Finish()
{
    if (!Reorganise(0))
        return false;
    float minimum[3], maximum[3];
    ComputeBounds(minimum, maximum);
    for (int i = 0; i < 3; ++i)
    {
        boundsOrigin[i] = minimum[i];
        boundsExtent[i] = maximum[i] - minimum[i];
    }
    // Needs boundsExtent from the loop above, which holds sizes and not the maximum corner.
    boundsDiagonal = Vector3Length(boundsExtent);
    FindChainBases();
    ComputeLengths();
    spineList.clear();
    CollectSpineBlocks();
    BuildSpine();
    // Reorganise counts fake feet in footBlockCount, so this branch is taken only when the rig had
    // no foot and none was added.
    if (footBlockCount == 0)
    {
        SpineRadius();
        TagSpine();
    }
    BuildLegPlanes();
    BuildChainRecords();
    averageFootPathLength = AverageFootPathLength();
    GroupChains();
    // The limit is tested again because fake feet are appended after the size check in Reorganise.
    // A rig with 255 blocks passes and one with 256 fails, though it is fully built by then.
    return blocks.size() < 256;
}

// r0 is the current root and has to be block 0. The early checks fail before anything is changed,
// but the spin check on the chosen root comes after merging and fake feet, so that failure leaves
// the blocks altered.
bool cCreatureRig::Reorganise(int32_t r0)
{
    if (blocks.empty() || !IsBlock(r0) || !HasSpin(blocks[size_t(r0)]) || blocks[size_t(r0)].parentIndex != -1)
        return false;
    // Every walk below needs one tree under block 0, and the index table holds 255 entries.
    if (r0 != 0 || !ParentsFormTree() || blocks.size() > size_t(kRigMaxBlocks))
        return false;
    // Taken before merging and before fake feet. The index table built by the merge and the count
    // of file blocks both start from this original number.
    rawBlockCount = int32_t(blocks.size());
    RebuildJointTable();

    // Merging.
    bool moved = false;
    // Children of a block with mergeFlag are hung on the nearest ancestor without it. A marked
    // child is moved in the same way before it is erased.
    for (size_t b = 1; b < blocks.size(); ++b)
    {
        RigBlock& block = blocks[b];
        if (!IsBlock(block.parentIndex) || !blocks[size_t(block.parentIndex)].mergeFlag)
            continue;
        int32_t a = block.parentIndex;
        // The climb stops at block 0 even when that is marked, since block 0 is never erased. It
        // must end, because ParentsFormTree has already ruled out cycles.
        while (a != 0 && blocks[size_t(a)].mergeFlag)
            a = blocks[size_t(a)].parentIndex;
        RigBlock& ancestor = blocks[size_t(a)];
        block.parentIndex = a;
        ++ancestor.childCount;
        float joint[3], rotated[3];
        // The joint stays where it is in space and only the frame it is told in changes. With no
        // rotation, a block at height 2 whose jointInBlock is -0.5 has its joint at 1.5; under an
        // ancestor at height 1, jointInParent becomes 0.5.
        QuaternionRotateVector3(rotated, block.orientation, block.jointInBlock);
        for (int i = 0; i < 3; ++i)
            joint[i] = block.position[i] + rotated[i] - ancestor.position[i];
        CreatureAnim::QuatRotateInverse(block.jointInParent, ancestor.orientation, joint);
        moved = true;
    }
    if (moved)
    {
        // Maps old indices to those after the erase, with -1 for dropped blocks. If only block 2
        // of four is marked, the table reads 0, 1, -1, 2.
        int32_t kept = 0;
        for (int32_t j = 0; j < rawBlockCount; ++j)
            blockIndexTable[j] = (j > 0 && blocks[size_t(j)].mergeFlag) ? -1 : kept++;
        // Goes from the back so that an erase does not shift the blocks still to be tested.
        for (size_t b = blocks.size(); b-- > 1;)
        {
            if (!blocks[b].mergeFlag)
                continue;
            if (IsBlock(blocks[b].parentIndex))
                --blocks[size_t(blocks[b].parentIndex)].childCount;
            blocks.erase(blocks.begin() + std::ptrdiff_t(b));
        }
        // Negative values pass through unchanged, so -1 (no twin) and -2 (twin not searched yet)
        // survive. A twin that was dropped turns into -1.
        auto map = [&](int32_t& index) {
            if (index >= 0 && index < rawBlockCount)
                index = blockIndexTable[index];
        };
        for (size_t b = 1; b < blocks.size(); ++b)
        {
            map(blocks[b].index);
            map(blocks[b].parentIndex);
            map(blocks[b].symmetricIndex);
            map(blocks[b].firstChildIndex);
        }
    }

    // Fake feet go to the end of the array, and their number is needed just below to step over
    // them.
    const int32_t fake = (footBlockCount == 0 && isPlant == 0) ? AddFakeFeet() : 0;
    fileBlockCount = rawBlockCount;
    // Takes off the run of blocks without a file index that lies just before the fake feet, and
    // stops at the first block that has one. Merged blocks stay in the count, because the
    // surviving fileIndex values still use the original numbering.
    for (int32_t b = int32_t(blocks.size()) - fake - 1; b >= 0 && blocks[size_t(b)].fileIndex == -1; --b)
        --fileBlockCount;

    // Root candidates.
    startRootBlock = 0;
    // Ends up as the highest index with spin. When a block already carries the root flag, the loop
    // breaks there, so later blocks are not considered.
    lastSpineBlock = 0;
    int32_t root = -1;
    // Counts, for each spin block, the feet whose nearest spin ancestor it is. The candidates are
    // the blocks tied for the highest count: feet leading to 2, 2, 5, 5 give first [2], then [2]
    // with count 2, and finally [2, 5].
    std::vector<int32_t> footCounts(blocks.size(), 0);
    std::vector<int32_t> candidates;
    int32_t bestCount = 0;
    for (size_t b = 0; b < blocks.size(); ++b)
    {
        const RigBlock& block = blocks[b];
        if (HasSpin(block) && int32_t(b) > lastSpineBlock)
            lastSpineBlock = int32_t(b);
        if (block.capabilities.flags & kCapFlagRoot)
        {
            root = int32_t(b);
            break;
        }
        if (!(block.capabilities.activeFlags & kCapFlagFoot))
            continue;
        // Starts at the parent, so a foot that has spin itself does not count towards itself.
        int32_t j = block.parentIndex;
        while (IsBlock(j) && !HasSpin(blocks[size_t(j)]))
            j = blocks[size_t(j)].parentIndex;
        if (!IsBlock(j))
            continue;
        const int32_t count = ++footCounts[size_t(j)];
        if (count > bestCount)
        {
            bestCount = count;
            candidates.assign(1, j);
        }
        else if (count == bestCount)
            candidates.push_back(j);
    }

    // Inverse bind transforms.
    bindTransforms.assign(size_t(fileBlockCount > 0 ? fileBlockCount : 0), RigBindTransform{});
    // The inverse of rotating by q and moving by p is to rotate by the conjugate and move by minus
    // the rotated p. The conjugate is the inverse only for a unit quaternion. Entries are stored
    // by fileIndex, so the later reordering does not disturb them, and blocks without a file index
    // get none.
    for (const RigBlock& block : blocks)
    {
        if (block.fileIndex < 0 || block.fileIndex >= fileBlockCount)
            continue;
        const float c[4] = {-block.orientation[0], -block.orientation[1], -block.orientation[2], block.orientation[3]};
        RigBindTransform& bind = bindTransforms[size_t(block.fileIndex)];
        const Matrix3 m = CreatureAnim::QuaternionToMatrix(c);
        std::memcpy(bind.rotation, m.m, sizeof bind.rotation);
        float t[3];
        QuaternionRotateVector3(t, c, block.position);
        for (int i = 0; i < 3; ++i)
            bind.translation[i] = -t[i];
    }

    // Twins that were not given.
    for (size_t b = 0; b < blocks.size(); ++b)
    {
        RigBlock& block = blocks[b];
        if (block.symmetricIndex != -2)
            continue;
        // Stays at -1 when the search finds nothing, so no block keeps the -2 mark after this
        // loop.
        block.symmetricIndex = -1;
        const float mirror[3] = {-block.position[0], block.position[1], block.position[2]};
        for (size_t o = 0; o < blocks.size(); ++o)
        {
            // The distance is squared, so the limit of 1e-5 allows about 0.003 units between a
            // block and the mirror image across x = 0. The first match in block order wins.
            if (o == b || Vector3DistanceSquared(blocks[o].position, mirror) > 1e-5f ||
                !block.capabilities.SameAs(blocks[o].capabilities))
                continue;
            block.symmetricIndex = int32_t(o);
            break;
        }
    }

    // Reached only when no block carries the root flag. When one does, finishListEmpty is not
    // written here and keeps the value it had.
    if (root < 0)
    {
        if (candidates.empty())
        {
            finishListEmpty = 1;
            root = 0;
            std::vector<int32_t> spines;
            for (size_t b = 0; b < blocks.size(); ++b)
                if (HasSpin(blocks[b]))
                    spines.push_back(int32_t(b));
            // Without feet to go by, the root is placed near the middle of the spin blocks: take
            // the first one that is no parent of another, then climb half their number. For a
            // chain 0-1-2-3-4 the leaf is 4, two steps are climbed, and the root is 2. Fewer than
            // three spin blocks leave the root at 0.
            if (spines.size() >= 3)
            {
                int32_t leaf = -1;
                for (int32_t s : spines)
                {
                    bool isParent = false;
                    for (int32_t o : spines)
                        isParent |= o != s && blocks[size_t(o)].parentIndex == s;
                    if (!isParent)
                    {
                        leaf = s;
                        break;
                    }
                }
                int32_t j = leaf;
                const size_t steps = spines.size() / 2;
                for (size_t k = 0; k < steps && IsBlock(j); ++k)
                    j = blocks[size_t(j)].parentIndex;
                if (IsBlock(j))
                    root = j;
            }
        }
        else
        {
            // The highest candidate becomes the root. The comparison is strict, so at equal height
            // the earlier candidate stays.
            finishListEmpty = 0;
            root = candidates[0];
            for (int32_t c : candidates)
                if (blocks[size_t(c)].position[1] > blocks[size_t(root)].position[1])
                    root = c;
        }
    }
    // This reference is used until the re-rooting is done, so nothing in between may grow or
    // shrink the block array.
    RigBlock& rootBlock = blocks[size_t(root)];
    if (!HasSpin(rootBlock))
        return false;
    // A root chosen by the search has to carry the capability as well, and the flags are then
    // rebuilt from the capabilities so that both agree.
    if (!rootBlock.capabilities.Has(kCapabilityRoot))
        rootBlock.capabilities.Set(kCapabilityRoot, 1);
    rootBlock.capabilities.RecomputeFlags();

    // Re-rooting: the path from the new root up to the old one turns round.
    if (root != r0)
    {
        // Holds the new root first and the old one last. For root 3 below 1 below 0 it is 3, 1, 0,
        // after which 1 hangs on 3 and 0 hangs on 1.
        std::vector<int32_t> path;
        for (int32_t j = root; IsBlock(j); j = blocks[size_t(j)].parentIndex)
            path.push_back(j);
        struct Joints
        {
            float inBlock[3], inParent[3];
        };
        // The joints are copied out first, because each step needs the joint of the block before
        // it on the path, which has already been overwritten by then.
        std::vector<Joints> old(path.size());
        for (size_t k = 0; k < path.size(); ++k)
        {
            std::memcpy(old[k].inBlock, blocks[size_t(path[k])].jointInBlock, sizeof old[k].inBlock);
            std::memcpy(old[k].inParent, blocks[size_t(path[k])].jointInParent, sizeof old[k].inParent);
        }
        for (size_t k = 0; k < path.size(); ++k)
        {
            RigBlock& b = blocks[size_t(path[k])];
            if (k == 0)
            {
                b.parentIndex = -1;
                continue;
            }
            b.parentIndex = path[k - 1];
            // The joint between two neighbours is the same point as before, but child and parent
            // have changed roles, so the two local positions swap.
            std::memcpy(b.jointInBlock, old[k - 1].inParent, sizeof b.jointInBlock);
            std::memcpy(b.jointInParent, old[k - 1].inBlock, sizeof b.jointInParent);
            const bool spin = (b.capabilities.flags & kCapFlagSpin) != 0;
            for (int i = 0; i < 3; ++i)
                b.pivot[i] = b.jointInBlock[i] - (spin ? b.originOffset[i] : 0.0f);
            b.pivotLength = Vector3Length(b.pivot);
        }
        // A root has no joint to a parent, so whatever its old link left behind is cleared.
        for (int i = 0; i < 3; ++i)
            rootBlock.jointInBlock[i] = rootBlock.jointInParent[i] = rootBlock.pivot[i] = 0;
        rootBlock.pivotLength = 0;
        // Blocks in the middle of the path lose one child and gain one. Only the two ends change
        // their count.
        --blocks[size_t(r0)].childCount;
        ++rootBlock.childCount;
    }

    // Depth-first order: every block's children together, then each child's subtree.
    const size_t n = blocks.size();
    std::vector<std::vector<int32_t>> groups(n);
    for (size_t b = 0; b < n; ++b)
    {
        const int32_t parent = blocks[b].parentIndex;
        if (!IsBlock(parent))
            continue;
        std::vector<int32_t>& group = groups[size_t(parent)];
        group.push_back(int32_t(b));
        const size_t at = group.size() - 1;
        if (at == 0 || !(blocks[b].capabilities.flags & kCapFlagSpin))
            continue;
        // A spin child is swapped to the front of its group. Under the root, once the first place
        // holds a spin child, the next one goes to the second place, so children a, s, t with spin
        // on s and t become s, t, a. Elsewhere the later one takes the first place and gives t, a,
        // s.
        size_t target = 0;
        if (parent == root && (blocks[size_t(group[0])].capabilities.flags & kCapFlagSpin))
            target = 1;
        if (target < at)
            std::swap(group[target], group[at]);
    }
    std::vector<int32_t> order;
    order.reserve(n);
    order.push_back(root);
    std::vector<int32_t> firstChild(n, -1), descendants(n, 0);
    {
        // visit(b): emit b's group, then visit each child; iterative over a stack of (block,
        // next child) pairs.
        std::vector<std::pair<int32_t, size_t>> stack;
        auto open = [&](int32_t b) {
            const std::vector<int32_t>& group = groups[size_t(b)];
            // The whole group is appended in one go, so firstChild and childCount are enough to
            // find a block's children.
            if (!group.empty())
                firstChild[size_t(b)] = int32_t(order.size());
            // Stores minus the length now and adds the length when the visit ends, which leaves
            // the number of blocks appended below b. For root R with children A and B, and C under
            // A, the order is R, A, B, C: R gets -1 + 4 = 3, and A gets -3 + 4 = 1.
            descendants[size_t(b)] = -int32_t(order.size());
            order.insert(order.end(), group.begin(), group.end());
            stack.push_back({b, 0});
        };
        open(root);
        while (!stack.empty())
        {
            auto& [b, next] = stack.back();
            const std::vector<int32_t>& group = groups[size_t(b)];
            if (next < group.size())
            {
                // The counter is advanced before open is called, because open pushes onto the
                // stack and may move its storage. Neither b nor next may be used after that call.
                const int32_t child = group[next++];
                open(child);
                continue;
            }
            descendants[size_t(b)] += int32_t(order.size());
            stack.pop_back();
        }
    }
    // The inverse of order: it is indexed by old block number and gives the new one.
    std::vector<int32_t> newIndex(n, -1);
    for (size_t k = 0; k < order.size(); ++k)
        newIndex[size_t(order[k])] = int32_t(k);
    auto renumber = [&](int32_t index) { return (index >= 0 && size_t(index) < n) ? newIndex[size_t(index)] : index; };
    std::vector<RigBlock> ordered;
    ordered.reserve(n);
    for (size_t k = 0; k < order.size(); ++k)
    {
        const int32_t oldIndex = order[k];
        ordered.push_back(blocks[size_t(oldIndex)]);
        RigBlock& b = ordered.back();
        b.index = int32_t(k);
        b.parentIndex = renumber(b.parentIndex);
        b.symmetricIndex = renumber(b.symmetricIndex);
        b.childCount = int32_t(groups[size_t(oldIndex)].size());
        b.firstChildIndex = firstChild[size_t(oldIndex)];
        b.descendantCount = descendants[size_t(oldIndex)];
        // The parent is already in ordered, because a block's group is appended only after the
        // block itself.
        if (b.parentIndex >= 0)
        {
            const float* pq = ordered[size_t(b.parentIndex)].orientation;
            CreatureAnim::QuatRelative(b.baseOrientation, pq, b.orientation);
        }
    }
    // Both were found in the old numbering, so they are converted before MarkLimbPath runs on the
    // reordered blocks.
    startRootBlock = renumber(startRootBlock);
    lastSpineBlock = renumber(lastSpineBlock);
    blocks = std::move(ordered);
    if (finishListEmpty == 0)
    {
        MarkLimbPath(startRootBlock);
        MarkLimbPath(lastSpineBlock);
    }

    for (size_t b = 0; b < blocks.size(); ++b)
    {
        RigBlock& block = blocks[b];
        // These pointers refer into the block array, so they are set only once it has its final
        // order. Growing or replacing the array later would leave them dangling.
        block.parentBlock = IsBlock(block.parentIndex) ? &blocks[size_t(block.parentIndex)] : nullptr;
        block.firstChildBlock = block.childCount > 0 && IsBlock(block.firstChildIndex) ? &blocks[size_t(block.firstChildIndex)] : nullptr;
        block.legChain = 0;
        if (b == 0)
            block.nearestDistance = 3.0f;
        else
        {
            const RigBlock& parent = blocks[size_t(block.parentIndex)];
            // Sums 1.2 times the distance along the path from the root. A child 1 unit from the
            // root gets 1.2 and its own child 0.5 further on gets 1.8; the root's fixed 3.0 is
            // left out of the sum. One forward pass is enough because parents come before their
            // children.
            const float term = Vector3Distance(parent.position, block.position) * (0.2f + 1.0f) * 1.0f;
            block.nearestDistance = block.parentIndex == 0 ? term : parent.nearestDistance + term;
        }
    }
    // Running backwards meets children before their parents, so a single pass carries the mark
    // from each foot up to the root.
    for (size_t b = blocks.size(); b-- > 0;)
    {
        RigBlock& block = blocks[b];
        if (block.legChain || (block.capabilities.flags & kCapFlagFoot))
        {
            block.legChain = 1;
            if (IsBlock(block.parentIndex))
                blocks[size_t(block.parentIndex)].legChain = 1;
        }
    }
    UpdateMassTerms();
    // The call at the start worked on the old numbering, and the merge may have written its own
    // map into the index table since.
    RebuildJointTable();
    return true;
}

// Returns how many blocks were appended, which can be two for one joint when the limb has a twin.
int32_t cCreatureRig::AddFakeFeet()
{
    const float body = LowestBodyPoint();
    float h = 0;
    std::vector<uint8_t> visited(blocks.size(), 0);
    int32_t j = LowestLimbJoint(h, &visited);
    if (j < 0)
        return 0;
    const float h0 = h;
    int32_t added = 0;
    // Takes joints below the body as long as they lie within a tenth of the height from the lowest
    // joint to the body. With the lowest joint at 0 and the body at 1, joints below 0.1 qualify.
    while (h < body && (body - h0) * 0.1f > h - h0)
    {
        if (blocks[size_t(j)].capabilities.flags & kCapFlagLimb)
        {
            float p[3];
            int32_t k = -1;
            JointAnchor(j, p, k);
            if (IsBlock(k))
                added += AddFakeFoot(p, k);
        }
        // New feet have made the block array longer, so the marks must grow with it before the
        // next search.
        visited.resize(blocks.size(), 0);
        visited[size_t(j)] = 1;
        j = LowestLimbJoint(h, &visited);
        if (j < 0)
            break;
    }
    return added;
}

// The position must not point into the block array, because the resize below may move it.
int32_t cCreatureRig::AddFakeFoot(const float footPosition[3], int32_t limb)
{
    const int32_t twin = blocks[size_t(limb)].symmetricIndex;
    // A pair only for a twin that is a block (an unsearched -2 is none yet).
    const bool pair = IsBlock(twin) && twin != limb;
    const int32_t n = pair ? 2 : 1;
    const int32_t c = int32_t(blocks.size());
    blocks.resize(size_t(c + n));
    for (int32_t i = 0; i < n; ++i)
    {
        const int32_t index = c + i;
        RigBlock& foot = blocks[size_t(index)];
        ResetRigBlock(foot);
        std::snprintf(foot.name, sizeof foot.name, "0x40600000!0x6b2c0771.prop");
        std::snprintf(foot.boneName, sizeof foot.boneName, "fake_foot_b%d", index);
        foot.scale = 1.0f;
        foot.groupId = 0x40600000u;
        foot.instanceId = 0x6B2C0771u;
        foot.index = index;
        // Having no file index keeps fake feet out of the bind transforms.
        foot.fileIndex = -1;
        foot.modelValue = 0.5f;
        foot.parentIndex = i == 0 ? limb : twin;
        // The two feet of a pair name each other: with c at 10, foot 10 gets 11 and foot 11 gets
        // 10.
        foot.symmetricIndex = n == 1 ? -1 : c + (1 - i);
        for (int k = 0; k < 3; ++k)
            foot.position[k] = footPosition[k];
        if (i == 1)
            foot.position[0] = -foot.position[0];
        for (float& half : foot.halfExtents)
            half = 0.01f;
        if (!foot.capabilities.Has(kCapabilityFoot))
            foot.capabilities.Set(kCapabilityFoot, 1);
        // The flags must follow the new capability, since the root search picks out feet by their
        // active flags.
        foot.capabilities.RecomputeFlags();
        foot.nearestDistance = kRigLargestFloat;
        RigBlock& parent = blocks[size_t(foot.parentIndex)];
        ++parent.childCount;
        // The joint is put at the foot's own centre, expressed in the parent's frame.
        float delta[3];
        for (int k = 0; k < 3; ++k)
            delta[k] = foot.position[k] - parent.position[k];
        CreatureAnim::QuatRotateInverse(foot.jointInParent, parent.orientation, delta);
        ++footBlockCount;
    }
    ignoreGait = 0;
    return n;
}

// Works in two rounds. The first collects chains with feet allowed and marks records to drop by
// comparing those whose first joints share a parent; the second searches again, without allowFoot
// being set, from the twin joints that were dropped.
void cCreatureRig::BuildChainRecords()
{
    chainRecords.clear();
    const bool twins = finishListEmpty == 0;
    LimbChainOptions first;
    first.allowFoot = true;
    first.allowUnderFoot = true;
    first.rejectCapableChildren = finishListEmpty != 0;
    for (size_t i = 0; i < blocks.size(); ++i)
    {
        RigChainRecord record;
        if (FindLimbChain(int32_t(i), first, record))
            InsertChainRecord(record, twins, true);
    }
    // Records are only marked here and dropped afterwards, so each comparison still sees the
    // complete result of the first round.
    std::vector<uint8_t> remove(chainRecords.size(), 0);
    std::vector<int32_t> again;
    for (size_t g = 0; g < chainRecords.size(); ++g)
    {
        const RigChainRecord& record = chainRecords[g];
        const int32_t parent = blocks[size_t(record.joint)].parentIndex;
        for (size_t i = 0; i < chainRecords.size(); ++i)
        {
            if (i == g || blocks[size_t(chainRecords[i].joint)].parentIndex != parent)
                continue;
            // For a twin, meeting one sibling is enough to decide: it stays if its joint is an
            // active foot, and is otherwise queued for the second round.
            if (twins && record.twin)
            {
                if (!(blocks[size_t(record.joint)].capabilities.activeFlags & kCapFlagFoot))
                {
                    again.push_back(record.joint);
                    remove[g] = 1;
                }
                break;
            }
            const RigChainRecord& other = chainRecords[i];
            if (!other.twin && (record.jointCount < other.jointCount || record.length < other.length))
            {
                remove[g] = 1;
                break;
            }
        }
    }
    std::vector<RigChainRecord> kept;
    for (size_t g = 0; g < chainRecords.size(); ++g)
        if (!remove[g])
            kept.push_back(chainRecords[g]);
    chainRecords = std::move(kept);
    // Sorted because a later insert can replace an earlier record, so the result depends on the
    // order.
    std::sort(again.begin(), again.end());
    LimbChainOptions second;
    second.allowUnderFoot = true;
    second.rejectCapableChildren = finishListEmpty != 0;
    for (int32_t joint : again)
    {
        RigChainRecord record;
        if (FindLimbChain(joint, second, record))
            InsertChainRecord(record, false, false);
    }
}

// Compares the record with those that share its last two joints, and returns false when an
// existing one is at least as good. It takes a copy, since the twin mark and the transform are
// written into it before it is stored.
bool cCreatureRig::InsertChainRecord(RigChainRecord record, bool matchTwins, bool skipSameParent)
{
    int32_t replace = -1;
    for (size_t s = 0; s < chainRecords.size(); ++s)
    {
        RigChainRecord& other = chainRecords[s];
        if (other.chainEnd != record.chainEnd || other.beforeEnd != record.beforeEnd)
            continue;
        const float h = other.length, l = record.length;
        // Once the new record is marked as a twin here, the remaining records no longer compete
        // with it, so both twins are kept.
        if (matchTwins && other.jointCount == record.jointCount && std::fabs(h - l) < 0.01f &&
            blocks[size_t(other.joint)].capabilities.SameAs(blocks[size_t(record.joint)].capabilities))
            other.twin = record.twin = 1;
        const bool sameParent = blocks[size_t(other.joint)].parentIndex == blocks[size_t(record.joint)].parentIndex;
        if ((skipSameParent && sameParent) || (matchTwins && record.twin))
            continue;
        // More joints or a greater length is enough to replace. Against a stored chain of 3 joints
        // and length 2.0, a new one of 4 joints and length 1.8 wins, while one of 3 joints and
        // length 1.8 is refused.
        if (other.jointCount < record.jointCount || h < l)
            replace = int32_t(s);
        else
            return false;
    }
    ComputeChainTransform(record);
    if (replace >= 0)
        chainRecords[size_t(replace)] = record;
    else
        chainRecords.push_back(record);
    return true;
}
