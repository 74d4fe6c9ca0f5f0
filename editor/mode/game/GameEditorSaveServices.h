#pragma once
// The save services the running program gives the game's editor mode: the resource store over
// the program's resource manager, App databases and property manager. The record writers,
// bake sets, exports and renderer keep the answers of absent neighbours until their owners
// bring them. One per program; main thread only.

#include "editor/mode/EditorResourceStore.h"

class cGameEditorSaveServices : public cEditorResourceStore
{
public:
    cGameEditorSaveServices() = default;
    virtual ~cGameEditorSaveServices() = default;
};
