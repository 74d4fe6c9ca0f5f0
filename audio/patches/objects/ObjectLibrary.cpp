#include "audio/patches/objects/ObjectLibrary.h"

#include "audio/patches/PdClass.h"
#include "audio/patches/objects/AcousticObjects.h"
#include "audio/patches/objects/Collections.h"
#include "audio/patches/objects/GuiObjects.h"
#include "audio/patches/objects/ListObjects.h"
#include "audio/patches/objects/NoteObjects.h"
#include "audio/patches/objects/Operators.h"
#include "audio/patches/objects/SelectionObjects.h"
#include "audio/patches/objects/TableObjects.h"
#include "audio/patches/objects/TimeObjects.h"

namespace ZoPd {

bool AddObjectLibrarySetups()
{
    bool ok = true;
    for (ClassSetupFunction setup : {SetupOperators, SetupAcousticObjects, SetupTimeObjects, SetupSelectionObjects, SetupListObjects, SetupCollections, SetupTableObjects, SetupNoteObjects, SetupGuiObjects})
        ok = AddClassSetup(setup) && ok;
    return ok;
}

} // namespace ZoPd
