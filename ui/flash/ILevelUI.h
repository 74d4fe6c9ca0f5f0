#pragma once
// What the level states need of the Flash screens: the gameplay screen, the chat screen's
// level mode, the shared UI state block, the inventory and the letterbox bars of cinematics.

#include <cstdint>

class ILevelUI
{
public:
    // Creates the gameplay screen when it does not exist yet.
    virtual void EnsureGameplayScreen() = 0;
    virtual void ReleaseGameplayScreen() = 0;
    virtual void ResetGameplayModeDisplay() = 0;
    // The 7-byte score record (uint8, then three uint16).
    virtual void UpdateScoreboard(const uint8_t record[7]) = 0;
    virtual void UpdateHoverPanel(uint32_t handle) = 0;
    virtual void SetChatMode(int32_t mode) = 0;
    virtual void ResetChatMode() = 0;
    virtual void ToggleInventory() = 0;

    // The UI state block.
    virtual void SetWatching(bool watching) = 0;
    virtual void SetExtendedInformation(bool shown) = 0;
    virtual void SetArenaValue(int32_t index, uint32_t value) = 0;
    virtual void SetJuggernautValues(uint8_t first, uint16_t a, uint16_t b, uint16_t c) = 0;

    // The letterbox bars.
    virtual void CreateLetterbox() = 0;
    virtual void CloseLetterbox() = 0;

    // The death screen after a chain level that everyone lost: the player closes it.
    virtual void CreateGameOverScreen() = 0;
    virtual bool IsGameOverScreenClosed() = 0;
    virtual void CloseGameOverScreen() = 0;

protected:
    ~ILevelUI() = default;
};
