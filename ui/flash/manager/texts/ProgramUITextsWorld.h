#pragma once
// The running game as the UI texts read it: objects of the game client's simulator, its
// script system, the local player's creature, the simulator clock and the locale manager's
// locale. The creature names of the hero-name token are not kept by the client yet: none.

#include "ui/flash/manager/texts/UITextsWorld.h"

class cProgramUITextsWorld final : public IUITextsWorld
{
public:
    cGameObject* FindObject(uint32_t handle) override;
    ILuaSystem* GetScripts() override;
    uint32_t GetEditorCreatureNameId() override { return 0; }
    uint32_t GetLocalCreatureNameId() override { return 0; }
    uint32_t GetLocalCreatureHandle() override;
    uint64_t GetTimeMs() override;
    std::u16string GetLocale() override;
};
