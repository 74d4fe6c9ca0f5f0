/*
 * Walks a KD-tree without recursion and hands out triangle entry numbers one at a time. Init seeds
 * a stack with the root; Next drains the current run of leaf entries, then pops the stack until
 * another run turns up, with Descend replacing a branch by the children that the line or box
 * reaches. Line intervals are parameters, 0 at the padded start and 1 at the padded end. The
 * entries are only candidates, since node bounds are tested here and triangles are not.
 */
#include "platform/src/collision/KDTreeIterator.h"

#include "platform/src/collision/KDTreeMesh.h"

namespace tz::collision {

// Extends an axis whose half extent is below the minimum by the shortfall at both ends, along the
// line's own direction. With s.x = e.x = 1000 and a box within 1000 of s on x, m is 0.001, so
// start becomes about 999.999 and delta about 0.002.
void PadLineWith(PaddedLine* out, const Vec4& s, const Vec4& e, const Vec4& p, const BBox& box)
{
    const Vec4 h = (e - s) * 0.5f;
    // The minimum half extent also scales with the coordinates themselves, so that the
    // padding of an axis-parallel line far from the origin is not lost to rounding.
    const Vec4 m = Max(Max(Abs(box.min - s), Abs(box.max - s)), Max(Abs(s), Abs(e))) * 1e-6f;
    const Vec4 ah = Abs(h);
    const Vec4 grow = Max(ah, m) - ah;
    Vec4 g = grow;
    for (int i = 0; i < 4; ++i)
        if (h[i] < 0)
            g[i] = -g[i];
    out->start = s - g;
    out->delta = (e + g) - (s - g);
    // A delta of 0 (a line of no extent on that axis) keeps a finite reciprocal: the
    // largest float, so that no interval test meets 0 times infinity.
    for (int i = 0; i < 4; ++i)
        out->recip[i] = out->delta[i] != 0.0f ? RecipEstimate(out->delta[i]) : 3.402823466e38f;
    out->margin = p + grow;
}

void PadLine(PaddedLine* out, const Vec4& s, const Vec4& e, const BBox& box)
{
    PadLineWith(out, s, e, Max(Abs(s), Abs(e)) * 1e-6f, box);
}

// Each axis gives the parameters where the line enters and leaves the widened box; the overlap of
// the three is kept. Start 0, reciprocal 0.1 and a box from 2 to 4 without margin give 0.2 to 0.4.
// The limits are overwritten even when the result is false, and an interval of a single point
// counts as a miss.
bool ClipLineToBox(const PaddedLine& l, float* tmin, float* tmax, const BBox& box)
{
    float nearT = -3.402823466e38f, farT = 3.402823466e38f;
    for (int i = 0; i < 3; ++i) {
        const float a = (box.min[i] - l.margin[i] - l.start[i]) * l.recip[i];
        const float b = (box.max[i] + l.margin[i] - l.start[i]) * l.recip[i];
        const float lo = a < b ? a : b, hi = a < b ? b : a;
        nearT = lo > nearT ? lo : nearT;
        farT = hi < farT ? hi : farT;
    }
    *tmin = nearT > *tmin ? nearT : *tmin;
    *tmax = farT < *tmax ? farT : *tmax;
    return *tmax > *tmin;
}

// --- line ---

void KDTreeLineIterator::Init(const KDTree* t, const Vec4& start, const Vec4& end)
{
    tree = t;
    stackSize = 0;
    leafCount = 0;
    nextEntry = 0;
    descents = 0;
    failed = 0;
    const BBox box{t->boxMin, t->boxMax};
    PadLine(&line, start, end, box);
    // Slot 0 serves as scratch for the clip and counts as an entry only once stackSize is 1, so a
    // line that misses the box starts out exhausted.
    stack[0] = {-1, 0, 0.0f, 1.0f};
    if (ClipLineToBox(line, &stack[0].t0, &stack[0].t1, box)) {
        if (t->numBranchNodes > 0)
            stackSize = 1;
        else {
            leafCount = t->numEntries;
            nextEntry = 0;
        }
    }
}

// The cast turns kBranchCount into -1, the mark by which Next tells a branch from a leaf.
bool KDTreeLineIterator::Push(uint32_t count, uint32_t index, float t0, float t1)
{
    if (stackSize >= kKDStackSize) {
        failed = 1;
        return false;
    }
    stack[stackSize++] = {int32_t(count), index, t0, t1};
    return true;
}

bool KDTreeLineIterator::Descend()
{
    // Copied, because the pushes below reuse the popped slot.
    const KDLineStackEntry top = stack[--stackSize];
    const KDTreeNode* nodes = tree->Nodes();
    // A proper tree pops each branch at most once, so more pops than branches means a cycle or a
    // shared node.
    if (top.index >= tree->numBranchNodes || !nodes || ++descents > tree->numBranchNodes) {
        failed = 1;
        return false;
    }
    const KDTreeNode& n = nodes[top.index];
    const uint32_t k = n.axis;
    if (k > 2) {
        failed = 1;
        return false;
    }
    const float s = line.start[int(k)], p = line.margin[int(k)], r = line.recip[int(k)];
    // Parameters where the line crosses each child's bound, moved outwards by the margin. With s
    // 0, p 0, r 0.1, child0Max 6 and child1Min 4, d0 is 0.6 and d1 is 0.4: an interval of 0 to 1
    // gives child 0 the part up to 0.6 and child 1 the part from 0.4.
    const float d0 = (n.child0Max + p - s) * r;
    const float d1 = (n.child1Min - p - s) * r;
    const float t0 = top.t0, t1 = top.t1;
    const KDChildRef &c0 = n.child[0], &c1 = n.child[1];
    // The farther child is pushed first so that the nearer one is popped first. An interval lying
    // wholly in a gap between the children pushes neither.
    if (r > 0) {
        if (t1 > d1 && !Push(c1.count, c1.index, t0 > d1 ? t0 : d1, t1))
            return false;
        if (t0 < d0 && !Push(c0.count, c0.index, t0, t1 < d0 ? t1 : d0))
            return false;
    } else {
        if (t1 > d0 && !Push(c0.count, c0.index, t0 > d0 ? t0 : d0, t1))
            return false;
        if (t0 < d1 && !Push(c1.count, c1.index, t0, t1 < d1 ? t1 : d1))
            return false;
    }
    return true;
}

int KDTreeLineIterator::Next(uint32_t* entry)
{
    while (leafCount == 0) {
        if (failed)
            return -1;
        if (stackSize == 0)
            return 0;
        const KDLineStackEntry& top = stack[stackSize - 1];
        if (top.count == -1) {
            if (!Descend())
                return -1;
        } else {
            --stackSize;
            if (uint64_t(top.index) + uint32_t(top.count) > tree->numEntries) {
                failed = 1;
                return -1;
            }
            leafCount = uint32_t(top.count);
            nextEntry = top.index;
        }
    }
    *entry = nextEntry++;
    --leafCount;
    return 1;
}

// Compacts the stack in place and keeps its order, so the walk stays front to back. With m 0.4, an
// interval of 0.2 to 0.5 is cut to end at 0.4 and one starting at 0.6 is dropped. Entries of the
// leaf being drained are still handed out.
void KDTreeLineIterator::ClipTo(float m)
{
    uint32_t kept = 0;
    for (uint32_t i = 0; i < stackSize; ++i)
        if (stack[i].t0 <= m) {
            KDLineStackEntry e = stack[i];
            e.t1 = e.t1 < m ? e.t1 : m;
            stack[kept++] = e;
        }
    stackSize = kept;
}

// --- box ---

void KDTreeBBoxIterator::Init(const KDTree* t, const BBox& b)
{
    tree = t;
    box = b;
    stackSize = 0;
    leafCount = 0;
    nextEntry = 0;
    descents = 0;
    failed = 0;
    // The query box is not compared with the tree's own box: a tree without branches hands out all
    // its entries.
    if (t->numBranchNodes > 0) {
        stack[0] = 0;
        stackSize = 1;
    } else {
        leafCount = t->numEntries;
    }
}

bool KDTreeBBoxIterator::Descend()
{
    const uint32_t index = stack[--stackSize];
    const KDTreeNode* nodes = tree->Nodes();
    if (index >= tree->numBranchNodes || !nodes || ++descents > tree->numBranchNodes || nodes[index].axis > 2) {
        failed = 1;
        return false;
    }
    const KDTreeNode& n = nodes[index];
    const int k = int(n.axis);
    leafCount = 0;
    bool leaf1 = false;
    auto push = [&](uint32_t node) {
        if (stackSize >= kKDStackSize) {
            failed = 1;
            return false;
        }
        stack[stackSize++] = node;
        return true;
    };
    if (box.max[k] >= n.child1Min) {
        if (n.child[1].count == kBranchCount) {
            if (!push(n.child[1].index))
                return false;
        } else {
            leafCount = n.child[1].count;
            nextEntry = n.child[1].index;
            leaf1 = true;
        }
    }
    if (box.min[k] <= n.child0Max) {
        if (n.child[0].count == kBranchCount) {
            if (!push(n.child[0].index))
                return false;
        } else {
            // Sibling leaves are contiguous: child 0's entries run on into child 1's.
            if (leaf1 && uint64_t(n.child[0].index) + n.child[0].count != n.child[1].index) {
                failed = 1;
                return false;
            }
            // Leaves of 4 entries at 8 and 3 entries at 12 become one run of 7 starting at 8.
            leafCount += n.child[0].count;
            nextEntry = n.child[0].index;
        }
    }
    if (uint64_t(nextEntry) + leafCount > tree->numEntries) {
        failed = 1;
        return false;
    }
    return true;
}

int KDTreeBBoxIterator::Next(uint32_t* entry)
{
    while (leafCount == 0) {
        if (failed)
            return -1;
        if (stackSize == 0)
            return 0;
        if (!Descend())
            return -1;
    }
    *entry = nextEntry++;
    --leafCount;
    return 1;
}

} // namespace tz::collision
