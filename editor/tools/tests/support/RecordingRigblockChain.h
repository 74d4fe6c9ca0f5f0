/*
 * Gives tool code a limb chain whose solving passes do no work, so that a test can foresee where
 * the parts end up. The test builds it with Add, root first, and the nodes then carry targets:
 * ResetTargets copies them from the parts, SetNodeTarget changes one, and ApplyToParts writes them
 * back. Most other passes just raise a counter under their name in mCounts, which shows how often
 * a pass ran but not in what order.
 */
#pragma once
// A limb chain for the tool tests: one node per part handed to it (the first the root, each
// later one a child of the node of its part's parent when the chain holds it), with the kind the
// test gives, and a count of each pass it receives. Destroy only marks it; the test owns it.

#include "editor/model/handles/EditorChainNode.h"
#include "editor/parts/EditorRigblock.h"
#include "editor/tools/IRigblockChain.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class RecordingRigblockChain final : public IRigblockChain
{
public:
    RecordingRigblockChain() = default;
    ~RecordingRigblockChain() = default;
    RecordingRigblockChain(const RecordingRigblockChain&) = delete;
    RecordingRigblockChain& operator=(const RecordingRigblockChain&) = delete;

    // A part is linked only to nodes already present, so parents must be added before their
    // children. Adding A, its child B and then B's child C links all three; adding C before B
    // leaves C without a link. The returned pointer stays good as the chain grows, because the
    // vector moves the owning pointers and not the nodes.
    cEditorChainNode* Add(cEditorRigblock* part, int32_t kind)
    {
        auto node = std::make_unique<cEditorChainNode>();
        node->mpPart = part;
        node->mKind = kind;
        for (auto& other : mNodes)
            if (other->mpPart == part->GetParent())
                other->LinkChild(node.get());
        mNodes.push_back(std::move(node));
        return mNodes.back().get();
    }

    // If a part was added twice the first node wins; a part outside the chain gives null.
    cEditorChainNode* GetNode(const cEditorRigblock* part) override
    {
        for (auto& node : mNodes)
            if (node->mpPart == part)
                return node.get();
        return nullptr;
    }
    cEditorRigblock* GetRootPart() override { return mNodes.empty() ? nullptr : mNodes.front()->mpPart; }
    std::vector<cEditorRigblock*> GetParts() override
    {
        std::vector<cEditorRigblock*> parts;
        for (auto& node : mNodes)
            parts.push_back(node->mpPart);
        return parts;
    }
    cEditorRigblock* GetAnchorPart() override { return mpAnchor; }
    float GetLowestAllowedHeight() override { return mLowest; }
    // The comma joins two steps: the part is stored first, then the call is counted.
    void SetRestPose(cEditorRigblock* part) override { mRestPart = part, ++mCounts["SetRestPose"]; }
    void RefreshTwinsExcept(cEditorRigblock*) override { ++mCounts["RefreshTwinsExcept"]; }
    void FinishParts() override { ++mCounts["FinishParts"]; }
    void RefreshSides() override { ++mCounts["RefreshSides"]; }
    // Counts the call but keeps the nodes, so a test can still look at them, and at pointers into
    // them, afterwards.
    void Clear() override { ++mCounts["Clear"]; }
    void Destroy() override { ++mCounts["Destroy"]; }

    // Targets start at the parts; the solver leaves them; ApplyToParts moves each part to its
    // node's target. The clamps answer what the test sets.
    void ResetTargets(bool) override
    {
        ++mCounts["ResetTargets"];
        for (auto& node : mNodes)
            for (int i = 0; i < 3; ++i)
                node->mTarget[i] = node->mpPart->mPosition[i];
    }
    // Only this node's target changes. PropagateTarget and Solve don't carry it on, so after
    // moving a child's target from (0, 0, 1) to (0, 0, 2), ApplyToParts puts the child at (0, 0,
    // 2) and gives its parent the old target.
    void SetNodeTarget(cEditorChainNode* node, const float target[3]) override
    {
        ++mCounts["SetNodeTarget"];
        for (int i = 0; i < 3; ++i)
            node->mTarget[i] = target[i];
    }
    void PropagateTarget(cEditorChainNode*) override { ++mCounts["PropagateTarget"]; }
    void ShiftTargets(cEditorChainNode*, const float*) override { ++mCounts["ShiftTargets"]; }
    bool SnapToCentreLine(const std::vector<cEditorChainNode*>&) override
    {
        ++mCounts["SnapToCentreLine"];
        return false;
    }
    void SnapToSides(const std::vector<cEditorChainNode*>&) override { ++mCounts["SnapToSides"]; }
    // Says whether a limit was met without altering any target, so a caller's reaction to the flag
    // can be tested alone.
    bool ClampTargets(const std::vector<cEditorChainNode*>&) override
    {
        ++mCounts["ClampTargets"];
        return mbLimited;
    }
    bool ClampAll(bool) override
    {
        ++mCounts["ClampAll"];
        return false;
    }
    void Solve() override { ++mCounts["Solve"]; }
    void SettleJoints() override { ++mCounts["SettleJoints"]; }
    void GroundJoints(bool) override { ++mCounts["GroundJoints"]; }
    void GroundEnds(bool) override { ++mCounts["GroundEnds"]; }
    // Writes the target of every node, touched or not, so ResetTargets has to come first;
    // otherwise parts go to whatever their nodes last held.
    void ApplyToParts() override
    {
        ++mCounts["ApplyToParts"];
        for (auto& node : mNodes)
            node->mpPart->SetPosition(node->mTarget);
    }
    void UpdateAttachments() override { ++mCounts["UpdateAttachments"]; }
    void FlipSide(const std::vector<cEditorChainNode*>&, bool) override { ++mCounts["FlipSide"]; }
    // Shares the "FlipSide" counter with the call above, so the total doesn't tell which of the
    // two was used.
    void FlipSidePart(cEditorRigblock*, bool) override { ++mCounts["FlipSide"]; }
    void RebaseRest(cEditorRigblock*) override { ++mCounts["RebaseRest"]; }
    // Set by the test and not derived from the nodes, so adding parts leaves it unchanged.
    int GetJointCount() override { return mJoints; }
    std::vector<cEditorChainNode*> ListSideLinks() override { return {}; }
    void RelinkToParent(cEditorChainNode*) override {}
    void CopyMirrored(const cEditorChainNode*, cEditorChainNode*) override {}

    // Owns the nodes, in the order they were added; GetRootPart relies on the root being first.
    // The parts they point to are not owned.
    std::vector<std::unique_ptr<cEditorChainNode>> mNodes;
    cEditorRigblock* mpAnchor = nullptr;
    // So low that the height limit has no effect until a test sets one.
    float mLowest = -1e9f;
    bool mbLimited = false;
    int mJoints = 0;
    cEditorRigblock* mRestPart = nullptr;
    // Indexing with a name not yet present inserts it at 0, so the first call of a pass counts as
    // 1.
    std::map<std::string, int> mCounts;
};
