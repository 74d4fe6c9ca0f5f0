#pragma once
// What the object pass reads of the client simulator: its object manager (finding objects by
// handle, walking them, their placement markers) and the game world's sphere tree, whose
// leaves carry object handles. The shipped scene answers from the current client simulator;
// tests hand the hub their own.

#include <cstdint>

class cGameObject;

namespace Gameplay {
class IObjectManager;
class SphereTree;
} // namespace Gameplay

class IObjectGraphicsScene
{
public:
    virtual ~IObjectGraphicsScene() = default;
    // Null while there is no simulator.
    virtual Gameplay::IObjectManager* GetObjects() = 0;
    // Null while there is no game world.
    virtual Gameplay::SphereTree* GetTree() = 0;
    // The game world is told that a frame starts.
    virtual void StartFrame() = 0;
    // The object's local bounds (min x, y, z, max x, y, z): its asset's box by default.
    virtual void GetObjectBounds(const cGameObject& object, float box[6]);
};

// The current game simulator's object manager and the active tree of its game world.
class cSimulatorObjectScene final : public IObjectGraphicsScene
{
public:
    Gameplay::IObjectManager* GetObjects() override;
    Gameplay::SphereTree* GetTree() override;
    void StartFrame() override {}
};
