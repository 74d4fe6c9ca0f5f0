/*
 * Owns the single callback table and hands out its address.
 */
#include "editor/model/EditorCallbackTable.h"

namespace {

cEditorCallbackTable gEditorCallbackTable;

} // namespace

cEditorCallbackTable* GetEditorCallbackTable()
{
    return &gEditorCallbackTable;
}
