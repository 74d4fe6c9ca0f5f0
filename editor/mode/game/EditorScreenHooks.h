#pragma once
// What the game's editor screens ask of the editor mode around them: the creature the editor
// was opened for, the editor screen's windows, the creature profile page and the creature's
// collection description. Process-wide and filled by whoever owns those; a null entry gives
// its neutral answer (no creature, nothing shown, an empty text). Main thread only.

#include <cstdint>
#include <string>

class cPropertyList;
namespace OV {
class cAsset;
}

struct sEditorScreenHooks
{
    // The creature asset that the active mode's creature information names; null when none.
    OV::cAsset* (*mEditedCreatureAsset)() = nullptr;
    // Shows or hides the window of the control id on the active mode's editor screen.
    void (*mSetEditorWindowVisible)(uint32_t controlId, bool visible) = nullptr;
    // Opens the creature profile page of the shared asset id.
    void (*mShowCreatureProfile)(uint64_t assetId, bool flag) = nullptr;
    // The active mode's editor property list; null when none.
    const cPropertyList* (*mEditorPropertyList)() = nullptr;
    // The texts of the creature's entries in the collection string table, joined by ", ".
    std::u16string (*mCreatureDescription)(uint32_t creatureId) = nullptr;
};

sEditorScreenHooks& EditorScreenHooks();

// The 32-bit id of the edited creature's asset (its creature cache key); 0 when none.
uint32_t EditedCreatureId();
