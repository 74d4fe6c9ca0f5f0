#pragma once
// cOwnedEffectsWorlds: worlds of the effects manager that their owner advances itself (the
// skin paint system's), as IEffectsWorldFactory hands them out. A world is made in the
// manager's table under its id and answers through a small holder: its run state, one step of
// its effects, and its effects by id (group 0) as played effects that start, report whether
// they still run and stop. Main thread only.

#include "effects/IEffectsWorld.h"

#include <cstdint>

namespace Plexa
{

class cEffectsManager;

class cOwnedEffectsWorlds final : public IEffectsWorldFactory
{
public:
    // manager: where the worlds are made (null: the program's effects manager at each call).
    explicit cOwnedEffectsWorlds(cEffectsManager* manager = nullptr) : mpManager(manager) {}

    // Null without an effects manager.
    IOwnedEffectsWorld* CreateWorld(uint32_t worldId, int32_t flags) override;
    void RemoveWorld(uint32_t worldId) override;

private:
    cEffectsManager* Manager() const;

    cEffectsManager* mpManager;
};

} // namespace Plexa
