#pragma once
// Recording doubles of the game UI parts the game client drives: the HUD's camera controls and
// menu panels, the chat screen, and a property manager over lists made in the test.

#include "app/kernel/IPropertyManager.h"
#include "ui/flash/IGameHudControls.h"
#include "ui/flash/IGameUI.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

class cPropertyList;

class cRecordingHud final : public IGameHudControls
{
public:
    void SetRotationSensitivities(float keys, float mouse) override { Add("rotate", keys, mouse); }
    void SetZoomSensitivities(float keys, float wheel) override { Add("zoom", keys, wheel); }
    void SetTranslationSensitivity(float value) override { Add("translate", value, 0.0f); }
    bool IsMenuPanelOpen() override { return mMenuOpen; }
    void OpenMenuPanel(int32_t panel) override
    {
        mLog.push_back("open " + std::to_string(panel));
        mMenuOpen = true;
    }
    void CloseMenuPanels() override
    {
        mLog.push_back("close");
        mMenuOpen = false;
    }

    std::vector<std::string> mLog;
    bool mMenuOpen = false;

private:
    void Add(const char* what, float a, float b);
};

class cRecordingChat final : public IChatUI
{
public:
    void SetLayout(int32_t) override {}
    void RestoreLayout() override {}
    void SetChatMode(int32_t) override {}
    void HandleChatTrigger(uint32_t triggerId) override { mTriggers.push_back(triggerId); }

    std::vector<uint32_t> mTriggers;
};

// Lists by (instance, group), each handed out with a reference.
class cTestPropertyManager final : public IPropertyManager
{
public:
    ~cTestPropertyManager();
    uint32_t GetPropertyType(uint32_t) override { return 0; }
    bool GetPropertyList(uint32_t instance, uint32_t group, cPropertyList*& list) override;
    // The list of (instance, group), made empty on first use.
    cPropertyList& List(uint32_t instance, uint32_t group);

private:
    std::map<std::pair<uint32_t, uint32_t>, cPropertyList*> mLists;
};
