#pragma once
// cGameplayUI: the in-level HUD. It makes the HUD widgets in their catalogue order, loads the
// n-th of the catalogue at depth 149 + n and registers each with the game UI manager's
// screens, tracks the hovered object for the NPC bar and the loot tooltip, runs every widget
// once a frame and clears the UI state block's one-frame requests at the end of each frame
// (and once at creation, so a request made while no HUD existed is dropped).
//
// The game UI manager makes it when a level state is entered and destroys it when the level
// ends; nothing persists between two HUDs. Main thread only.

#include "Core/AxlKernel/memory/InlineVector.h"

#include <cstdint>

class cFlashUI;
class cHUDElement;
class cHealthBars;
class cStatsPanel;
class IHudMatch;
class IUILayouts;
class IUIWindow;
class IGameUIManager;
class IHudWorld;
class IHudGame;
struct cUIState;

class cGameplayUI
{
public:
    static constexpr const char* kAllocationTag = "OV_UI/cGameplayUI";
    static constexpr int32_t kFirstDepth = 150;
    static constexpr size_t kWidgetRoom = 16;
    static constexpr const char* kLootTooltip = "InGameLoot";
    static constexpr uint32_t kCastBar = 0xA023A3D;
    static constexpr uint32_t kCastBarFill = 0xA023A3F;
    static constexpr uint32_t kCastBarFrame = 0xA023A44;
    static constexpr uint32_t kCastBarName = 0xA023A41;

    // What the HUD is made with (borrowed).
    struct cServices
    {
        cFlashUI* mpUI = nullptr;
        cUIState* mpState = nullptr;
        IHudWorld* mpWorld = nullptr;
        IGameUIManager* mpManager = nullptr;
        IHudGame* mpGame = nullptr;
        IHudMatch* mpMatch = nullptr;
        // The window layer's layouts for the stats panel (null: none).
        IUILayouts* mpLayouts = nullptr;
        // The game property "enableHealthBars": the overhead bars exist only with it.
        bool mEnableHealthBars = false;
    };

    // Made and set up; null without the Flash UI or the state block. World, manager and game
    // may be null.
    static cGameplayUI* Create(const cServices& services);
    // Shut down and deleted; nothing for null.
    static void Destroy(cGameplayUI* hud);

    virtual ~cGameplayUI();
    cGameplayUI(const cGameplayUI&) = delete;
    cGameplayUI& operator=(const cGameplayUI&) = delete;

    // One frame: every widget in order, then the frame requests cleared.
    void Update();
    // Once a frame from the level state with the object under the cursor (0 none).
    void SetHoverObject(uint32_t handle);
    // The object the NPC bar shows (0 none), and the loot under the cursor.
    uint32_t GetTargetId() const { return mTargetId; }
    uint32_t GetHoverLootId() const { return mHoverLootId; }
    float GetTargetTimer() const { return mTargetTimer; }

    // A picked-up loot object's toast queued for the toaster.
    void QueueLootToast(uint32_t lootObject);
    // The overhead bars (null-safe through the game UI): whether an object wants one, a bar
    // added for it (its handle, 0 when none could be made) and removed by its handle.
    bool WantsHealthBar(uint32_t objectHandle);
    uint32_t AddHealthBar(uint32_t objectHandle);
    void RemoveHealthBar(uint32_t barHandle);
    cHealthBars* GetHealthBars() const { return mHealthBars; }
    // The stats panel opened under the parent (the main window when null), and a status
    // record shown on it.
    void CreateStatsPanel(IUIWindow* parent);
    void ShowStats(const uint8_t record[7]);
    cStatsPanel* GetStatsPanel() const { return mStatsPanel; }

    const tInlineVector<cHUDElement*, kWidgetRoom>& GetWidgets() const { return mWidgets; }
    // The widget of a movie name, null when the HUD has none.
    cHUDElement* FindWidget(const char* movieName) const;

private:
    explicit cGameplayUI(const cServices& services) : mServices(services) {}
    void Init();
    void Shutdown();
    void UpdateLootTooltip(IHudWorld& world);
    void UpdateCreature(IHudWorld& world, IHudGame& game);
    void UpdateCastBar(IHudWorld& world, IHudGame& game);
    void AddWidget(cHUDElement* widget, int32_t cataloguePosition);

    cServices mServices;
    tInlineVector<cHUDElement*, kWidgetRoom> mWidgets;
    tInlineVector<int32_t, kWidgetRoom> mPositions;
    float mTargetTimer = 0.0f;
    uint32_t mTargetId = 0;
    uint32_t mShownLootId = 0;
    uint32_t mHoverLootId = 0;
    uint32_t mPortraitCreature = 0;
    cHealthBars* mHealthBars = nullptr;
    cStatsPanel* mStatsPanel = nullptr;
    // Whether the player's creature was down at the last frame (the screen switched grey); the
    // log tells only its changes.
    bool mGreyShown = false;
};
