// The joint tree of the exported skeleton: the most central node becomes the root, every bone
// is oriented away from it, then joints are made from the root outwards.

#include "bake/export/Cal3DExporter.h"

#include <deque>

namespace BakeExport {

// Orienting must come before BuildJointTree, which follows a bone only from its mNode0 side
// outwards. A chain of five nodes and four bones gives seven joints: the root at the middle node,
// four bone joints and two end effectors. Without nodes the root stays -1 and the result is 0.
int32_t cCal3DExporter::BuildSkeleton(const std::u16string& basePath, const Skinner::SkinJoint* nodes,
                                      size_t nodeCount, const Skinner::SkinBone* bones,
                                      const Transform* boneTransforms, size_t boneCount, int32_t partBoneCount,
                                      bool centre)
{
    Reset();
    mCentreOnRoot = centre;
    mPath = basePath;
    mNodes.resize(nodeCount);
    for (size_t i = 0; i < nodeCount; ++i)
    {
        SkinGraphNode& node = mNodes[i];
        for (int k = 0; k < 3; ++k)
            node.mPosition[k] = nodes[i].mPosition[k];
        for (size_t b = 0; b < nodes[i].mBones.size(); ++b)
        {
            // Bones naming no bone of the list are left out of the graph.
            const int32_t bone = nodes[i].mBones[b];
            // OtherEnd and the later walks index mBones with these numbers unchecked, so the range
            // test has to happen here. The kept count also decides whether a node is a limb end
            // (1), a pass-through (2) or a junction (3 or more).
            if (bone >= 0 && static_cast<size_t>(bone) < boneCount)
                node.mBones.push_back(bone);
        }
    }
    mBones.resize(boneCount);
    for (size_t k = 0; k < boneCount; ++k)
    {
        SkinGraphBone& bone = mBones[k];
        bone.mNode0 = bones[k].mFirst;
        bone.mNode1 = bones[k].mSecond;
        bone.mTransform.Copy(boneTransforms[k]);
        bone.mIsConnection = static_cast<int64_t>(k) >= partBoneCount;
    }
    ChooseRootAndOrientBones();
    BuildJointTree();
    return static_cast<int32_t>(mJoints.size());
}

int32_t cCal3DExporter::OtherEnd(int32_t bone, int32_t node) const
{
    const SkinGraphBone& b = mBones[static_cast<size_t>(bone)];
    return b.mNode0 != node ? b.mNode0 : b.mNode1;
}

// Finds the centre by peeling the graph from its limb ends inwards: a node gets a height once at
// most one neighbour is still without one. In the chain 0-1-2-3-4 the ends have height 0, nodes 1
// and 3 height 1 and node 2 height 2, so node 2 is the centre. A graph without limb ends never
// fills the queue and takes node 0.
void cCal3DExporter::ChooseRootAndOrientBones()
{
    const int32_t count = static_cast<int32_t>(mNodes.size());
    if (count == 0)
        return;
    auto valid = [count](int32_t n) { return n >= 0 && n < count; };
    std::vector<int32_t> height(mNodes.size(), -1);
    std::deque<int32_t> queue;
    int32_t bestNode = 0;
    int32_t bestHeight = 0;
    int32_t bestJunction = -1;
    int32_t junctionHeight = 0;
    for (int32_t n = 0; n < count; ++n)
        if (mNodes[size_t(n)].mBones.size() == 1)
        {
            height[size_t(n)] = 0;
            queue.push_back(n);
            bestNode = n;
        }
    while (!queue.empty())
    {
        const int32_t e = queue.front();
        queue.pop_front();
        for (int32_t bone : mNodes[size_t(e)].mBones)
        {
            const int32_t w = OtherEnd(bone, e);
            if (!valid(w) || height[size_t(w)] != -1)
                continue;
            int32_t unvisited = 0;
            int32_t largest = 0;
            for (int32_t wb : mNodes[size_t(w)].mBones)
            {
                const int32_t other = OtherEnd(wb, w);
                if (!valid(other))
                    continue;
                if (height[size_t(other)] == -1)
                    ++unvisited;
                else if (height[size_t(other)] > largest)
                    largest = height[size_t(other)];
            }
            // Two or more branches are still open; the node is looked at again when another
            // neighbour comes off the queue.
            if (unvisited > 1)
                continue;
            height[size_t(w)] = largest + 1;
            if (unvisited == 1)
                queue.push_back(w);
            if (height[size_t(w)] > bestHeight)
            {
                bestNode = w;
                bestHeight = height[size_t(w)];
            }
            if (mNodes[size_t(w)].mBones.size() >= 3 && height[size_t(w)] > junctionHeight)
            {
                bestJunction = w;
                junctionHeight = height[size_t(w)];
            }
        }
    }
    // A junction wins even over a higher node that is none. In a chain 0 to 6 with a branch on
    // node 1, node 3 reaches height 3 but node 1, at height 1, becomes the root.
    mRootNode = bestJunction != -1 ? bestJunction : bestNode;

    // Breadth-first parents from the root; unreached nodes keep parent 0.
    mNodeParents.assign(mNodes.size(), 0);
    mNodeParents[size_t(mRootNode)] = -1;
    height.assign(mNodes.size(), -1);
    height[size_t(mRootNode)] = 0;
    queue.assign(1, mRootNode);
    while (!queue.empty())
    {
        const int32_t e = queue.front();
        queue.pop_front();
        for (int32_t bone : mNodes[size_t(e)].mBones)
        {
            const int32_t d = OtherEnd(bone, e);
            if (!valid(d) || height[size_t(d)] != -1)
                continue;
            height[size_t(d)] = height[size_t(e)] + 1;
            mNodeParents[size_t(d)] = e;
            queue.push_back(d);
        }
    }

    for (SkinGraphBone& bone : mBones)
    {
        if (!valid(bone.mNode0) || !valid(bone.mNode1))
            continue;
        // The walk's parents make mNode0 the root side. A bone closing a cycle joins two nodes of
        // which neither is the other's parent, and keeps its given order.
        if (mNodeParents[size_t(bone.mNode0)] == bone.mNode1)
            std::swap(bone.mNode0, bone.mNode1);
        const Transform& t = bone.mTransform;
        const float* p = mNodes[size_t(bone.mNode0)].mPosition;
        // Undoes the bind transform: take off the position, divide by the scale, then dot with the
        // rotation's rows, which inverts a pure rotation. With position (1, 0, 0), scale 2 and no
        // rotation, a node at (3, 0, 0) becomes (1, 0, 0).
        float v[3] = {p[0] - t.mPosition[0], p[1] - t.mPosition[1], p[2] - t.mPosition[2]};
        if (t.mScale != 1.0f)
            for (float& c : v)
                c *= 1.0f / t.mScale;
        if (t.mFlags & Transform::kFlagRotation)
        {
            float r[3];
            for (int k = 0; k < 3; ++k)
            {
                const float* row = t.mRotation.Row(k);
                r[k] = row[0] * v[0] + row[1] * v[1] + row[2] * v[2];
            }
            v[0] = r[0], v[1] = r[1], v[2] = r[2];
        }
        for (int k = 0; k < 3; ++k)
            bone.mParentNodeInBone[k] = v[k];
    }
}

int32_t cCal3DExporter::AddJoint(int32_t parent, int32_t node, int32_t bone, int32_t kind, const float position[3],
                                 const Matrix3& rotation)
{
    Cal3DJoint joint;
    joint.mParent = parent;
    joint.mNode = node;
    joint.mBone = bone;
    joint.mKind = kind;
    for (int k = 0; k < 3; ++k)
        joint.mAbsolutePosition[k] = position[k];
    joint.mAbsoluteRotation = rotation;
    mJoints.push_back(std::move(joint));
    return static_cast<int32_t>(mJoints.size() - 1);
}

void cCal3DExporter::BuildJointTree()
{
    mJoints.clear();
    if (mRootNode < 0)
        return;
    // A bone adds at most two joints, its own and one at its far node; the root is one more.
    mJoints.reserve(2 * mBones.size() + 1);
    static const float kOrigin[3] = {0, 0, 0};
    SkinGraphNode& root = mNodes[size_t(mRootNode)];
    AddJoint(-1, mRootNode, -1, kJointRootNode, mCentreOnRoot ? kOrigin : root.mPosition, Matrix3());
    root.mJoint = 0;
    const std::vector<int32_t> rootBones = root.mBones;
    for (int32_t bone : rootBones)
    {
        if (mBones[size_t(bone)].mJoint != -1 || mBones[size_t(bone)].mNode0 != mRootNode)
            continue;
        const int32_t j = AddBoneJoint(bone, 0);
        mJoints[0].mChildren.push_back(j);
    }

    const float* rootPosition = mNodes[size_t(mRootNode)].mPosition;
    // A joint is appended after its parent, so going by rising index the parent's position is
    // already shifted when a child reads it. The root is left out: it has no parent and was added
    // at its final position.
    for (size_t i = 1; i < mJoints.size(); ++i)
    {
        Cal3DJoint& joint = mJoints[i];
        if (mCentreOnRoot)
            for (int k = 0; k < 3; ++k)
                joint.mAbsolutePosition[k] -= rootPosition[k];
        const Cal3DJoint& parent = mJoints[size_t(joint.mParent)];
        Matrix3 transposed;
        Matrix3::Transpose(transposed, parent.mAbsoluteRotation);
        // Multiplying by the transpose takes the parent's turn out. An end-effector or fake joint
        // copies its bone's rotation, so relative to that bone it has none.
        joint.mRotation = joint.mAbsoluteRotation;
        joint.mRotation *= transposed;
        float d[3];
        for (int k = 0; k < 3; ++k)
            d[k] = joint.mAbsolutePosition[k] - parent.mAbsolutePosition[k];
        // Dots with the parent's rows give the offset in the parent's frame: if row 0 is (0, 1,
        // 0), an offset of (0, 2, 0) has x = 2.
        for (int k = 0; k < 3; ++k)
        {
            const float* row = parent.mAbsoluteRotation.Row(k);
            joint.mTranslation[k] = row[0] * d[0] + row[1] * d[1] + row[2] * d[2];
        }
    }
}

// Puts the bone's joint at its root-side node and recurses through the far node, so mJoints fills
// depth first. The bone's mJoint is set before the recursion, because the test for bones still to
// follow relies on it.
int32_t cCal3DExporter::AddBoneJoint(int32_t bone, int32_t parentJoint)
{
    SkinGraphBone& b = mBones[size_t(bone)];
    const int32_t node0 = b.mNode0;
    const int32_t n = b.mNode1;
    const Matrix3 rotation = b.mTransform.mRotation;
    const int32_t j = AddJoint(parentJoint, node0, bone, kJointBone, mNodes[size_t(node0)].mPosition, rotation);
    b.mJoint = j;
    const std::vector<int32_t> bonesOfN = mNodes[size_t(n)].mBones;
    // Only bones not yet given a joint go on, so a graph with a cycle still ends.
    auto leaving = [&](int32_t g) { return mBones[size_t(g)].mNode0 == n && mBones[size_t(g)].mJoint == -1; };
    if (bonesOfN.size() == 1)
    {
        const int32_t e = AddJoint(j, n, -1, kJointEENode, mNodes[size_t(n)].mPosition, rotation);
        mJoints[size_t(j)].mChildren.push_back(e);
        mNodes[size_t(n)].mJoint = e;
    }
    else if (bonesOfN.size() == 2)
    {
        // A pass-through node gets no joint of its own: the next bone's joint already stands there
        // and serves as the node's joint.
        for (int32_t g : bonesOfN)
            if (leaving(g))
            {
                const int32_t h = AddBoneJoint(g, j);
                mJoints[size_t(j)].mChildren.push_back(h);
                mNodes[size_t(n)].mJoint = h;
            }
    }
    else
    {
        // The bones going on from a junction become children of this one joint rather than of the
        // arriving bone's joint.
        const int32_t f = AddJoint(j, n, -1, kJointFakeNode, mNodes[size_t(n)].mPosition, rotation);
        mJoints[size_t(j)].mChildren.push_back(f);
        mNodes[size_t(n)].mJoint = f;
        for (int32_t g : bonesOfN)
            if (leaving(g))
            {
                const int32_t h = AddBoneJoint(g, f);
                mJoints[size_t(f)].mChildren.push_back(h);
            }
    }
    return j;
}

} // namespace BakeExport
