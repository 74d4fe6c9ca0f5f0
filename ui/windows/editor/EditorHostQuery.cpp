#include "ui/windows/editor/EditorHostQuery.h"

#include "app/kernel/AppDirectories.h"
#include "ui/flash/IUISounds.h"

#include <cstring>
#include <string>

namespace OV::Editor {

namespace {

nAudio::IUISounds* gSounds = nullptr;

uint32_t ReadWord(const void* parameter)
{
    return parameter ? *static_cast<const uint32_t*>(parameter) : 0;
}

} // namespace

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
        if (gSounds && first) {
            uint32_t voice = ReadWord(second);
            if (voice == 0)
                voice = gSounds->GetCurrentValue();
            gSounds->StartSound(ReadWord(first), voice);
        }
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
