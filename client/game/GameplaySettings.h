#pragma once
// The gameplay and camera settings: switches and tuning numbers that the movement, UI,
// creature-wiggle and camera code read from two process-wide records. LoadGameplaySettings
// fills them once, when the game client makes its systems, from two property lists of the
// property manager (gameplay: instance and group 0x3B01D7F6; camera: instance 0x83DF93AB,
// group 0x3B01D7F6). Property ids are the lower-case FNV-1 hashes of the names below; a list
// that is missing leaves its record as it was. Main thread only.

#include <cstdint>

class cPropertyList;

inline constexpr uint32_t kGameplaySettingsInstance = 0x3B01D7F6;
inline constexpr uint32_t kCameraSettingsInstance = 0x83DF93AB;
inline constexpr uint32_t kGameplaySettingsGroup = 0x3B01D7F6;

struct cGameplaySettings
{
    bool mEnableJump = false;          // "enableJump"
    bool mEnablePlayerRouting = false; // "enablePlayerRouting"
    bool mEnableWASD = false;          // "enableWASD"
    bool mEnableSimpleMouse = false;   // "enableSimpleMouse"
    bool mEnableClickToMove = false;   // "enableClickToMove"
    bool mEnableVistaShots = false;    // "enableVistaShots"
    bool mEnableHealthBars = false;    // "enableHealthBars"
    bool mDisableWiggles = false;      // "disableWiggles"
    float mWigglesSpringStrength = 200.0f;
    float mWigglesSpringDamping = 20.0f;
    float mWigglesSpringDistanceLimit = 1.0f;
    float mWigglesHitDuration = 1.5f;
    float mWigglesHitRootDamping = 0.1f;
    float mWigglesHitRootStartTime = 0.01f;
    float mWigglesHitRootDuration = 0.0f;
};

// One camera preset, angles in degrees, distances in world units; 1000 in a zoomed value means
// "take the normal one".
struct cCameraPreset
{
    float mPitch = 45.0f;
    float mZoomedPitch = 1000.0f;
    float mYaw = 45.0f;
    float mZoomedYaw = 1000.0f;
    float mDistance = 20.0f;
    float mZoomedDistance = 1000.0f;
    float mFOV = 45.0f;
    float mZoomedFOV = 1000.0f;
    float mScreenOffsetX = 0.0f;
    float mZoomedScreenOffsetX = 0.0f;
    float mScreenOffsetY = 0.0f;
    float mZoomedScreenOffsetY = 0.0f;
    float mNearClip = 5.0f;
    float mZoomedNearClip = 5.0f;
    float mZoomedStartDistance = 45.0f;
};

struct cCameraSettings
{
    enum : int32_t
    {
        kPresetDefault = 0,
        kPresetAlternate = 1,
        kPresetAlternate2 = 2,
        kPresetCount = 3,
    };
    // Names: "tarn" + preset ("Default", "Alternate") + optional "Zoomed" + quantity, with "2"
    // appended for Alternate2 ("tarnAlternateZoomedPitch2").
    cCameraPreset mPresets[kPresetCount] = {
        {},
        {45.0f, 1000.0f, 45.0f, 1000.0f, 20.0f, 1000.0f, 45.0f, 1000.0f, 0.0f, 1000.0f, 0.0f, 1000.0f, 5.0f, 5.0f, 45.0f},
        {45.0f, 1000.0f, 45.0f, 1000.0f, 20.0f, 1000.0f, 45.0f, 1000.0f, 0.0f, 1000.0f, 0.0f, 1000.0f, 5.0f, 5.0f, 45.0f},
    };
    float mTarnRotateSensitivity = 0.05f;
    float mTarnRotateMouseSensitivity = 0.003f;
    float mTarnZoomSensitivity = 0.5f;
    float mTarnZoomWheelSensitivity = 0.01f;
    float mTarnTranslateSensitivity = 6.0f;
    float mMayaRotateSensitivity = 0.003f;
    float mMayaZoomSensitivity = 0.5f;
    float mMayaTranslateSensitivity = 1.0f;
    float mVistaShotTransitionTime = 1.0f; // seconds
};

cGameplaySettings& GetGameplaySettings();
cCameraSettings& GetCameraSettings();
// Both records back to their built-in values.
void ResetGameplaySettings();

// Reads both lists from the property manager over the records; a missing list (or no
// property manager) leaves its record unchanged.
void LoadGameplaySettings();

// The float of a property: the default when there is no list or no such property; the value
// for a float (type 13) or void (type 16) entry, stored inline or externally; 0 for any other
// type.
float GetFloatProperty(const cPropertyList* list, uint32_t id, float defaultValue);
