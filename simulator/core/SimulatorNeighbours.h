#pragma once
// The parts of a simulator that later subsystems supply: its physics world, game world,
// script system, level director, replay writer factory and path-finding glue. They are borrowed: whoever makes
// the simulator keeps them alive until it is destroyed. A missing one is skipped (the
// simulator says so once, when it is created).

namespace Gameplay {
class IGameWorld;
}
class IPhysicsWorld;
class IScriptSystem;
class IReplayWriterFactory;
class IObjectNavigation;
class ILevelDirector; // ai/director/ILevelDirector.h

struct cSimulatorNeighbours
{
    IPhysicsWorld* mPhysicsWorld = nullptr;
    Gameplay::IGameWorld* mGameWorld = nullptr;
    IScriptSystem* mScriptSystem = nullptr;
    ILevelDirector* mLevelDirector = nullptr;
    IReplayWriterFactory* mReplayWriters = nullptr;
    IObjectNavigation* mNavigation = nullptr;
};
