/*
 * Answers named questions from shared libraries by comparing the name with three known strings and
 * working through two untyped pointers. Both methods of the callback object end in
 * EditorHostQuery, which returns true for a known name even when a parameter is null and nothing
 * was done. Sounds go to the player set through SetEditorHostSounds, or else to the UI's sound
 * system.
 */
#include "ui/windows/editor/EditorHostQuery.h"

#include "Core/AxlKernel/system/SharedLibraryRegistry.h"
#include "app/kernel/AppDirectories.h"
#include "audio/game/ISoundSystem.h"
#include "ui/flash/IUISounds.h"
#include "ui/windows/behaviours/GameWindowEffects.h"

#include <cstring>
#include <string>

namespace OV::Editor {

namespace {

// A plain pointer without a reference: it has to be set to null before the player goes away.
nAudio::IUISounds* gSounds = nullptr;

uint32_t ReadWord(const void* parameter)
{
    return parameter ? *static_cast<const uint32_t*>(parameter) : 0;
}

void PlayAudio(uint32_t sound, uint32_t voice)
{
    if (gSounds) {
        gSounds->StartSound(sound, voice ? voice : gSounds->GetCurrentValue());
        return;
    }
    if (ISoundSystem* system = OV::UI::GetUISoundSystem())
        system->StartSoundOnVoice(sound, voice ? voice : system->GetDefaultVoice());
}

class cEditorHostQueries final : public Axl::ISharedLibraryHostCallback
{
public:
    bool HandleHostCommand(const char* command, void* argument) override
    {
        // With no second parameter, "PlayAudio" takes the current voice and "GetDirectory" writes
        // nothing; both still return true.
        return EditorHostQuery(command, 0, argument, nullptr);
    }
    bool HandleHostQuery(const char* command, uint32_t word, void* first, void* second) override
    {
        return EditorHostQuery(command, word, first, second);
    }
};

} // namespace

Axl::ISharedLibraryHostCallback* EditorHostQueries()
{
    // One static object gives the same address on each call, so the pointer added to the registry
    // can be found again for removal.
    static cEditorHostQueries queries;
    return &queries;
}

void SetEditorHostSounds(nAudio::IUISounds* sounds)
{
    gSounds = sounds;
}

bool EditorHostQuery(const char* name, uint32_t word, void* first, void* second)
{
    (void)word;
    if (!name)
        return false;
    if (std::strcmp(name, kHostQueryEditorTest) == 0)
        return true;
    if (std::strcmp(name, kHostQueryPlayAudio) == 0) {
        if (first)
            PlayAudio(ReadWord(first), ReadWord(second));
        return true;
    }
    if (std::strcmp(name, kHostQueryGetDirectory) == 0) {
        if (first && second) {
            std::u16string path;
            if (FindAppDirectory(ReadWord(first), path))
                *static_cast<std::u16string*>(second) = path;
        }
        return true;
    }
    return false;
}

} // namespace OV::Editor
