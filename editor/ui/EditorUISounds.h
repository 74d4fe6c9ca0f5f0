#pragma once
// cEditorUISounds: the editor UI's sound player over the App's sound system: a UI sound starts
// on the voice it is given, and the current voice is the system's shared one. Without a sound
// system (none given and none running) nothing plays and the voice is 0. Main thread only.

#include "ui/flash/IUISounds.h"

class ISoundSystem;

class cEditorUISounds final : public nAudio::IUISounds
{
public:
    // system: null for the App's, looked up at each call.
    explicit cEditorUISounds(ISoundSystem* system = nullptr) : mpSystem(system) {}

    void StartSound(uint32_t soundId, uint32_t value) override;
    uint32_t GetCurrentValue() override;

private:
    ISoundSystem* System() const;

    ISoundSystem* mpSystem;
};
