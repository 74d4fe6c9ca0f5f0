// Small steps of the edit's start, sub-mode switches and model adoption: the sub-mode ambience,
// the model name text, the load masks, the geometry complexity score, the first-use callout,
// the refresh of an adopted model's parts and the layers of a thumbnail.

#include "editor/mode/AppModeEditorBase.h"
#include "editor/mode/IEditorSaveServices.h"
#include "editor/model/EditorEffectPlayer.h"
#include "editor/model/EditorModel.h"
#include "editor/model/EditorSingletons.h"
#include "editor/parts/EditorRigblock.h"
#include "editor/parts/ModelValidation.h"
#include "app/kernel/AppServiceTables.h"
#include "graphics/world/models/ModelWorldManager.h"

#include <algorithm>

namespace {

constexpr uint32_t kAbsentEffectPlayer = 1u << 27;
constexpr uint32_t kAbsentLayerTable = 1u << 28;

// The layer ids as bits of the layer table; an id past the table's 64 bits is left out.
uint64_t LayerMask(cModelWorldManager& models, const std::vector<uint32_t>& layers)
{
    uint64_t mask = 0;
    for (uint32_t layer : layers)
    {
        const int32_t bit = models.GetTagBit(layer, nullptr);
        if (bit >= 0 && bit < 64)
            mask |= uint64_t(1) << bit;
    }
    return mask;
}

} // namespace

void cAppModeEditorBase::PlaySubModeAmbience(int32_t subMode)
{
    cEditorEffectPlayer* player = GetEditorEffectPlayer();
    if (!player)
    {
        LogAbsentOnce(kAbsentEffectPlayer, "editor effect player (the sub-mode ambience)");
        return;
    }
    player->StopEffectKeep(kEffectBuildAmbience, 1);
    player->StopEffectKeep(kEffectPaintAmbience, 1);
    // A kept ambience starts again; one that is not kept yet is played and kept.
    auto play = [player](uint32_t effect) {
        if (player->FindEffect(effect))
            player->RestartEffect(effect);
        else if (IEditorEffect* played = player->PlayEffect(effect, 1))
            played->Release();
    };
    if (mbPaintPaletteShown)
        play(kEffectPaintAmbience);
    if (IsBuildMode(subMode))
        play(kEffectBuildAmbience);
}

void cAppModeEditorBase::SetModelNameText(const std::u16string& text)
{
    mModelNameText = text;
    if (mpSaveServices)
        mpSaveServices->SetNameText(text);
}

void cAppModeEditorBase::LoadMasks(uint32_t out[4]) const
{
    const ValidationMask& loadable = GetValidationConfig().mLoadable;
    std::copy(std::begin(loadable.mWords), std::end(loadable.mWords), out);
}

float cAppModeEditorBase::GeometryComplexityScore(const std::vector<std::vector<FaceGroupCounts>>& meshes)
{
    // Summed wide: a large store's counters do not wrap.
    double first = 0.0, second = 0.0;
    for (const auto& groups : meshes)
        for (const FaceGroupCounts& group : groups)
        {
            first += double(group.mFirst);
            second += double(group.mSecond);
        }
    return float(std::max(0.001 * second, 0.0002 * first));
}

void cAppModeEditorBase::ShowFirstUseCallout()
{
    if (!mpSaveServices || !mpSaveServices->HasCalloutManager() || !mpCreatureInfo ||
        !mpCreatureInfo->mbUsageCounters)
        return;
    const int32_t category = GetCategory();
    if ((category != 0 && category != 1) || mCategoryEnterCounts[category] != 1)
        return;
    mpSaveServices->ShowFirstUseCallout(category);
    mpSaveServices->RefreshHints(0, 1);
}

void cAppModeEditorBase::RefreshAllParts(cEditorModel* model)
{
    if (!model)
        return;
    for (cEditorRigblock* part : model->GetRigblocks())
        if (part)
        {
            part->UpdateHandles();
            part->ApplyDisplayState(part->mDisplayMode, true);
        }
}

void cAppModeEditorBase::SetThumbnailLayers(EditorThumbnailRequest& request, bool savedCopy)
{
    if (mSettings.mbBakeTexturesOnSave)
    {
        request.mIncludeLayers = {savedCopy ? kLayerBakedSaved : kLayerBakedLive};
        request.mExcludeLayers = {kLayerHandles, kLayerUnbaked};
    }
    else
    {
        request.mIncludeLayers = {kLayerModel, kLayerParts, kLayerSkin};
        request.mExcludeLayers = {kLayerHandles};
    }
    request.mIncludeMask = 0;
    request.mExcludeMask = 0;
    auto* models = static_cast<cModelWorldManager*>(::GetModelManager());
    if (!models)
    {
        LogAbsentOnce(kAbsentLayerTable, "model manager (thumbnail layer bits)");
        return;
    }
    request.mIncludeMask = LayerMask(*models, request.mIncludeLayers);
    request.mExcludeMask = LayerMask(*models, request.mExcludeLayers);
}
