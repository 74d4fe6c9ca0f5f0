// The baked model's material by bake mode: mode 0 the colour map alone and no parameters;
// modes 1 and 2 one and two more maps and the 20-byte parameters (mode 0 or 1, then 60, 1, 1,
// 0), worked out from the mode table by hand.
#include "bake/stages/textures/BakedMaterial.h"

#include "graphics/core/textures/MaterialInfo.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace BakeTextures;

namespace {

TEST(BakedMaterial, TheModeNamesTheMapsAndTheParameters)
{
    const struct
    {
        int32_t mMode;
        uint32_t mMaps;
        int32_t mParamsMode; // -1: no parameters
    } cases[] = {{0, 1, -1}, {1, 2, 0}, {2, 3, 1}, {7, 1, -1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "mode " << c.mMode);
        cMaterialInfo* material = BuildBakedMaterial({0x12u, 0x2399BE55u, 0x40636200u}, c.mMode, nullptr);
        const int32_t setIndex = material->FindData(kShaderDataTextureSet);
        ASSERT_GE(setIndex, 0);
        const auto* set = static_cast<const cMITextureSetData*>(material->GetEntries()[size_t(setIndex)]);
        EXPECT_EQ(set->mSet.mCount, c.mMaps);
        for (uint32_t i = 0; i < c.mMaps; ++i)
            EXPECT_EQ(set->mSet.mSlots[i].mSampler, i);
        const int32_t paramsIndex = material->FindData(kShaderDataBakeParams);
        if (c.mParamsMode < 0)
            EXPECT_EQ(paramsIndex, -1);
        else
        {
            ASSERT_GE(paramsIndex, 0);
            const cMaterialInfoData* entry = material->GetEntries()[size_t(paramsIndex)];
            ASSERT_EQ(entry->mPayloadSize, 20);
            uint8_t bytes[20];
            std::memcpy(bytes, entry->mPayload, 20);
            const float expected[4] = {60.0f, 1.0f, 1.0f, 0.0f};
            uint8_t wanted[20] = {uint8_t(c.mParamsMode), 0, 0, 0};
            std::memcpy(wanted + 4, expected, 16);
            EXPECT_EQ(std::memcmp(bytes, wanted, 20), 0);
        }
        material->Release();
    }
}

} // namespace
