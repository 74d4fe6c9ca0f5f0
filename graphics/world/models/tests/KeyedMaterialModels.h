#pragma once
// Test support: model 200 of the test group, whose two level-of-detail meshes (20 and 22) carry
// five materials with the key words 4, none, 0x9999, 4 and 0x80000001 (a word with the high bit
// set), each key the first word of the material's pass-0 key item. Made after the model-world
// fixture's set-up, gone before its tear-down.

#include "graphics/core/materials/Material.h"
#include "graphics/mesh/instance/ModelInstance.h"
#include "graphics/mesh/upload/tests/StreamTestSupport.h"
#include "graphics/world/models/tests/ModelWorldTestSupport.h"

#include <array>
#include <cstdint>
#include <vector>

namespace ModelWorldTest {

class KeyedMaterialModels
{
public:
    static constexpr uint32_t kModel = 200;
    static constexpr uint32_t kSharedKey = 4;
    static constexpr uint32_t kSingleKey = 0x9999;
    static constexpr uint32_t kHighKey = 0x80000001u;

    // Gives the description (model 200's, made by the fixture's Describe) its two levels and
    // makes their meshes keyed from now on.
    explicit KeyedMaterialModels(cPropertyList* description)
    {
        const std::array<int64_t, 5> keys = {kSharedKey, -1, kSingleKey, kSharedKey, kHighKey};
        for (size_t i = 0; i < keys.size(); ++i)
        {
            const uint32_t word = uint32_t(keys[i]);
            mMaterials[i].mPasses[0] = {0, 1};
            mMaterials[i].mStates[0] = keys[i] < 0 ? mBlocks.Make(2) : mBlocks.Make(2, {{527, &word, 4}});
            Materials().push_back(&mMaterials[i]);
        }
        description->SetProperty(kLodKey, KeyValue(20, 0, kModels));
        description->SetProperty(kLodKey + 1, KeyValue(22, 0, kModels));
        mPrevious = SetModelInstanceLoaders({&Load, nullptr});
    }
    ~KeyedMaterialModels()
    {
        SetModelInstanceLoaders(mPrevious);
        Materials().clear();
    }
    KeyedMaterialModels(const KeyedMaterialModels&) = delete;
    KeyedMaterialModels& operator=(const KeyedMaterialModels&) = delete;

private:
    static std::vector<Materials::cMaterial*>& Materials()
    {
        static std::vector<Materials::cMaterial*> materials;
        return materials;
    }
    static bool Load(uint32_t instance, uint32_t group, cModelInstance*& out, uint32_t flags)
    {
        if (!RecordingLoad(instance, group, out, flags))
            return false;
        if (instance == 20 || instance == 22)
            out->materials = Materials();
        return true;
    }

    stream_test::Blocks mBlocks;
    Materials::cMaterial mMaterials[5];
    ModelInstanceLoaders mPrevious;
};

} // namespace ModelWorldTest
