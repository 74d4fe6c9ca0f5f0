#pragma once
// cEditorAnimWorlds: the creature animation manager as the creature editor reaches it. A world
// asked for by name is the manager's world of that name (made when the manager has none yet)
// behind the editor's animation-world face; the creatures made through that face are the
// world's animated creatures behind the editor's creature face, their animations the manager's
// animation lists (an animation id is a list id; a creature's animation index is the list id
// it was found as). What the runtime has no counterpart for (the editor's scene object, creature
// descriptions and resource ids, display models, the two editor values) is kept or answered
// empty. Main thread only.

#include "animation/runtime/startup/IEditorAnimWorlds.h"

class cCreatureAnimManager;

class cEditorAnimWorlds final : public ICreatureAnimWorlds
{
public:
    // manager: null for the App's, looked up in the UI service table at each call.
    explicit cEditorAnimWorlds(cCreatureAnimManager* manager = nullptr) : mpManager(manager) {}

    // A new face (one reference, the caller's) over the manager's world of the name; null
    // without a manager or a name.
    IAnimWorld* GetAnimWorldByName(const char16_t* name) override;

private:
    cCreatureAnimManager* mpManager;
};
