/*
 * Fills two process-wide records of gameplay and camera values from property lists and hands them
 * out by reference. LoadGameplaySettings fetches each list through LoadList, which passes it to a
 * reader; the reader hashes each property name to an id and overwrites the matching field. The
 * records start at their built-in defaults and a load never resets them, so a property absent from
 * a list keeps whatever its field held before. GetFloatProperty, which the float reads go through,
 * can also be called on its own with any list.
 */
#include "client/game/GameplaySettings.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/IPropertyManager.h"
#include "app/kernel/PropertyList.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"

#include <string>

namespace {

cGameplaySettings gGameplay;
cCameraSettings gCamera;

// Hashing ignores case, so "enableWASD" and "enablewasd" give the same id.
uint32_t PropertyId(const char* name)
{
    return Zo::StdC::FNV1HashString8NoCase(name);
}

// A missing entry or one of another type leaves value untouched, unlike ReadFloat, where an entry
// of the wrong type stores 0.
void ReadBool(const cPropertyList* list, const char* name, bool& value)
{
    const ZoVariant* variant = nullptr;
    if (list && list->GetProperty(PropertyId(name), variant) && variant && variant->GetType() == kVariantTypeBool)
        value = *const_cast<ZoVariant*>(variant)->GetBoolPtr();
}

void ReadFloat(const cPropertyList* list, const char* name, float& value)
{
    // The current value serves as the default, so an absent property writes the field back
    // unchanged.
    value = GetFloatProperty(list, PropertyId(name), value);
}

void ReadGameplay(const cPropertyList* list, cGameplaySettings& s)
{
    ReadBool(list, "enableJump", s.mEnableJump);
    ReadBool(list, "enablePlayerRouting", s.mEnablePlayerRouting);
    ReadBool(list, "enableWASD", s.mEnableWASD);
    ReadBool(list, "enableSimpleMouse", s.mEnableSimpleMouse);
    ReadBool(list, "enableClickToMove", s.mEnableClickToMove);
    ReadBool(list, "enableVistaShots", s.mEnableVistaShots);
    ReadBool(list, "enableHealthBars", s.mEnableHealthBars);
    ReadBool(list, "disableWiggles", s.mDisableWiggles);
    ReadFloat(list, "wigglesSpringStrength", s.mWigglesSpringStrength);
    ReadFloat(list, "wigglesSpringDamping", s.mWigglesSpringDamping);
    ReadFloat(list, "wigglesSpringDistanceLimit", s.mWigglesSpringDistanceLimit);
    ReadFloat(list, "wigglesHitDuration", s.mWigglesHitDuration);
    ReadFloat(list, "wigglesHitRootDamping", s.mWigglesHitRootDamping);
    ReadFloat(list, "wigglesHitRootStartTime", s.mWigglesHitRootStartTime);
    ReadFloat(list, "wigglesHitRootDuration", s.mWigglesHitRootDuration);
}

// Property names are built as base, optional "Zoomed", quantity, suffix. With preset "Alternate"
// and suffix "2", the StartDistance row reads only "tarnAlternateZoomedStartDistance2", as it has
// no normal field.
void ReadPreset(const cPropertyList* list, const char* preset, const char* suffix, cCameraPreset& p)
{
    struct Quantity
    {
        const char* mName;
        float cCameraPreset::*mNormal; // null: only the zoomed form exists
        float cCameraPreset::*mZoomed;
    };
    static const Quantity kQuantities[] = {
        {"Pitch", &cCameraPreset::mPitch, &cCameraPreset::mZoomedPitch},
        {"Yaw", &cCameraPreset::mYaw, &cCameraPreset::mZoomedYaw},
        {"Distance", &cCameraPreset::mDistance, &cCameraPreset::mZoomedDistance},
        {"FOV", &cCameraPreset::mFOV, &cCameraPreset::mZoomedFOV},
        {"ScreenOffsetX", &cCameraPreset::mScreenOffsetX, &cCameraPreset::mZoomedScreenOffsetX},
        {"ScreenOffsetY", &cCameraPreset::mScreenOffsetY, &cCameraPreset::mZoomedScreenOffsetY},
        {"NearClip", &cCameraPreset::mNearClip, &cCameraPreset::mZoomedNearClip},
        {"StartDistance", nullptr, &cCameraPreset::mZoomedStartDistance},
    };
    const std::string base = std::string("tarn") + preset;
    for (const Quantity& q : kQuantities)
    {
        if (q.mNormal)
            ReadFloat(list, (base + q.mName + suffix).c_str(), p.*q.mNormal);
        ReadFloat(list, (base + "Zoomed" + q.mName + suffix).c_str(), p.*q.mZoomed);
    }
}

void ReadCamera(const cPropertyList* list, cCameraSettings& s)
{
    ReadPreset(list, "Default", "", s.mPresets[cCameraSettings::kPresetDefault]);
    ReadPreset(list, "Alternate", "", s.mPresets[cCameraSettings::kPresetAlternate]);
    // The "2" has to go in as the suffix: a preset of "Alternate2" would look up
    // "tarnAlternate2Pitch" instead of "tarnAlternatePitch2".
    ReadPreset(list, "Alternate", "2", s.mPresets[cCameraSettings::kPresetAlternate2]);
    ReadFloat(list, "tarnRotateSensitivity", s.mTarnRotateSensitivity);
    ReadFloat(list, "tarnRotateMouseSensitivity", s.mTarnRotateMouseSensitivity);
    ReadFloat(list, "tarnZoomSensitivity", s.mTarnZoomSensitivity);
    ReadFloat(list, "tarnZoomWheelSensitivity", s.mTarnZoomWheelSensitivity);
    ReadFloat(list, "tarnTranslateSensitivity", s.mTarnTranslateSensitivity);
    ReadFloat(list, "mayaRotateSensitivity", s.mMayaRotateSensitivity);
    ReadFloat(list, "mayaZoomSensitivity", s.mMayaZoomSensitivity);
    ReadFloat(list, "mayaTranslateSensitivity", s.mMayaTranslateSensitivity);
    ReadFloat(list, "vistaShotTransitionTime", s.mVistaShotTransitionTime);
}

// Reads one list over its record with reader; a missing list changes nothing.
template <typename Record>
void LoadList(IPropertyManager& manager, uint32_t instance, Record& record, void (*reader)(const cPropertyList*, Record&))
{
    cPropertyList* list = nullptr;
    if (!manager.GetPropertyList(instance, kGameplaySettingsGroup, list) || !list)
        return;
    reader(list, record);
    // Gives back the reference obtained from GetPropertyList, so a reader must not keep the list
    // pointer.
    list->Release();
}

} // namespace

