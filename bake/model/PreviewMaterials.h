#pragma once
// The material informations the editor's preview draws the creature with: one for the merged
// model, set up over the three paint textures, and one per shown part, which also carries the
// part's rectangle of the skin's texture (shader data 542: width, height, u and v of it).

#include <array>
#include <cstdint>
#include <vector>

class cEditorModel;
class cMaterialInfo;
class cTexture;

namespace Skinner {
class cCreatureSkin;
}

inline constexpr uint16_t kPreviewPartRectData = 542;

// The payload of a part's rectangle (uStart, vStart, uEnd, vEnd): (uEnd - uStart, vEnd - vStart,
// uStart, vStart).
std::array<float, 4> PreviewRectPayload(float uStart, float vStart, float uEnd, float vEnd);

struct PreviewMaterials
{
    PreviewMaterials() = default;
    PreviewMaterials(const PreviewMaterials&) = delete;
    PreviewMaterials& operator=(const PreviewMaterials&) = delete;
    ~PreviewMaterials();

    cMaterialInfo* mModel = nullptr;      // one reference
    std::vector<cMaterialInfo*> mParts;   // one reference each; null for a hidden part
    // The material the set-up reported for the model (the paint effect's, or the bake material).
    uint32_t mMaterialId = 0;
};

// Replaces the preview's material informations: the model's, and one per editor part of the
// model (hidden parts, flag bit 10, get none), their rectangles from the skin's part charts;
// mMaterialId is the material id the model's set-up reports, the one its mesh draws with.
void SetupPreviewMaterials(const cEditorModel& model, const Skinner::cCreatureSkin& skin, uint32_t kind,
                           cTexture* const textures[3], PreviewMaterials& out);
