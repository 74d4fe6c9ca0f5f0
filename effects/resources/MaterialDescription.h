#pragma once
// The effect-side name of a renderer material (resource-description type 1, stored version 0):
// the material's id, a second resource (the shader or base material) and named parameters of
// seven kinds. When a collection holding it joins the effects manager, the create hook enters
// it in the manager's material table under its material id.
//
// Stored record (big-endian): u64 material id, u64 shader id, u32 parameter count, then each
// parameter: u64 name id, i8 kind, and by kind: 0 or 1 a u32; 2 one byte; 3 or 4 an i16 count
// and that many u32; 5 an i16 count and that many bytes; 6 a u64 resource id; other kinds
// nothing. A negative count or one beyond the bytes left fails the description.

#include "effects/Description.h"
#include "effects/EffectStream.h"
#include "effects/ResourceTypes.h"

#include <cstdint>
#include <vector>

namespace Plexa
{

class cEffectsManager;

struct MaterialParam
{
    enum eKind : int8_t
    {
        kWord0 = 0,
        kWord1 = 1,
        kBool = 2,
        kWords3 = 3,
        kWords4 = 4,
        kBools = 5,
        kTexture = 6,
        kNone = 7,
    };

    uint64_t mNameId = kNoResource;
    uint64_t mValue = 0; // the word (kinds 0, 1), the byte (2) or the resource id (6)
    int16_t mCount = 0;  // array elements (kinds 3, 4, 5)
    int8_t mKind = kNone;
    uint8_t mSpare = 0;
    std::vector<uint8_t> mArray; // count x 4 bytes (kinds 3, 4: words as stored, big-endian) or count bytes
};

class MaterialDescription final : public cDescription
{
public:
    static constexpr uint32_t kResourceType = 1;
    static constexpr uint32_t kVersion = 0;

    uint64_t GetResourceId() const override { return mMaterialId; }
    // The word i of an array of kind 3 or 4.
    uint32_t ArrayWord(const MaterialParam& param, uint32_t i) const;

    uint64_t mMaterialId = kNoResource;
    uint64_t mShaderId = kNoResource;
    std::vector<MaterialParam> mParams;
};

cDescription* ReadMaterialDescription(cStreamReader& in, uint32_t version);
bool WriteMaterialDescription(const cDescription& description, cStreamWriter& out);
// Frees the parameters' arrays, clears the shader id and the parameters; keeps the material id.
void ClearMaterialDescription(MaterialDescription& description);

// Where material descriptions are entered: the effects manager's material table (null: none).
using MaterialRegistrar = void (*)(cEffectsManager* manager, uint64_t materialId, MaterialDescription* description);
MaterialRegistrar& MaterialRegistrarSlot();
// The create hook: enters the description under its material id through the registrar.
void RegisterMaterialDescription(cDescription* description, cEffectsManager* manager);
// Fills resource-description entry 1: reader, writer, versions 0 to 0, the hooks.
void RegisterMaterialDescriptionType();

} // namespace Plexa
