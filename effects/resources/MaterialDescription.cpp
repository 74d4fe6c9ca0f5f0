/*
 * Reads, writes and registers material descriptions: a material id, a shader id and a list of
 * parameters whose kind decides how their value is stored. Reader and writer must follow the same
 * layout, field by field. RegisterMaterialDescriptionType puts both into the resource type table
 * with the hooks, and the create hook passes a material on to whatever registrar is in the slot.
 */
#include "effects/resources/MaterialDescription.h"

#include "effects/ComponentRegistry.h"

#include "Core/AxlKernel/io/ByteOrder.h"

namespace Plexa
{

// Array bytes stay as stored, so words are converted from big-endian only here. A 12-byte array
// has words 0 to 2; index 3 would need 16 bytes and gives 0.
uint32_t MaterialDescription::ArrayWord(const MaterialParam& param, uint32_t i) const
{
    return 4 * size_t(i) + 4 <= param.mArray.size() ? Zo::IO::LoadBig32(param.mArray.data() + 4 * size_t(i)) : 0;
}

cDescription* ReadMaterialDescription(cStreamReader& in, uint32_t)
{
    auto* material = new MaterialDescription;
    material->AddRef();
    material->mMaterialId = in.U64();
    material->mShaderId = in.U64();
    // The 9 is the smallest stored parameter: an 8-byte id and a 1-byte kind.
    material->mParams.assign(in.Count(9), MaterialParam{});
    for (MaterialParam& param : material->mParams) {
        param.mNameId = in.U64();
        param.mKind = int8_t(in.U8());
        switch (param.mKind) {
        case MaterialParam::kWord0:
        case MaterialParam::kWord1: param.mValue = in.U32(); break;
        case MaterialParam::kBool: param.mValue = in.U8(); break;
        case MaterialParam::kWords3:
        case MaterialParam::kWords4:
        case MaterialParam::kBools: {
            param.mCount = in.I16();
            const uint32_t size = param.mKind == MaterialParam::kBools ? 1 : 4;
            // Checked before the resize, so a bad count cannot cause a large allocation. The count
            // is in elements, so 6 words take 24 bytes.
            if (param.mCount < 0 || !in.Fits(uint64_t(param.mCount), size)) {
                in.Fail(); // a negative count or one past the record
                param.mCount = 0;
                break;
            }
            param.mArray.resize(size_t(param.mCount) * size);
            in.Bytes(param.mArray.data(), uint32_t(param.mArray.size()));
            break;
        }
        case MaterialParam::kTexture: param.mValue = in.U64(); break;
        default: break; // only the id and the kind
        }
        if (!in.Ok())
            break;
    }
    if (!in.Ok()) {
        // Drops the only reference, so a half-read material is never handed out. On success that
        // reference passes to the caller.
        material->Release();
        return nullptr;
    }
    return material;
}

bool WriteMaterialDescription(const cDescription& description, cStreamWriter& out)
{
    const auto* material = dynamic_cast<const MaterialDescription*>(&description);
    if (!material)
        return false;
    out.U64(material->mMaterialId);
    out.U64(material->mShaderId);
    out.U32(uint32_t(material->mParams.size()));
    for (const MaterialParam& param : material->mParams) {
        out.U64(param.mNameId);
        out.U8(uint8_t(param.mKind));
        switch (param.mKind) {
        case MaterialParam::kWord0:
        case MaterialParam::kWord1: out.U32(uint32_t(param.mValue)); break;
        case MaterialParam::kBool: out.U8(uint8_t(param.mValue)); break;
        case MaterialParam::kWords3:
        case MaterialParam::kWords4:
        case MaterialParam::kBools: {
            const size_t size = param.mKind == MaterialParam::kBools ? 1 : 4;
            // The reader derives the byte length from the count, so a mismatch would shift all
            // that follows. Parameters before this one are already in out when this returns false.
            if (param.mCount < 0 || param.mArray.size() != size_t(param.mCount) * size)
                return false; // an array that does not match its count
            out.I16(param.mCount);
            out.Bytes(param.mArray.data(), uint32_t(param.mArray.size()));
            break;
        }
        case MaterialParam::kTexture: out.U64(param.mValue); break;
        default: break;
        }
    }
    return out.Ok();
}

// Keeps the material id, so the emptied description still names the same material.
void ClearMaterialDescription(MaterialDescription& description)
{
    description.mShaderId = kNoResource;
    description.mParams.clear();
}

// Holds null until a registrar is assigned through the returned reference; until then
// RegisterMaterialDescription does nothing.
MaterialRegistrar& MaterialRegistrarSlot()
{
    static MaterialRegistrar registrar = nullptr;
    return registrar;
}

void RegisterMaterialDescription(cDescription* description, cEffectsManager* manager)
{
    auto* material = dynamic_cast<MaterialDescription*>(description);
    if (material && MaterialRegistrarSlot())
        MaterialRegistrarSlot()(manager, material->mMaterialId, material);
}

namespace
{

// Does nothing, so a material passed to the registrar is not withdrawn by this hook.
void ReleaseMaterialDescription(cDescription*, cEffectsManager*)
{
}

} // namespace

void RegisterMaterialDescriptionType()
{
    ResourceDescriptionTypeRegistration& entry = ResourceDescriptionTypes()[MaterialDescription::kResourceType];
    entry.readDescription = &ReadMaterialDescription;
    entry.writeDescription = &WriteMaterialDescription;
    // Equal limits register a single version, which is why the reader can ignore its version
    // argument.
    entry.minVersion = entry.maxVersion = MaterialDescription::kVersion;
    entry.createHook = &RegisterMaterialDescription;
    entry.releaseHook = &ReleaseMaterialDescription;
}

} // namespace Plexa
