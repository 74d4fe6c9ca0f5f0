/*
 * Feeds editor parts to the skinner and takes the finished skin back. BuildEditorSkin wraps the
 * parts in views, lends the creature skin a service object and a mesh builder for the length of
 * one Rebuild, then copies the results to the skin part. During the rebuild the skinner follows
 * part links through the views and asks the services for boxes, capabilities and part order.
 */
#include "editor/model/EditorSkinBuild.h"

#include "bake/PartCapabilityTable.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/PropertyList.h"
#include "bake/IBlockDataManager.h"
#include "editor/model/EditorSingletons.h"
#include "editor/model/EditorSkinPart.h"
#include "editor/parts/EditorRigblock.h"
#include "editor/parts/ModelCentring.h"
#include "skinner/CreatureSkin.h"

#include <algorithm>
#include <cstring>

namespace {

// The order matches the part's mKeyIds, since GetHandleValue uses the position found here as the
// index there.
constexpr uint32_t kHandleKeyIds[3] = {Skinner::kHandleIdA, Skinner::kHandleIdGroup, Skinner::kHandleIdB};

// The skin at a resolution: the block data manager builds the editor skin's mesh.
class cBlockDataSkinBuild final : public Skinner::ISkinResolutionBuild
{
public:
    explicit cBlockDataSkinBuild(cOVEditorSkinPart* skin) : mpSkin(skin) {}
    void BuildSkin(Skinner::cOVEditorSkinPart&, float resolution) override
    {
        // The skin passed in by the skinner is ignored in favour of the editor skin given at
        // construction. Without a block data manager no mesh is built.
        if (IBlockDataManager* blocks = GetBlockDataManager())
            blocks->BuildSkinPart(mpSkin, resolution);
    }

private:
    cOVEditorSkinPart* mpSkin;
};

} // namespace

// The facts of a part: its block key, its 64-bit attribute id as the two part words, its load
// value (block integer 0x04460B63), its limb type as the mode value, its deform handles' channels
// and weights, its segment offset as the end offset, and its muscle and base muscle scales as
// the part value and the thickness.
cSkinRigblockView::cSkinRigblockView(cSkinRigblockViews& views, cEditorRigblock* part) : mViews(views), mPart(part)
{
    Skinner::SkinRigblockFacts& f = mFacts;
    // The words are widened before the shift, as shifting a 32-bit value by 32 is undefined. Flag
    // 35 is therefore bit 3 of the second word.
    f.mFlags = uint64_t(part->mFlags[0]) | uint64_t(part->mFlags[1]) << 32;
    f.mKeyInstance = part->mBlockInstanceId;
    f.mKeyGroup = part->mBlockGroupId;
    f.mPartWordA = part->mSavedIds[0];
    f.mPartWordB = part->mSavedIds[1];
    f.mLoadValue = part->mBlockInts[3];
    f.mModeValue = uint32_t(part->mLimbType);
    for (const auto& [id, value] : part->mCapabilities)
        f.mCapabilities.emplace_back(id, uint8_t(value));
    for (int32_t i = 0; i < part->GetDeformHandleCount(); ++i)
        f.mDeforms.emplace_back(part->GetDeformChannel(i), part->GetDeformWeight(i));
    f.mScale = part->mScale;
    std::copy(part->mOrientation.m, part->mOrientation.m + 9, f.mRotation);
    std::copy(part->mPosition, part->mPosition + 3, f.mPosition);
    std::copy(part->mOffset, part->mOffset + 3, f.mEndOffset);
    f.mMinScale = part->mMinScale;
    f.mMaxScale = part->mMaxScale;
    f.mValueA = part->mMuscleScale;
    f.mThickness = part->mBaseMuscleScale;
}

Skinner::ISkinRigblock* cSkinRigblockView::GetParent() const
{
    // Links are resolved when asked for, not in the constructor, so two parts that point at each
    // other do not make view creation recurse.
    return mViews.View(mPart->GetParent());
}

Skinner::ISkinRigblock* cSkinRigblockView::GetTwin(int32_t link) const
{
    // Any link other than 0 or 1 becomes a null part, for which View returns null.
    return mViews.View(link == 0 ? mPart->GetTwin() : link == 1 ? mPart->GetPaired() : nullptr);
}

uint32_t cSkinRigblockView::GetChildCount() const
{
    return uint32_t(mPart->GetChildren().size());
}

Skinner::ISkinRigblock* cSkinRigblockView::GetChild(uint32_t i) const
{
    const auto& children = mPart->GetChildren();
    return i < children.size() ? mViews.View(children[i]) : nullptr;
}

uint32_t cSkinRigblockView::GetHandleValue(uint32_t handleId) const
{
    for (int i = 0; i < 3; ++i)
        if (kHandleKeyIds[i] == handleId)
            return mPart->mKeyIds[i];
    return 0;
}

cPropertyList* cSkinRigblockView::GetPropertyList() const
{
    return mPart->mpPropList;
}

