#pragma once
// The editor preview's model of the edited creature: built at once under a fresh key from the
// skin's own rig, while the preview holder keeps a copy of the rig (enlarged on request, moved
// by the model's centring offset) to place and animate the shown creature with, one part
// model key per shown part, and the material informations the preview draws with.

#include "bake/model/CreatureModelVariants.h"

#include "Core/AxlKernel/resources/ResourceKey.h"

#include <cstdint>
#include <optional>
#include <vector>

class cEditorModel;
class cGameModel;
class cMaterialInfo;

namespace Skinner {
class cCreatureSkin;
class cSkinPartData;
} // namespace Skinner

// The type and the group (kind letter 'b', variant letter 'r') of the preview's keys.
inline constexpr uint32_t kPreviewModelKeyType = 0x00B1B104u;
inline constexpr uint32_t kPreviewModelGroup = 0x40627200u;
// The bool of the preview key's property list that marks a built preview.
inline constexpr uint32_t kPreviewBuiltProperty = 0x03704E55u;
// The model kind of cells.
inline constexpr uint32_t kCellModelKind = 0x3D97A8E4u;

class cPreviewModelHolder
{
public:
    cPreviewModelHolder() = default;
    cPreviewModelHolder(const cPreviewModelHolder&) = delete;
    cPreviewModelHolder& operator=(const cPreviewModelHolder&) = delete;
    ~cPreviewModelHolder();

    Skinner::cSkinPartData* mRig = nullptr; // one reference: the preview's copy of the rig
    cGameModel* mModel = nullptr;           // one reference, null until a build made one
    cMaterialInfo* mMaterial = nullptr;     // one reference
    Zo::ResourceKey mKey;                   // the key the model was built under
    std::vector<std::optional<Zo::ResourceKey>> mPartModels; // per part; none for a hidden part
    std::vector<cMaterialInfo*> mPartMaterials;              // per part, one reference each or null
    bool mbCell = false;
    // What the last build made: its joints and palette segments (0 when nothing was built).
    int32_t mJointCount = 0;
    int32_t mSegmentCount = 0;
    // The rigid parts whose models were posed with the handle values the creature saves.
    int32_t mPosedPartCount = 0;
    // Whether the last build's mesh holds the rigid parts' meshes beside the skin.
    bool mbRigidParts = true;
    float mOffset[3] = {0, 0, 0};

    void SetModel(cGameModel* model);
    void SetMaterial(cMaterialInfo* material);
};

// Builds the preview of the skin (the editor model gives the parts: their flags, model keys
// and centring; may be null) and fills the holder. With scaleCapabilities the holder's rig copy
// has its eyes, ears, mouths, graspers and feet enlarged; the model itself is always built from
// the skin's own rig. With outMaterial a new material information is made for the build and
// handed out (one reference) as well as held. False, the holder keeping only its rig copy,
// when the skin gives no merged mesh or the model is not made. With underKey the model is built
// under that key's instance and group instead of a fresh preview key. With buildMaterial (the
// caller keeps its reference) the model is built with that material information instead of a
// new one, and it is the one held and handed out. The merged mesh draws with materialId (the
// creature bake material unless the caller's material set-up reported another). Without
// rigidParts the model is the skin alone, for a view that draws the rigid parts itself.
bool BuildPreviewModel(Skinner::cCreatureSkin& skin, const cEditorModel* model, cPreviewModelHolder& holder,
                       bool scaleCapabilities, cMaterialInfo** outMaterial,
                       const Zo::ResourceKey* underKey = nullptr, cMaterialInfo* buildMaterial = nullptr,
                       uint32_t materialId = kCreatureMaterialId, bool rigidParts = true);
