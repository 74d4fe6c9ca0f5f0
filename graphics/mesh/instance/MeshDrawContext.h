#pragma once
// What one instance's draw carries from step to step: the world matrix and its kind, the
// overrides, and the skinning set-up the animation state fills.

#include <cstdint>

class cMaterialInfo;
namespace Materials {
struct cMaterial;
}

struct MeshDrawContext
{
    // Rows 0-2 = rotation rows x scale, row 3 = position; the fourth components unused.
    float worldRows[4][4] = {};
    // 4: scale exactly 1 and no rotation or position bit; 3: scale 1 with one of them; 2: other.
    int32_t transformKind = 4;
    const cMaterialInfo* materialInfoOverride = nullptr;
    Materials::cMaterial* materialOverride = nullptr;
    uint8_t noSkinning = 1;
    uint8_t manyWeights = 0;
    int32_t boneCount = 0;
    int32_t drawCount = 0;
};
