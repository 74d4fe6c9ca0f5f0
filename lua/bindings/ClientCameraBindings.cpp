/*
 * Gives Lua scripts control of the game camera through a static table of C functions. A call looks
 * the camera controller up through the game client, turns the Lua arguments into plain values and
 * passes them on. The file keeps no camera state of its own, so a call acts on whatever controller
 * exists at that moment.
 */
#include "lua/bindings/ClientCameraBindings.h"

#include "lua/LuaThreadBase.h"

#include "app/kernel/NeighbourServices.h"
#include "client/cameras/IGameCameraController.h"
#include "client/IGameClient.h"

extern "C" {
#include <lua.h>
}

#include <iterator>

namespace {

// Null when there is no game client or the client has no controller, so callers test the one
// result for both cases.
IGameCameraController* Camera()
{
    IGameClient* client = gNeighbourServices.mGameClient;
    return client ? client->GetGameCameraController() : nullptr;
}

// A missing argument reads as false, which makes the trailing flag optional. By Lua's rules the
// number 0 counts as true here.
bool Flag(lua_State* L, int index) { return lua_gettop(L) >= index && lua_toboolean(L, index) != 0; }

int SetFollowCameraOnObject(lua_State* L)
{
    const uint32_t handle = GetHandleFromArgument(L, 1);
    IGameCameraController* camera = Camera();
    // A handle of 0 leaves both the followed object and the mode as they were, so a failed lookup
    // in a script does not switch the camera into follow mode.
    if (camera && handle != 0)
    {
        camera->SetFollowObject(handle, Flag(L, 2));
        camera->SetCameraMode(kCameraModeFollow);
    }
    return 0;
}

int SetMode(lua_State* L)
{
    if (IGameCameraController* camera = Camera())
        camera->SetCameraMode(LuaToInt32(L, 1));
    return 0;
}

int SetTargetPosition(lua_State* L)
{
    if (IGameCameraController* camera = Camera())
    {
        const float point[3] = {float(lua_tonumber(L, 1)), float(lua_tonumber(L, 2)), float(lua_tonumber(L, 3))};
        camera->SetTargetPoint(point, Flag(L, 4));
    }
    return 0;
}

// The view value is a template argument because a Lua C function takes nothing but the state; each
// instantiation is a separate function that fits in the table.
template <IGameCameraController::ViewValue Which> int SetView(lua_State* L)
{
    if (IGameCameraController* camera = Camera())
        camera->SetViewValue(Which, float(lua_tonumber(L, 1)), Flag(L, 2));
    return 0;
}

template <IGameCameraController::ViewValue Which> int GetView(lua_State* L)
{
    IGameCameraController* camera = Camera();
    lua_pushnumber(L, camera ? camera->GetViewValue(Which) : 0.0f);
    return 1;
}

using View = IGameCameraController::ViewValue;
const cLuaNamespaceEntry kEntries[] = {
    {"SetFollowCameraOnObject", &SetFollowCameraOnObject},
    {"SetMode", &SetMode},
    {"SetTargetPosition", &SetTargetPosition},
    {"SetCameraDistance", &SetView<View::kViewDistance>},
    {"SetCameraPitch", &SetView<View::kViewPitch>},
    {"SetCameraYaw", &SetView<View::kViewYaw>},
    {"SetCameraFOV", &SetView<View::kViewFieldOfView>},
    {"GetCameraDistance", &GetView<View::kViewDistance>},
    {"GetCameraPitch", &GetView<View::kViewPitch>},
    {"GetCameraYaw", &GetView<View::kViewYaw>},
    {"GetCameraFOV", &GetView<View::kViewFieldOfView>},
};

} // namespace

const cLuaNamespaceEntry* ClientCameraEntries(uint32_t* count)
{
    if (count)
        *count = uint32_t(std::size(kEntries));
    return kEntries;
}
