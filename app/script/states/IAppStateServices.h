#pragma once
// What the application states need of the effects system and of the current world's
// lighting. The program installs an implementation once those exist; without one the
// effect and lighting actions are skipped.

#include <cstdint>

class IAppStateServices
{
public:
    // One effects update with the two values.
    virtual void UpdateEffects(float a, float b) = 0;
    // Sets or clears bit index (below 32) of the effects flag word.
    virtual void SetEffectFlag(int32_t index, bool on) = 0;
    // Stops every effect instance with that name, softly or hard.
    virtual void StopEffectsNamed(const char* name, bool soft) = 0;
    // Selects the lighting whose FNV-1 lower-case name hash is nameHash, at once.
    virtual void SelectLighting(uint32_t nameHash) = 0;

protected:
    ~IAppStateServices() = default;
};

void SetAppStateServices(IAppStateServices* services);
IAppStateServices* GetAppStateServices();
