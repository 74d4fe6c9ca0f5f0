/*
 * Gives tests an IGameUI whose one observable effect is a list of released HUD entries.
 * ReleaseHudEntry appends to a public vector, which a test reads after running the code that was
 * handed this object. The other overrides ignore their arguments and have empty bodies or return
 * null or false, so no screen, panel or dialog state exists behind them.
 */
#pragma once
// A game UI that records the HUD entries released through it and does nothing else.

#include "ui/flash/IGameUI.h"

#include <vector>

class cRecordingGameUI final : public IGameUI
{
public:
    // Ids are kept in call order with duplicates, so a test can check both sequence and count.
    // Nothing here clears the list, so it grows for the object's lifetime.
    void ReleaseHudEntry(uint32_t entry) override { mReleasedHudEntries.push_back(entry); }
    std::vector<uint32_t> mReleasedHudEntries;

    void Update() override {}
    IFlashUI* GetFlashUI() override { return nullptr; }
    ITriggerSets* GetTriggerSets() override { return nullptr; }
    void DisplayTextAlert(const std::u16string&, int32_t) override {}
    void CreateSignedInScreens() override {}
    void DestroySignedInScreens() override {}
    IWebWindow* CreateWebWindow(const char*, int32_t, int32_t) override { return nullptr; }
    // Returns false at once, and neither the DialogAnswer nor the pointer after it is used, so no
    // answer ever arrives.
    bool ShowDialogBox(const std::u16string&, const std::u16string&, int32_t, bool, bool, DialogAnswer, void*) override
    {
        return false;
    }
    void CloseDialogBox() override {}
    cNewPlayerFlow* GetNewPlayerFlow() override { return nullptr; }
    void PartyUIAddMember(uint64_t, const std::u16string&) override {}
    void PartyUIRemoveMember(uint64_t) override {}
    void PartyUIRemoveAllMembers() override {}
    void ShowPartyUI(bool) override {}
    IChatUI* GetChatUI() override { return nullptr; }
    void ShowGamePanel(int32_t) override {}
    void HideWebHost() override {}
    class IPvpScreens* GetPvpScreens() override { return nullptr; }
    void ToggleGameMenu() override {}
    void EnsureGameplayHud() override {}
    void DestroyGameplayHud() override {}
    void RegisterPanel(IUIPanel*) override {}
    void UnregisterPanel(IUIPanel*) override {}
    // The null handle may be passed back to the update and destroy calls, since neither looks at
    // it.
    void* CreateCollectionRoomScreen() override { return nullptr; }
    void UpdateCollectionRoomScreen(void*) override {}
    void DestroyCollectionRoomScreen(void*) override {}
    void RebuildInventoryUnlessOpen() override {}
    void ResetUIState() override {}
    void SetArenaCountdown(float) override {}
    void ShowLevelResults(const uint8_t*, size_t) override {}
    void* CreateCashOutScreen() override { return nullptr; }
    void SetCashOutRecord(void*, const uint8_t*, size_t) override {}
    void UpdateCashOutScreen(void*) override {}
    void DestroyCashOutScreen(void*) override {}
};
