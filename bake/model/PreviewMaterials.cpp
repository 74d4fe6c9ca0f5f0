/*
 * Builds the reference-counted materials of the creature preview, one for the model and one per
 * visible part, from the same header, kind and textures. SetupPreviewMaterials can be called again
 * on the same PreviewMaterials: it releases the old materials before storing new ones, and the
 * destructor releases the last set.
 */
#include "bake/model/PreviewMaterials.h"

#include "editor/model/EditorModel.h"
#include "editor/parts/BakeMaterialSetup.h"
#include "editor/parts/EditorRigblock.h"
#include "graphics/core/textures/MaterialInfo.h"
#include "skinner/CreatureSkin.h"

namespace {

constexpr int kFlagHidden = 10; // flag 0x400
constexpr float kPreviewMaterialValue = 60.0f;

cMaterialInfo* NewMaterial(ModelHeader& header, uint32_t kind, cTexture* const textures[3], uint32_t* outId = nullptr)
{
    auto* material = new cMaterialInfo();
    material->AddRef();
    // Goes in as the bake material and is read back after the set-up, which may change it.
    uint32_t id = kBakeMaterialId;
    SetUpBakeMaterial(material, &id, &header, kind, textures[0], textures[1], textures[2], kPreviewMaterialValue, true);
    if (outId)
        *outId = id;
    return material;
}

} // namespace

std::array<float, 4> PreviewRectPayload(float uStart, float vStart, float uEnd, float vEnd)
{
    // For (0.25, 0.5, 0.75, 1) this gives (0.5, 0.5, 0.25, 0.5): size first, then origin.
    return {uEnd - uStart, vEnd - vStart, uStart, vStart};
}

PreviewMaterials::~PreviewMaterials()
{
    if (mModel)
        mModel->Release();
    for (cMaterialInfo* m : mParts)
        if (m)
            m->Release();
}

void SetupPreviewMaterials(const cEditorModel& model, const Skinner::cCreatureSkin& skin, uint32_t kind,
                           cTexture* const textures[3], PreviewMaterials& out)
{
    ModelHeader header;
    model.GetHeader(header);
    if (out.mModel)
        out.mModel->Release();
    out.mModel = NewMaterial(header, kind, textures, &out.mMaterialId);
    // The list holds raw pointers, so assign would lose these references.
    for (cMaterialInfo* m : out.mParts)
        if (m)
            m->Release();
    const auto& parts = model.GetRigblocks();
    // Skipped parts keep their null entry, so indices match the model's part list.
    out.mParts.assign(parts.size(), nullptr);
    for (size_t i = 0; i < parts.size(); ++i)
    {
        const cEditorRigblock* part = parts[i];
        if (!part || part->HasFlag(kFlagHidden))
            continue;
        cMaterialInfo* material = NewMaterial(header, kind, textures);
        Skinner::SkinChartRect rect;
        // A part without a chart keeps the default rectangle.
        if (i < skin.mPartRects.size())
            rect = skin.mPartRects[i];
        const std::array<float, 4> payload = PreviewRectPayload(rect.mUMin, rect.mVMin, rect.mUMax, rect.mVMax);
        material->AddData(new cMIDataBlock(kPreviewPartRectData, uint16_t(sizeof payload), payload.data()));
        out.mParts[i] = material;
    }
}
