#pragma once
// Small helpers of the level states: vector maths on points, and the neighbours and local
// player facts they all ask for.

#include "app/kernel/NeighbourServices.h"
#include "client/IGameClient.h"
#include "client/ILevelClient.h"
#include "ui/flash/IGameUI.h"

#include <cmath>

inline cPoint3 operator+(const cPoint3& a, const cPoint3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline cPoint3 operator-(const cPoint3& a, const cPoint3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline cPoint3 operator*(const cPoint3& a, float k) { return {a.x * k, a.y * k, a.z * k}; }
inline float Dot(const cPoint3& a, const cPoint3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline float Length(const cPoint3& a) { return std::sqrt(Dot(a, a)); }
inline float Distance(const cPoint3& a, const cPoint3& b) { return Length(a - b); }
inline bool IsZero(const cPoint3& a) { return a.x == 0.0f && a.y == 0.0f && a.z == 0.0f; }

// The trigger-set pool, or null.
inline ITriggerSets* LevelTriggerSets()
{
    IGameUI* ui = gNeighbourServices.mGameUI;
    return ui ? ui->GetTriggerSets() : nullptr;
}

// The game camera controller, or null.
inline IGameCameraController* LevelCamera()
{
    IGameClient* client = gNeighbourServices.mGameClient;
    return client ? client->GetGameCameraController() : nullptr;
}

// The local player's team (255 without a player).
inline uint8_t LocalTeam(ILevelClient& level)
{
    cLevelPlayerInfo player;
    return level.GetPlayer(level.GetLocalPlayerIndex(), player) ? player.mTeam : 255;
}

// The local creature's fields; false without one.
inline bool LocalCreatureInfo(ILevelClient& level, cLevelObjectInfo& info)
{
    return level.GetObjectInfo(level.GetLocalCreature(), info);
}

inline bool LocalCreaturePosition(ILevelClient& level, cPoint3& position)
{
    cLevelObjectInfo info;
    if (!LocalCreatureInfo(level, info))
        return false;
    position = info.mPosition;
    return true;
}
