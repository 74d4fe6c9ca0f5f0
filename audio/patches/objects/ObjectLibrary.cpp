/*
 * Makes classes whose names can be checked to lead to their creators, and queues the set-up
 * functions of the object families for the kernel.
 */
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

t_class* NewObjectClass(t_symbol name, t_method creator, t_freemethod freeMethod, uint32_t size, int32_t flags,
                        std::initializer_list<int32_t> argTypes)
{
    t_class* cls = NewClass(name, creator, freeMethod, size, flags, argTypes);
    // A class alone is not enough: the object maker must also find this creator under the name.
    // Classes without a creator skip the test.
    if (cls && creator && FindMethod(GetObjectMaker(), name) != creator)
        return nullptr;
    return cls;
}

bool AddObjectLibrarySetups()
{
    bool ok = true;
    // The call stands before && ok, so later families are still queued after one fails.
    for (ClassSetupFunction setup : {SetupOperators, SetupAcousticObjects, SetupTimeObjects, SetupSelectionObjects, SetupListObjects, SetupCollections, SetupTableObjects, SetupNoteObjects, SetupGuiObjects})
        ok = AddClassSetup(setup) && ok;
    return ok;
}

} // namespace ZoPd