cSkinRigblockView* cSkinRigblockViews::View(cEditorRigblock* part)
{
    if (!part)
        return nullptr;
    // Indexing the map creates an empty slot on first sight of a part. Later lookups return the
    // same view, so views can be compared by address and a skin index set on one is kept for the
    // whole build.
    std::unique_ptr<cSkinRigblockView>& view = mViews[part];
    if (!view)
        view = std::make_unique<cSkinRigblockView>(*this, part);
    return view.get();
}

std::vector<Skinner::ISkinRigblock*> cSkinRigblockViews::ViewsOf(const tEditorVector<cEditorRigblock*>& parts)
{
    std::vector<Skinner::ISkinRigblock*> views;
    views.reserve(parts.size());
    // Null parts are dropped, so positions in the result can differ from those in the input: parts
    // A, null, B give two views, with B at index 1.
    for (cEditorRigblock* part : parts)
        if (part)
            views.push_back(View(part));
    return views;
}

bool cEditorSkinBuildServices::OrderSkinParts(const std::vector<Skinner::SkinPartOrderEntry>& parts,
                                              std::vector<int32_t>& order, int32_t& leadingCount)
{
    order.resize(parts.size());
    // Three parts give the order 0, 1, 2 and a leading count of 3.
    for (size_t i = 0; i < parts.size(); ++i)
        order[i] = int32_t(i);
    leadingCount = int32_t(parts.size());
    return true;
}

bool cEditorSkinBuildServices::HasBlockData(uint32_t instance, uint32_t group)
{
    IBlockDataManager* blocks = GetBlockDataManager();
    cPropertyList* list = blocks ? blocks->FindPartList(instance, group) : nullptr;
    if (!list)
        return false;
    // The list is wanted just as proof that the block exists, so its reference is given back at
    // once.
    list->Release();
    return true;
}

bool cEditorSkinBuildServices::GetPartBox(uint32_t instance, uint32_t group, const float* deformValues,
                                          uint32_t deformCount, float boxMin[3], float boxMax[3])
{
    IBlockDataManager* blocks = GetBlockDataManager();
    // The six floats are the minimum corner followed by the maximum corner. On failure the
    // caller's corners are left unwritten.
    float box[6];
    if (!blocks || !blocks->GetPartBounds(instance, group, deformValues, int32_t(deformCount), box))
        return false;
    std::copy(box, box + 3, boxMin);
    std::copy(box + 3, box + 6, boxMax);
    return true;
}

bool cEditorSkinBuildServices::TorsoClearsGround(Skinner::ISkinRigblock* const* parts, int32_t count)
{
    std::vector<cEditorRigblock*> editorParts;
    // The cast relies on the skinner handing back the views it was given by this build; another
    // kind of ISkinRigblock here would be undefined behaviour.
    for (int32_t i = 0; i < count; ++i)
        if (parts[i])
            editorParts.push_back(static_cast<cSkinRigblockView*>(parts[i])->GetPart());
    return AreMarkedPartsRaised(editorParts.data(), editorParts.size());
}

uint32_t cEditorSkinBuildServices::FindCapabilityValue(uint32_t id)
{
    return PartCapabilities::GetCode(id);
}

uint32_t cEditorSkinBuildServices::FindCapabilityId(const char* name)
{
    const PartCapabilities::sCapability* row = name ? PartCapabilities::FindByName(name) : nullptr;
    return row ? row->mId : 0;
}

bool BuildEditorSkin(cOVEditorSkinPart* skin, const tEditorVector<cEditorRigblock*>& parts, bool force)
{
    if (!skin)
        return false;
    Skinner::cOVEditorSkinPart& creature = skin->CreatureSkin();
    // The views, services and mesh builder are locals that must outlive Rebuild, which reaches the
    // editor through them.
    cSkinRigblockViews views;
    cEditorSkinBuildServices services;
    cBlockDataSkinBuild resolutionBuild(skin);
    creature.SetBuildServices(&services);
    creature.SetResolutionBuild(&resolutionBuild);
    creature.mCoarseResolution = skin->mFloats[0];
    creature.mFineResolution = skin->mFloats[1];
    creature.mCurrentResolution = skin->mFloats[2];
    // Either a forced build or an overdue skin makes this false, so a forced call gets no fine
    // build even when the skin is up to date.
    const bool fine = !force && !skin->IsSkinOverdue();
    creature.Rebuild(views.ViewsOf(parts), fine);
    // Rebuild may change the current resolution; storing it lets the next build start from the
    // adapted value instead of the old one.
    skin->mFloats[2] = creature.mCurrentResolution;
    skin->AdoptSkinMesh();
    // The views end with this build: the records keep the parts themselves.
    skin->SetOrderedParts(creature.mOrderedParts);
    // The creature skin lasts beyond this call, so its ordered list is emptied, and the two
    // pointers below are reset, before the locals behind them are destroyed.
    creature.mOrderedParts.clear();
    creature.SetBuildServices(nullptr);
    creature.SetResolutionBuild(nullptr);
    // Success is judged by the records, so an empty part list that yields none reports false even
    // though the steps above have run.
    return creature.mPartData && !creature.mPartData->mRecords.empty();
}
