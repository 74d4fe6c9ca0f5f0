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

    // A save removes the creation's old records before it writes the new ones; while no model
    // record writer exists every save fails at the write, so nothing is removed either and the
    // stored creation stays as it was. A store that writes models answers true.
    virtual bool CanWriteModels() const { return false; }
    bool DeleteRecord(IDatabase* database, const Zo::ResourceKey& key) override
    {
        return CanWriteModels() && cEditorResourceStore::DeleteRecord(database, key);
    }
};
