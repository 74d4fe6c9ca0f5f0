/*
 * Maps game manager notification numbers to callback slots. A slot is a row position in
 * kNotifications, and the same position indexes mCallbacks, so an arriving number is turned into a
 * row and its payload goes to that row's callback. The API goes the other way, from slot to
 * number, to choose which slots it fills.
 */
#include "Core/VardaSDK/include/VardaSDK/gamemanager/GameManagerComponent.h"

#include "Core/VardaSDK/include/VardaSDK/NameTable.h"
#include "Core/VardaSDK/include/VardaSDK/NotificationDelivery.h"
#include "Core/VardaSDK/include/VardaSDK/gamemanager/GameManagerTypes.h"

namespace Varda {
namespace GameManager {

namespace {

// Row order decides the slot numbers: inserting a row moves the slots of the rows below it, and
// AllSlots in the API has to cover the new count.
const NumberName kNotifications[GameManagerComponent::kNotificationCount] = {
    {10, "NotifyMatchmakingFailed"},
    {12, "NotifyMatchmakingAsyncStatus"},
    {15, "NotifyGameCreated"},
    {16, "NotifyGameRemoved"},
    {20, "NotifyGameSetup"},
    {21, "NotifyPlayerJoining"},
    {30, "NotifyPlayerJoinCompleted"},
    {40, "NotifyPlayerRemoved"},
    {60, "NotifyHostMigrationFinished"},
    {70, "NotifyHostMigrationStart"},
    {71, "NotifyPlatformHostInitialized"},
    {80, "NotifyGameAttribChange"},
    {90, "NotifyPlayerAttribChange"},
    {95, "NotifyPlayerCustomDataChange"},
    {100, "NotifyGameStateChange"},
    {110, "NotifyGameSettingsChange"},
    {111, "NotifyGameCapacityChange"},
    {112, "NotifyGameReset"},
    {113, "NotifyGameReportingIdChange"},
    {115, "NotifyGameSessionUpdated"},
    {116, "NotifyGamePlayerStateChange"},
    {117, "NotifyGamePlayerTeamChange"},
    {118, "NotifyGameTeamIdChange"},
    {119, "NotifyProcessQueue"},
    {201, "NotifyGameListUpdate"},
    {202, "NotifyAdminListChange"},
    {220, "NotifyCreateDynamicDedicatedServerGame"},
    {230, "NotifyGameNameChange"},
};

} // namespace

const char* GameManagerComponent::getNotificationName(uint16_t notification) const
{
    return FindName(kNotifications, notification);
}

uint16_t GameManagerComponent::notificationIdOf(uint32_t slot)
{
    // 0 stands for no such slot; no row uses it as its number.
    return slot < kNotificationCount ? uint16_t(kNotifications[slot].number) : 0;
}

int GameManagerComponent::slotOf(uint16_t notification)
{
    // 16 is found in row 3, while 11 is in no row and gives -1.
    for (uint32_t slot = 0; slot < kNotificationCount; ++slot)
        if (kNotifications[slot].number == notification)
            return int(slot);
    return -1;
}

void GameManagerComponent::onNotification(uint16_t notification, const uint8_t* payload, size_t length)
{
    const int slot = slotOf(notification);
    // A number without a row is dropped and its payload is not read.
    if (slot >= 0)
        DeliverNotification(payload, length, mCallbacks[slot]);
}

} // namespace GameManager
} // namespace Varda
