#pragma once
// cOrvelTarnClientObjectManager: the object manager of the game client's simulators. Creation
// runs the base hook, then the client feedback's and the game graphics' object-created
// reactions (the graphics make the object's look); destruction runs the
// client feedback's and then the game graphics' object-destroyed reactions, then the base
// hook. An absent neighbour is skipped.

#include "gameplay/rules/ObjectManager.h"

class IGameClient;
class IGameGraphics;

namespace Gameplay {

class cOrvelTarnClientObjectManager : public cObjectManager
{
public:
    // Installs the program's object record services and gives the combat data the graphics.
    cOrvelTarnClientObjectManager(IGameClient* client, IGameGraphics* graphics);
    ~cOrvelTarnClientObjectManager() override;

    void OnObjectCreated(cGameObject& object, const void* marker) override;
    void OnObjectDestroyed(cGameObject& object) override;

private:
    IGameClient* mClient;
    IGameGraphics* mGraphics;
};

} // namespace Gameplay
