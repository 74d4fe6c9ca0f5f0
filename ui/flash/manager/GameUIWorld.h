#pragma once
// What the game UI manager reads and drives of the running game, behind interfaces so the
// manager's rules can be checked against recording fakes: the window layer's layouts, the
// match (target, ability indicator, outlines), the client's Lua system, the main web view and
// the way out of the game. The program's own forms read the game client (GameUIInstall.cpp);
// a part of the game that does not exist yet answers "none" there.

#include <cstdint>

class IEffectInstance;
class ILuaSystem;
namespace Zo::Messaging {
class IMessageRC;
}

// The layout manager of the window layer: whether a layout id is shown, and a counted show or
// hide (each hide must be matched by a show, so only real changes are asked).
class IGameUILayouts
{
public:
    virtual bool IsLayoutShown(uint32_t layoutId) = 0;
    virtual void ShowLayout(uint32_t layoutId, bool show) = 0;

protected:
    ~IGameUILayouts() = default;
};

// The camera that the free-camera triggers move (camera 0x6DE3415).
class IFreeCamera
{
public:
    virtual void Zoom(float amount) = 0;
    virtual void Move(float first, float second, float third) = 0;
    virtual void Rotate(float yaw, float pitch, float roll) = 0;

protected:
    ~IFreeCamera() = default;
};

class IGameUIWorld
{
public:
    // The indicator effect the armed ability wants on the local player's target (0 none).
    virtual uint32_t GetWantedIndicatorEffect() = 0;
    // A new started-able effect instance (one reference, the caller's) or null; and its end.
    virtual IEffectInstance* CreateEffect(uint32_t effectId) = 0;
    virtual void DestroyEffect(IEffectInstance* effect) = 0;

    // The current target's handle (0 none), the local player's object handle (0 none).
    virtual uint32_t GetTargetObject() = 0;
    virtual uint32_t GetLocalPlayerObject() = 0;
    virtual bool ObjectExists(uint32_t handle) = 0;
    // The object carries loot data or has an interaction.
    virtual bool IsLootOrInteractable(uint32_t handle) = 0;
    virtual bool IsOnLocalPlayerTeam(uint32_t handle) = 0;
    // Outline modes: 0 none, 4 friendly, 5 enemy, 6 loot or interactable.
    virtual void SetOutlineMode(uint32_t handle, int32_t mode) = 0;

    // The client simulator's Lua system, null without one.
    virtual ILuaSystem* GetLuaSystem() = 0;
    // The free camera, null while there is none.
    virtual IFreeCamera* GetFreeCamera() = 0;
    // The window layer's layouts, null while it is absent.
    virtual IGameUILayouts* GetLayouts() = 0;

    // The main web view: the screen it shows (-1 none), whether a page notification concerns
    // its page, and a script run in its page.
    virtual int32_t GetActiveWebScreen() = 0;
    virtual bool IsMainWebViewPage(Zo::Messaging::IMessageRC* pageNotification) = 0;
    virtual void RunMainPageScript(const char* script) = 0;
    // Ends the session and asks the App to quit.
    virtual void QuitGame() = 0;

protected:
    ~IGameUIWorld() = default;
};
