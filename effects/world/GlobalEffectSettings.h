#pragma once
// The values every effect and component reads while it runs, in five groups. The manager owns
// the master block; every world keeps a copy, refreshed from the master at the start of each of
// its updates except for the groups whose bit is set in the world's override mask.
//
// The component descriptions' names for the same values: the "effects settings" record is
// group 5 with the bases of the wind and sun fields of group 4; the "view data" record is
// group 2 (camera rows, position and LOD point) followed by the density (the global emit
// scale), the second group-1 float (the global size scale), the tuning count (the minimum
// burst), the wind and sun fields (the two environment vectors) and the base of the second
// directional field (the fixed direction of align mode 7).

#include "graphics/core/maths/Matrix.h"

#include <cstdint>

namespace Plexa
{

// A direction that, for one effect, turns towards (or away from) a point:
// base + strength x (point - position) / sqrt(|point - position|^2 + 1e-8).
struct DirectionalField
{
    float mBase[3] = {0.0f, 0.0f, 0.0f};
    float mStrength = 0.0f;
    float mPoint[3] = {0.0f, 0.0f, 0.0f};

    // The field's direction as seen from position.
    void DirectionAt(const float position[3], float out[3]) const;
};

struct GlobalEffectSettings
{
    enum eGroupBit : uint32_t
    {
        kGroupQuality = 0x01,
        kGroupView = 0x02,
        kGroupPointer = 0x04,
        kGroupDirections = 0x08,
        kGroupDisplay = 0x10,
    };

    struct Quality
    {
        float mDensity = 1.0f;        // the emission scale the density control adjusts
        float mTuningValue = 1.0f;    // the options' second value
        int32_t mTuningCount = 20;
        float mTuningFloat = 1000.0f;
        int32_t mParticleBudget = 0;  // 0: none
        int32_t mMaxEffectsPerUpdate = 0; // 0: no limit
        int32_t mDistributionBudget = 0;
    };
    struct View
    {
        Matrix4 mViewer;
        Matrix3 mCameraRows; // row 1 weighs the view-weighted LOD metric
        float mCameraPosition[3] = {0.0f, 0.0f, 0.0f};
        float mLodReference[3] = {0.0f, 0.0f, 0.0f};
    };
    struct Pointer
    {
        float mOrigin[3] = {0.0f, 0.0f, 0.0f};
        float mDirection[3] = {0.0f, 0.0f, 1.0f};
        uint8_t mValid = 0;
        uint32_t mButtons = 0;
        uint32_t mButtonsChanged = 0;
    };
    struct Directions
    {
        DirectionalField mWind{};
        DirectionalField mSecond{{0.0f, 0.0f, -1.0f}, 0.0f, {0.0f, 0.0f, 0.0f}};
        DirectionalField mSun{{0.0f, 0.0f, 1.0f}, 0.0f, {0.0f, 0.0f, 1.0f}};
    };
    struct Display
    {
        uint8_t mShowBounds = 0;
        uint8_t mShowSurfaces = 0;
        uint8_t mShowEffects = 0;
        float mMarkerSize = 0.1f;
        uint8_t mNoAlpha = 0;
        uint8_t mEnable[4] = {1, 1, 1, 1};
    };

    Quality mQuality;
    View mView;
    Pointer mPointer;
    Directions mDirections;
    Display mDisplay;

    // Copies every group of master whose bit is clear in mask; the others keep their values.
    void CopyNonOverridden(const GlobalEffectSettings& master, uint32_t mask);
};

} // namespace Plexa
