#pragma once
// The editor host's worlds over the program's managers: model worlds and layer indices of the
// model-world manager, lighting sets of the lighting manager and effects worlds of the effects
// manager. A manager that is not running makes its part answer false or do nothing.

#include "editor/ui/EditorSystem.h"

class cEditorHostWorlds final : public IEditorSystemWorlds
{
public:
    int32_t GetTagBit(uint32_t groupId) override;
    bool CreateLightingSet(uint32_t id) override;
    bool CreateModelWorld(uint32_t id) override;
    void RemoveModelWorld(uint32_t id) override;
    void SetPassLighting(uint32_t worldId, int32_t pass, uint32_t lightingSetId, bool flag) override;
    void SetPassTagMasks(uint32_t worldId, int32_t pass, uint64_t include, uint64_t exclude) override;
    bool CreateEffectsWorld(uint32_t id, int32_t state) override;
    void RemoveEffectsWorld(uint32_t id) override;
};

// The editor host the program installs: the game's editor host over these worlds.
IEditorHost* CreateEditorHost();

// The editor's effects world (made by the editor host) runs and is the current effects world
// while an edit is up; stopping suspends it and clears the current world.
bool StartEditorEffectsWorld();
void StopEditorEffectsWorld();

// The mode cameras with the editor's orbit camera (type 0x00FCC521) among them: the factory the
// mode manager makes its camera manager with, installed over the game client's.
void InstallEditorCamera();
