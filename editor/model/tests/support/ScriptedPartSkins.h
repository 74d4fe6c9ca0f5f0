#pragma once
// Skins for placement tests: each skin kind answers the rays it is given with the test's hit
// (a miss without one) and names the part the test gave it as the owner; every ray is recorded.

#include "editor/parts/IPartSkins.h"

#include <array>
#include <map>
#include <vector>

class ScriptedPartSkins final : public IPartSkins
{
public:
    struct Hit
    {
        std::array<float, 3> mPoint{};
        std::array<float, 3> mNormal{};
        float mDistance = 0;
    };
    struct Ray
    {
        int32_t mKind;
        std::array<float, 3> mStart;
        std::array<float, 3> mDirection;
    };

    void SetMaterialForPart(cEditorRigblock*, uint32_t) override {}
    bool PickSkins(int32_t kind, const float start[3], const float direction[3], float hit[3], float normal[3],
                   float& distance) override
    {
        mRays.push_back({kind, {start[0], start[1], start[2]}, {direction[0], direction[1], direction[2]}});
        const auto found = mHits.find(kind);
        if (found == mHits.end())
            return false;
        for (int i = 0; i < 3; ++i)
        {
            hit[i] = found->second.mPoint[size_t(i)];
            normal[i] = found->second.mNormal[size_t(i)];
        }
        distance = found->second.mDistance;
        return true;
    }
    cEditorRigblock* FindPartInSkins(int32_t kind, const float*) override
    {
        mLookups.push_back(kind);
        const auto found = mOwners.find(kind);
        return found == mOwners.end() ? nullptr : found->second;
    }

    std::map<int32_t, Hit> mHits;
    std::map<int32_t, cEditorRigblock*> mOwners;
    std::vector<Ray> mRays;
    std::vector<int32_t> mLookups;
};
