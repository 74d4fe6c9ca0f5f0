#pragma once
// What a playing effect asks of the world it plays in: the view it is seen through, the
// world's state, the component entries of the effects it can switch variants to, and the
// message it posts when it starts and stops.

#include "graphics/core/maths/Matrix.h"

#include <cstdint>

namespace Plexa
{

struct EffectComponentEntry;

// The view an effect places itself by: the viewer (view-projection) matrix, the camera rows
// (0 right, 1 forward, 2 up) and position, and the pointer's buttons with the ones that
// changed this frame, and the two environment vectors (wind, sun) that components weigh;
// then the world's global emit and size scales (the density and the second quality value), the
// minimum burst (a count of particles below which bursts keep their full size) and the fixed
// direction that particles of align mode 7 face across.
struct EffectViewData
{
    Matrix4 mViewProjection;
    Matrix3 mCameraRows;
    float mCameraPosition[3] = {0.0f, 0.0f, 0.0f};
    uint32_t mButtons = 0;
    uint32_t mButtonsChanged = 0;
    float mEnvironment[2][3] = {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}};
    float mEmitScale = 1.0f;
    float mSizeScale = 1.0f;
    int32_t mMinimumBurst = 20;
    float mFixedDirection[3] = {0.0f, 0.0f, -1.0f};
};

class IEffectHost
{
public:
    IEffectHost() = default;
    IEffectHost(const IEffectHost&) = delete;
    IEffectHost& operator=(const IEffectHost&) = delete;

    // Null while the world has no view.
    virtual const EffectViewData* GetEffectView() = 0;
    // 0 active, 1 paused, 2 suspended, 3 hidden, 4 manual, 5 shut down.
    virtual int32_t GetHostState() const = 0;
    // The entry of an effect (collection slot << 24 | effect index); null when unknown.
    virtual const EffectComponentEntry* GetComponentEntry(int32_t effectRef, int32_t entryIndex) = 0;

protected:
    virtual ~IEffectHost() = default;
};

} // namespace Plexa
