#pragma once
// What the UI texts read of the running game, behind one interface so the text rules can be
// checked against scripted fakes: objects by handle (a handle kept between two uses is looked
// up again, so an object destroyed meanwhile is never read), the client's script system, the
// creature whose name the hero-name token shows, the simulator clock and the locale.
// The program's form reads the game client (ProgramUITextsWorld.cpp).

#include <cstdint>
#include <string>

class cGameObject;
class ILuaSystem;

class IUITextsWorld
{
public:
    // The live object of a handle, or null (0, stale or destroyed).
    virtual cGameObject* FindObject(uint32_t handle) = 0;
    // The client simulator's script system, or null.
    virtual ILuaSystem* GetScripts() = 0;
    // The name string id of the creature the editor holds while a creature is being edited
    // (0 otherwise), and of the local player's current creature (0 without one).
    virtual uint32_t GetEditorCreatureNameId() = 0;
    virtual uint32_t GetLocalCreatureNameId() = 0;
    // The handle of the local player's current creature (0 without one).
    virtual uint32_t GetLocalCreatureHandle() = 0;
    // The simulator's current time in milliseconds.
    virtual uint64_t GetTimeMs() = 0;
    // The current locale in lower case ("en-us").
    virtual std::u16string GetLocale() = 0;

protected:
    ~IUITextsWorld() = default;
};

// The world the texts read; null (the default) reads nothing: no objects, no script, "en-us".
IUITextsWorld* GetUITextsWorld();
void SetUITextsWorld(IUITextsWorld* world);
