/*
 * Passes object creation and destruction on to the client and the graphics around the base
 * manager's own hooks, and lends the graphics to the combat data for as long as the manager lives.
 */
#include "gameplay/rules/ClientObjectManager.h"

#include "client/IGameClient.h"
#include "data/descriptors/ObjectRecordHooks.h"
#include "gameplay/rules/CombatData.h"
#include "graphics/objects/IGameGraphics.h"

namespace Gameplay {

cOrvelTarnClientObjectManager::cOrvelTarnClientObjectManager(IGameClient* client, IGameGraphics* graphics)
    : mClient(client), mGraphics(graphics)
{
    // The replicated records of this simulator's objects reach the game through these.
    OV::SetObjectRecordServices(&GetObjectRecordServices());
    SetCombatGraphics(graphics);
}

cOrvelTarnClientObjectManager::~cOrvelTarnClientObjectManager()
{
    // Without this the combat data would keep a pointer to graphics it can no longer count on; the
    // record services stay installed, as their object is a function-local static.
    SetCombatGraphics(nullptr);
}

void cOrvelTarnClientObjectManager::OnObjectCreated(cGameObject& object, const void* marker)
{
    cObjectManager::OnObjectCreated(object, marker);
    if (mClient)
        mClient->OnGameObjectCreated(object);
    if (mGraphics)
        mGraphics->OnGameObjectCreated(object);
}

void cOrvelTarnClientObjectManager::OnObjectDestroyed(cGameObject& object)
{
    if (mClient)
        mClient->OnGameObjectDestroyed(object);
    if (mGraphics)
        mGraphics->OnGameObjectDestroyed(object);
    cObjectManager::OnObjectDestroyed(object);
}

} // namespace Gameplay
