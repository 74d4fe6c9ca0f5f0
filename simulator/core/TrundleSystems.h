#pragma once
// cTrundleSystems: the table of one simulator's systems, through which components and
// gameplay code reach them. Each thread has a current table; the getters read the calling
// thread's current table without testing it (callers make one current first).

#include <cstdint>

class cTarnAStarSystem;
class cComponentDataStorage;
class IPhysicsWorld;
class IScriptSystem;
class ILevelDirector;
namespace Gameplay {
class IObjectManager;
class IGameWorld;
} // namespace Gameplay

class cTrundleSystems
{
public:
    cTarnAStarSystem* mAStarSystem = nullptr;          // 0
    cComponentDataStorage* mComponentStorage = nullptr; // 1
    void* mPhysicsInterface = nullptr;                  // 2
    IPhysicsWorld* mPhysXWorld = nullptr;               // 3
    Gameplay::IObjectManager* mObjectManager = nullptr; // 4
    Gameplay::IGameWorld* mGameWorld = nullptr;         // 5
    IScriptSystem* mLuaSystem = nullptr;                // 6
    ILevelDirector* mAIDirector = nullptr;              // 7

    static cTrundleSystems* GetCurrent();
    static void SetCurrent(cTrundleSystems* table);

    static cTarnAStarSystem* GetAStarSystem() { return GetCurrent()->mAStarSystem; }
    static cComponentDataStorage* GetComponentStorage() { return GetCurrent()->mComponentStorage; }
    static void* GetPhysicsInterface() { return GetCurrent()->mPhysicsInterface; }
    static IPhysicsWorld* GetPhysXWorld() { return GetCurrent()->mPhysXWorld; }
    static Gameplay::IObjectManager* GetObjectManager() { return GetCurrent()->mObjectManager; }
    static Gameplay::IGameWorld* GetGameWorld() { return GetCurrent()->mGameWorld; }
    static IScriptSystem* GetLuaSystem() { return GetCurrent()->mLuaSystem; }
    static ILevelDirector* GetAIDirector() { return GetCurrent()->mAIDirector; }
};
