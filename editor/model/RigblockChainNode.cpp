/*
 * Answers where a chain node, its parent side and its child side lie, with one selector shared by
 * the three queries. The anchor and child queries go to the neighbouring node's own point when
 * there is one, and otherwise work the place out from the parts. The queries change nothing;
 * AddChild fills the links they follow.
 */
#include "editor/model/RigblockChainNode.h"

#include "editor/parts/EditorRigblock.h"

namespace {

constexpr int kFlagChainContinues = 31;
constexpr int kFlagSegment = 11;

void Copy(const float from[3], float out[3])
{
    out[0] = from[0];
    out[1] = from[1];
    out[2] = from[2];
}

void PartPosition(const cEditorRigblock* part, float out[3])
{
    if (part)
        Copy(part->mPosition, out);
    else
        out[0] = out[1] = out[2] = 0;
}

} // namespace

void cRigblockChainNode::GetOwnPoint(int32_t selector, float out[3]) const
{
    switch (selector)
    {
    case kTarget:
        Copy(mTarget, out);
        break;
    case kRest:
        Copy(mRest, out);
        break;
    case kThird:
        Copy(mThird, out);
        break;
    // Selector 2 and any unlisted value end here, and a node without a part gives the origin.
    default:
        PartPosition(mpPart, out);
        break;
    }
}

void cRigblockChainNode::GetAnchorPoint(int32_t selector, float out[3]) const
{
    if (!mpParent)
    {
        const cEditorRigblock* parentPart = mpPart ? mpPart->GetParent() : nullptr;
        PartPosition(parentPart ? parentPart : mpPart, out);
        return;
    }
    if (selector == kPartPosition)
    {
        const cEditorRigblock* parentPart = mpParent->mpPart;
        PartPosition(parentPart && parentPart->HasFlag(kFlagChainContinues) ? parentPart : mpPart, out);
        return;
    }
    mpParent->GetOwnPoint(selector, out);
}

void cRigblockChainNode::GetChildPoint(int32_t selector, float out[3]) const
{
    if (!mChildren.empty() && mChildren.front())
    {
        mChildren.front()->GetOwnPoint(selector, out);
        return;
    }
    if (mpPart && mpPart->HasFlag(kFlagSegment))
    {
        const Matrix3& r = mpPart->mOrientation;
        for (int i = 0; i < 3; ++i)
        {
            // Row vector times matrix: with scale 2, end vector (0, 0, 1) and the identity
            // orientation, the point lies 2 further along z than the part's position.
            float turned = 0;
            for (int k = 0; k < 3; ++k)
                turned += mpPart->mEndVector[k] * mpPart->mScale * r.Row(k)[i];
            out[i] = mpPart->mPosition[i] + turned;
        }
        return;
    }
    GetOwnPoint(selector, out);
    for (int i = 0; i < 3; ++i)
        out[i] += 0.1f * kChildPointFallback[i];
}

void cRigblockChainNode::AddChild(cRigblockChainNode* child)
{
    if (!child || child == this)
        return;
    child->mpParent = this;
    // The first child in the list is the one GetChildPoint asks, so the order of linking matters.
    mChildren.push_back(child);
}
