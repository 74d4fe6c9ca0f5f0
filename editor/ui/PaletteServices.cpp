/*
 * Keeps the catalogue and the item filter in file-wide pointers, replaced by the setters.
 */
#include "editor/ui/PaletteServices.h"

namespace {

IEditorCategoryCatalogue* gCatalogue = nullptr;
EditorItemFilter gFilter = nullptr;
void* gFilterContext = nullptr;

} // namespace

IEditorCategoryCatalogue* GetEditorCategoryCatalogue()
{
    return gCatalogue;
}

void SetEditorCategoryCatalogue(IEditorCategoryCatalogue* catalogue)
{
    gCatalogue = catalogue;
}

void SetEditorItemFilter(EditorItemFilter filter, void* context)
{
    gFilter = filter;
    // Handed back unchanged on each filter call, so it must stay valid while the filter is set.
    gFilterContext = context;
}

bool EditorItemFilterAccepts(const Zo::ResourceKey& itemKey)
{
    return !gFilter || gFilter(itemKey, gFilterContext);
}
