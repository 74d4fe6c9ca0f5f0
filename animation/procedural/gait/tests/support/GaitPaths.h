#pragma once
// A complete foot path of one key per track (fresh keys, position x set), for gait tests.

#include "animation/procedural/gait/GaitParams.h"

namespace ProceduralAnim::Gait {

inline GaitPath CompletePath(float x)
{
    GaitPath path;
    path.posKeys.push_back(FreshPosKey());
    path.posKeys[0].value[0] = x;
    path.rotKeys.push_back(FreshRotKey());
    path.bndKeys.push_back(FreshBndKey());
    return path;
}

} // namespace ProceduralAnim::Gait
