#pragma once
// What the palettes reach of the editor: its category catalogue and its optional item filter.
// The editor mode sets them when it starts and clears them when it leaves; each setter stores
// what it is given, null included, without taking a reference.

#include "editor/model/IEditorCategoryCatalogue.h"

IEditorCategoryCatalogue* GetEditorCategoryCatalogue();
void SetEditorCategoryCatalogue(IEditorCategoryCatalogue* catalogue);
// The filter and its context (null: every item is offered).
void SetEditorItemFilter(EditorItemFilter filter, void* context);
// True when there is no filter or the filter accepts the item.
bool EditorItemFilterAccepts(const Zo::ResourceKey& itemKey);
