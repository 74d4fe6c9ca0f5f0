#pragma once
// The skin fixture of the creature model tests: one triangle of the given corners, every
// position weighted fully to joint 0, over a rig of a body and (when asked) an eye part on it
// carrying capability code `eyeCode` (0: none).

#include "skinner/CreatureSkin.h"
#include "skinner/SkinMesh.h"
#include "skinner/SkinPartData.h"

#include <array>

namespace bakemodeltest {

inline void MakeTriangleSkin(Skinner::cCreatureSkin& skin, const std::array<Skinner::SkinVector3, 3>& corners,
                             bool withEye, uint32_t eyeCode = 0)
{
    auto* mesh = new Skinner::cSkinMesh();
    skin.SetSkinMesh(mesh);
    mesh->mPositions.assign(corners.begin(), corners.end());
    mesh->mNormals = {{0, 0, 1}};
    mesh->mCornerPosition = {0, 1, 2};
    mesh->mCornerNormal = {0, 0, 0};
    mesh->mCornerUv = {-1, -1, -1};
    skin.mVertexWeights.assign(3, Skinner::SkinVertexWeights{{0, 0, 0, 0}, {1, 0, 0, 0}});
    skin.mPartData = new Skinner::cSkinPartData();
    skin.mPartData->AddRef();
    Skinner::SkinPartRecord body{};
    body.mParent = -1;
    body.mKind = Skinner::kPartKindTorso;
    body.mScale = 1.0f;
    skin.mPartData->mRecords = {body};
    if (!withEye)
        return;
    Skinner::SkinPartRecord eye{};
    eye.mParent = 0;
    eye.mIndex = 1;
    eye.mKind = Skinner::kPartKindAttached;
    eye.mScale = 1.0f;
    eye.mPosition[0] = 1.0f;
    if (eyeCode)
    {
        skin.mPartData->mCapabilityCodes = {eyeCode};
        eye.mCapabilityCount = 1;
    }
    skin.mPartData->mRecords.push_back(eye);
}

} // namespace bakemodeltest
