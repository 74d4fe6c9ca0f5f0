// Fuzz target: bytes read as a saved model's block records (480 bytes each, at most 64) and
// validated over hand-made block data: the first byte picks the model type, the second the
// test mask's low bits. Block part ids are folded onto the eight known instances (the last has
// no part list) and link indices onto -1 to one past the list; every other byte stays as given.
// A validation must end, set only the bits a test produces, and stop at the first failure.
#include "editor/model/ModelTypeConfiguration.h"
#include "editor/model/files/ModelKinds.h"
#include "editor/parts/ModelValidation.h"
#include "editor/parts/tests/support/FakeBlockParts.h"

#include "app/kernel/assets/AssetLookups.h"
#include "app/kernel/tests/FakePropertyManager.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

using namespace ModelRecordField;
using namespace PartsTest;

namespace {

// Bits 0 to 9, 14, 15, 17, 18, 20 to 25 and 27.
constexpr uint32_t kProducible = 0x0BF6C3FFu;

struct World
{
    World()
    {
        InstallModelTypeIdMapping();
        for (uint32_t type : {uint32_t(0x465C50BA), ModelType::kVehicleMilitaryLand})
        {
            cPropertyList* list = NewList();
            list->SetResourceKey({type, kPropertyListTypeId, kModelConfigurationGroup});
            SetKey(list, 0xf5cbe065, {0x406b7001, 0, 0});
            SetInt(list, 0x04dbc51f, 6);
            SetInt(list, 0x9187aee3, 40);
            SetInt(list, 0x047c1d1b, -1);
            SetInt(list, 0x0684a675, 5);
            SetFloat(list, 0x066f72ae, 9.0f);
            SetBool(list, 0x300dd020, true);
            SetFloat(list, 0x700db77d, 4.0f);
            SetFloat(list, 0x2704959d, 3.0f);
            SetFloat(list, 0x0538b032, 0.5f);
            SetFloat(list, 0x0538b034, 0.2f);
            SetInt(list, 0xb1b76a19, 30);
            mProperties.Add(list);
            list->Release();
        }
        for (uint32_t instance = 0; instance < 7; ++instance)
        {
            cPropertyList* part = mBlocks.Part(instance);
            SetBool(part, 0xafff3a14, instance < 2);
            SetBool(part, 0x4ff31eec, instance == 2 || instance == 3);
            SetBool(part, 0x6ff31f12, instance == 3);
            SetBool(part, 0x8e31d974, instance != 4);
            SetFloat(part, 0xf023ed73, 0.25f * float(instance + 1));
            SetFloat(part, 0xf023ed79, 3.0f);
            SetInt(part, 0x51fa9dfa, int32_t(instance));
            SetInt(part, 0x3c652302, 0x7FFFFFFF);
            SetInt(part, 0x02166464, int32_t(instance) * 3);
            if (instance != 5)
                mBlocks.SetBox(instance, {-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f});
            mBlocks.SetCost(instance, float(instance));
        }
        mBlocks.Part(0x2e4f6a81, kPaintGroup);
    }
    KernelTest::FakePropertyManager mProperties;
    FakeBlockParts mBlocks;
};

const uint32_t kTypes[] = {ModelType::kAnimalCreature, ModelType::kVehicleMilitaryLand, ModelType::kCell,
                           ModelType::kUFO, 0x12345678};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static World world;
    if (size < 2)
        return 0;
    const uint32_t type = kTypes[data[0] % std::size(kTypes)];
    const uint32_t lowMask = data[1];
    data += 2;
    size -= 2;
    const size_t count = std::min<size_t>(size / ModelBlockRecord::kBytes, 64);
    ModelBuilder model(type);
    for (size_t i = 0; i < count; ++i)
    {
        ModelBlockRecord block;
        std::memcpy(block.mBytes, data + i * ModelBlockRecord::kBytes, ModelBlockRecord::kBytes);
        block.SetU32(kBlockGroupId, kBlockGroup);
        block.SetU32(kBlockInstanceId, block.GetU32(kBlockInstanceId) & 7);
        const uint32_t span = uint32_t(count) + 2;
        block.SetI32(kParentIndex, int32_t(block.GetU32(kParentIndex) % span) - 1);
        block.SetI32(kSymmetricIndex, int32_t(block.GetU32(kSymmetricIndex) % span) - 1);
        (*model).mBlocks.push_back(block);
    }
    ValidationMask mask;
    mask.mWords[0] = 0xFFFFFF00u | lowMask;
    mask.mWords[0] &= ~ValidationReason::kName;
    const ValidationResult all = ValidateModel(*model, mask, false);
    const ValidationResult first = ValidateModel(*model, mask, true);
    if (all.mWords[0] & ~kProducible || all.mWords[1] || all.mWords[2] || all.mWords[3])
        std::abort();
    // The early run stops at a failure the full run also found.
    if (first.mWords[0] & ~all.mWords[0])
        std::abort();
    if ((all.mWords[0] == 0) != (first.mWords[0] == 0))
        std::abort();
    if (FindTopValidationReason(all, mask) > kValidationReasonCount)
        std::abort();
    const float cost = GetModelCost(*model);
    if (!(cost >= 0.0f))
        std::abort();
    return 0;
}
