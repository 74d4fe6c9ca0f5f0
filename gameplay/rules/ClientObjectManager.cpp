#include "gameplay/rules/ClientObjectManager.h"

#include "client/IGameClient.h"
#include "graphics/objects/IGameGraphics.h"

namespace Gameplay {

cOrvelTarnClientObjectManager::cOrvelTarnClientObjectManager(IGameClient* client, IGameGraphics* graphics)
    : mClient(client), mGraphics(graphics)
{
}

void cOrvelTarnClientObjectManager::OnObjectCreated(cGameObject& object, const void* marker)
{
    cObjectManager::OnObjectCreated(object, marker);
    if (mClient)
        mClient->OnGameObjectCreated(object);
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