cGameplaySettings& GetGameplaySettings()
{
    return gGameplay;
}

cCameraSettings& GetCameraSettings()
{
    return gCamera;
}

// Assigns in place, so references already handed out stay valid and see the defaults. Calling this
// before LoadGameplaySettings drops values left by an earlier load.
void ResetGameplaySettings()
{
    gGameplay = cGameplaySettings{};
    gCamera = cCameraSettings{};
}

void LoadGameplaySettings()
{
    IPropertyManager* manager = GetPropertyManager();
    if (!manager)
        return;
    // Both lists share one group and differ by instance; each loads independently, so a missing
    // gameplay list does not stop the camera list.
    LoadList(*manager, kGameplaySettingsInstance, gGameplay, &ReadGameplay);
    LoadList(*manager, kCameraSettingsInstance, gCamera, &ReadCamera);
}

float GetFloatProperty(const cPropertyList* list, uint32_t id, float defaultValue)
{
    const ZoVariant* found = nullptr;
    if (!list || !list->GetProperty(id, found) || !found)
        return defaultValue;
    auto* variant = const_cast<ZoVariant*>(found);
    const uint16_t type = variant->GetType();
    // An entry of another type gives 0, not defaultValue: an integer stored under
    // "wigglesSpringStrength" would turn 200 into 0.
    if (type != kVariantTypeFloat && type != kVariantTypeVoid)
        return 0.0f;
    // External storage of a void value smaller than a float holds no float.
    const uint32_t elementSize = variant->GetElementSize();
    // Sizes 1 to 3 are refused because reading four bytes would run past the element; a size of 0
    // passes on to the read below.
    if (elementSize != 0 && elementSize < sizeof(float))
        return 0.0f;
    return *variant->GetFloatPtr();
}
