/*
 * Decides whether the resource behind a key passes one of three independent checks, each with its
 * own id, value and list of types. The shared base answers the questions about types from a
 * constant table. Each derived class loads the resource through the resource manager, judges it
 * and gives the reference back before it returns. Check does not consult the type list, so a
 * caller that cares about the type asks AcceptsType as well.
 */
#include "editor/model/AssetValidators.h"

#include "editor/model/files/EditorModelData.h"
#include "editor/model/files/ModelKinds.h"
#include "editor/parts/ModelValidation.h"

#include "app/resources/ResourceManager.h"
#include "sharing/IAssetMetadata.h"

#include <atomic>
#include <iterator>

namespace {

// The resource of the key (one reference for the caller), or null.
IResourceObject* Load(const Zo::ResourceKey& key)
{
    ResourceManager* resources = ResourceManager::Get();
    IResourceObject* object = nullptr;
    // Having no manager counts the same as a failed load: the checks below then answer false.
    if (!resources || !resources->GetResource(key, &object))
        return nullptr;
    return object;
}

class cAssetValidator : public IAssetValidator
{
public:
    // The table is kept by pointer and not copied, so it has to outlive the validator.
    cAssetValidator(uint32_t id, uint32_t value, const uint32_t* types, int32_t count)
        : mId(id), mValue(value), mpTypes(types), mTypeCount(count)
    {
    }
    // Static objects: the count never ends their life.
    int32_t AddRef() override { return ++mRefCount; }
    int32_t Release() override { return --mRefCount; }
    int32_t GetRefCount() const override { return mRefCount; }
    uint32_t GetValidatorId() const override { return mId; }
    uint32_t GetValidatorValue() const override { return mValue; }
    int32_t GetTypeCount() const override { return mTypeCount; }
    uint32_t GetTypeAt(int32_t index) const override
    {
        // With five types, indexes 0 to 4 are read, while -1 and 5 both give 0xFFFFFFFF.
        return index >= 0 && index < mTypeCount ? mpTypes[index] : 0xFFFFFFFFu;
    }
    bool AcceptsType(uint32_t type) const override
    {
        // Only indexes inside the list are asked for, so the out-of-range value cannot cause a
        // match.
        for (int32_t i = 0; i < GetTypeCount(); ++i)
            if (GetTypeAt(i) == type)
                return true;
        return false;
    }

private:
    std::atomic<int32_t> mRefCount{0};
    uint32_t mId;
    uint32_t mValue;
    const uint32_t* mpTypes;
    int32_t mTypeCount;
};

using namespace ModelKind;
const uint32_t kMetadataTypes[] = {kBuilding, kCreature, kVehicle, kUfo, kFlora, kCell, kLetterOnly};
const uint32_t kFlagTypes[] = {kBuilding, kCreature, kVehicle, kUfo, kFlora, kCell};
const uint32_t kModelTypes[] = {kCell, kCreature, kBuilding, kVehicle, kUfo};

class cMetadataValidator final : public cAssetValidator
{
public:
    cMetadataValidator()
        : cAssetValidator(kMetadataValidatorId, 7, kMetadataTypes, int32_t(std::size(kMetadataTypes)))
    {
    }
    bool Check(const Zo::ResourceKey& key) override
    {
        Zo::ResourceKey metadataKey = key;
        // Only the type is replaced: the record is looked up under the rest of the asset's own
        // key.
        metadataKey.mType = kAssetMetadataType;
        IResourceObject* object = Load(metadataKey);
        if (!object)
            return false;
        // That the record loads is the whole test; its name and description are not read.
        object->Release();
        return true;
    }
};

class cFlagValidator final : public cAssetValidator
{
public:
    cFlagValidator() : cAssetValidator(kFlagValidatorId, 9, kFlagTypes, int32_t(std::size(kFlagTypes))) {}
    // The flag word is the model header's first word (the model type), which every saved
    // model sets.
    bool Check(const Zo::ResourceKey& key) override
    {
        IResourceObject* object = Load(key);
        if (!object)
            return false;
        const cEditorModelData* data = cEditorModelData::From(object);
        // Null data fails the check. The word is read before the release below, which may drop the
        // last reference.
        const bool passed = data && data->mHeader.GetU32(ModelRecordField::kModelType) != 0;
        object->Release();
        return passed;
    }
};

class cModelValidator final : public cAssetValidator
{
public:
    cModelValidator() : cAssetValidator(kModelValidatorId, 11, kModelTypes, int32_t(std::size(kModelTypes))) {}
    bool Check(const Zo::ResourceKey& key) override
    {
        IResourceObject* object = Load(key);
        if (!object)
            return false;
        bool passed = false;
        if (const cEditorModelData* data = cEditorModelData::From(object))
        {
            const uint32_t type = data->mHeader.GetU32(ModelRecordField::kModelType);
            // The three flora model types leave passed false without being validated, in line with
            // kModelTypes, which does not list kFlora.
            if (type != ModelType::kFloraLarge && type != ModelType::kFloraMedium && type != ModelType::kFloraSmall)
            {
                const ValidationConfig& config = GetValidationConfig();
                const ValidationResult result = ValidateModel(*data, config.mAllTests, true);
                // The result must have nothing in common with either mask: an overlap with one of
                // the two is enough to refuse the model.
                passed = ValidationMasksDisjoint(result, config.mLoadable) &&
                         ValidationMasksDisjoint(result, config.mEditable);
            }
        }
        object->Release();
        return passed;
    }
};

cMetadataValidator gMetadataValidator;
cFlagValidator gFlagValidator;
cModelValidator gModelValidator;

} // namespace

IAssetValidator& GetMetadataValidator()
{
    return gMetadataValidator;
}

IAssetValidator& GetFlagValidator()
{
    return gFlagValidator;
}

IAssetValidator& GetModelValidator()
{
    return gModelValidator;
}
