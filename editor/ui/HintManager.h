#pragma once
// HintManager: shows the creature editor's short context hints, one at a time, in the "Hint"
// layout centred on the main window. Each hint is a property list of the hint group with
// condition lists that the active editor mode answers through the evaluator it pushes; every
// frame the manager advances each hint's state machine (waiting, confirming, ready, fading in,
// showing, fading out), picks the one that deserves the screen and keeps 20 seconds between
// two condition-driven hints. Code may trigger a hint by id, take it away or switch hints
// off; the console command "killallhints" switches them off for the rest of the run.
//
// Main thread only. Reference counted (created with no reference); the last Release deletes.

#include "ui/windows/IUIWindow.h"

#include <cstdint>
#include <vector>

class HintRecord;
class IHintConditionEvaluator;
class IUILayout;
class IUILayouts;
class KillAllHintsCommand;

class HintManager
{
public:
    static constexpr uint32_t kClassId = 0x052433A2;
    static constexpr uint32_t kWinProcInterface = 0x2F009DD0;
    static constexpr uint32_t kBaseInterface = 0xEE3F516E;
    // Option "show hints" (0: only hints marked to show when disabled) and option "callouts".
    static constexpr uint32_t kOptionShowHints = 0x05B5BB5E;
    static constexpr uint32_t kOptionCallouts = 0x04EA96CB;
    // Sent when hints were killed (the callout manager listens).
    static constexpr uint32_t kMsgHintsKilled = 0x0670ECCD;
    static constexpr const char* kKillCommandName = "killallhints";
    static constexpr float kSpacingSeconds = 20.0f;
    static constexpr float kFadeInSeconds = 1.0f;
    static constexpr float kFadeOutSeconds = 2.0f;

    // The layout and its windows.
    static constexpr uint32_t kLayoutType = 0x0510A95B;
    static constexpr uint32_t kLayoutGroup = 0x40464100;
    static constexpr uint32_t kLayerWindow = 0xCBDF6E1D;
    static constexpr uint32_t kRootWindow = 0xFFFFFFFF;
    static constexpr uint32_t kFirstTextWindow = 0x052432E0;
    static constexpr uint32_t kSecondTextWindow = 0x05244C68;
    static constexpr uint32_t kFirstAltTextWindow = 0x052432E1;
    static constexpr uint32_t kSecondAltTextWindow = 0x052432E2;
    static constexpr uint32_t kIconWindow = 0x05244C08;
    static constexpr uint32_t kAltDecorationWindow = 0x06525790;
    static constexpr uint32_t kFrameWindow = 0x05246048;
    static constexpr uint32_t kWindowFlagVisible = 1;
    // The text marker the icon stands in, and the gaps of the window's layout.
    static constexpr const char16_t* kIconMarker = u"<hinticon>";
    static constexpr float kTextMargin = 20.0f;
    static constexpr float kIconGap = 3.0f;
    static constexpr float kFrameMargin = 10.0f;

    enum Mode : int32_t
    {
        kModeEnabled = 0,
        kModeOptionOff = 1,
        kModeCodeOff = 2,
        kModeKilled = 3,
    };

    HintManager();
    HintManager(const HintManager&) = delete;
    HintManager& operator=(const HintManager&) = delete;

    int32_t AddRef() { return ++mRefCount; }
    int32_t Release();

    // Loads the hints and the "Hint" layout through the window layer (none: hints run without
    // a window), enables hints and registers "killallhints" with the cheat manager.
    void Init(IUILayouts* layouts);
    void Shutdown();
    void LoadHints();
    // The per-frame step on the UI clock.
    void Update();

    void ActivateHint(uint32_t id);
    void DeactivateHint(uint32_t id, bool final);
    void SetHintsEnabled(bool enable, bool final);
    void HideCurrentHint(bool dismiss, bool finalForTriggered);
    void ResetHints();
    void PushConditionEvaluator(IHintConditionEvaluator* evaluator);
    void PopConditionEvaluator();
    HintRecord* FindHint(uint32_t id) const;

    void ShowHint(bool show, HintRecord* hint);
    void UpdateHintVisuals(HintRecord* hint, float dt);
    IUIWindow* GetTargetWindow() const;

    // The window procedure's cast: the manager, the procedure or null.
    void* Cast(uint32_t id);
    // The body of "killallhints".
    void KillAllHints();

    int32_t GetMode() const { return mMode; }
    HintRecord* GetCurrentHint() const { return mpCurrent; }
    const std::vector<HintRecord*>& GetHints() const { return mHints; }
    IUIWinProc* GetWindowProcedure() { return &mWinProc; }

private:
    class WinProc final : public IUIWinProc
    {
    public:
        explicit WinProc(HintManager& owner) : mOwner(owner) {}
        bool HandleUIMessage(IUIWindow*, const sUIMessage&) override { return false; }
        HintManager& mOwner;
    };

    ~HintManager();
    void ReleaseHints();
    bool AllConditionsMet(const std::vector<uint32_t>& conditions) const;
    bool NoConditionMet(const std::vector<uint32_t>& conditions) const;
    bool CanShow(const HintRecord& hint) const;
    bool DismissHolds(const HintRecord& hint) const;
    void ProcessHints(float dt);
    // Hides the current hint, which goes back to its starting state.
    void HideCurrent();
    IUIWindow* FindWindow(uint32_t id) const;
    void ShowWindow(uint32_t id, bool show) const;

    int32_t mRefCount = 0;
    WinProc mWinProc;
    std::vector<IHintConditionEvaluator*> mEvaluators;
    std::vector<HintRecord*> mHints;
    float mClockTime = 0.0f;
    float mShowTime = 0.0f;
    IUILayouts* mpLayouts = nullptr;
    IUILayout* mpLayout = nullptr;
    float mFrameHeight = 0.0f;
    float mFrameLeft = 0.0f; // the frame's left edge in its parent, as the layout has it
    float mLineHeight = 0.0f;
    int32_t mMode = kModeKilled;
    HintRecord* mpCurrent = nullptr;
    float mPulseTimer = 0.0f;
    uint32_t mSavedTargetColour = 0;
    float mIconRect[4] = {};
    KillAllHintsCommand* mpCommand = nullptr;
};
