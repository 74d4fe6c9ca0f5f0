#pragma once
// The client's script tables, registered into the client simulator's Lua state after the
// simulator's own tables: "nAudio", "nUIManager", "nClient", "nInputManager",
// "nCameraManager", "nGameObject" (one entry), "nModifier" (one entry), "nPopupTip",
// "nPlayer", then the accessors of the camera component ("nCCameraComponent", Get/Set of
// azimuth, elevation, distance, transition rate and duration of the object at argument 1).
// Entries of tables the simulator registered join those tables, replacing entries of the same
// names. Then the client scripts: every Lua script of the client groups, group by group.
//
// The client's "nGameObject.SetAnimationState" (object, name) plays the animation named on the
// object's models (mode 1, speed 1); "nModifier.AgentHasModifierMatchingGUID" (object, id)
// tells whether the object's agent summary holds the modifier.

#include <cstdint>

class cLuaSystem;

// The client script groups, in the order they run.
inline constexpr uint32_t kClientScriptGroups[] = {0x55769B00u, 0x4139C2EDu, 0xD6A2B6E8u, 0xA35BED24u, 0x4CE5B137u};

void RegisterClientLuaBindings(cLuaSystem& system);
void RunClientScripts(cLuaSystem& system);
