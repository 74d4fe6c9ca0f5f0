#pragma once
// cEditorCounterDisplay: shows the budget's counters as numbers in the text windows of a small
// layout. When a counter changes the shown number counts towards the new value within about a
// second, green while it rises and red while it falls, then eases back to white; a counter
// whose comparison with its linked counter gives 1 blinks red. Changes arrive as counter
// notices on the message server. Reference counted; main thread only.

#include "Core/AxlKernel/messaging/MessageServer.h"
#include "Core/AxlKernel/resources/ResourceKey.h"

#include <cstdint>
#include <string>
#include <unordered_map>

class IUILayout;
class IUILayouts;
class IUIWindow;
class cBudgetCounters;

class cEditorCounterDisplay : public Zo::Messaging::IHandler
{
public:
    static constexpr uint32_t kCastDisplay = 0x726ECF35u;
    static constexpr uint32_t kCastBase = 0xEE3F516Eu;
    static constexpr uint32_t kLayerWindow = 0x05B598FAu;
    static constexpr uint32_t kTooltipWindow = 0x06526734u;
    static constexpr int32_t kBlinkPeriod = 800;

    struct Entry
    {
        IUIWindow* mpWindow = nullptr;
        int32_t mShown = 0;
        int32_t mTarget = 0;
        float mGoal[3] = {1, 1, 1};
        float mColour[3] = {1, 1, 1};
        float mRate = 1.0f;
        uint8_t mRepeat = 0;
        uint8_t mBlinking = 0;
    };

    cEditorCounterDisplay() = default;
    cEditorCounterDisplay(const cEditorCounterDisplay&) = delete;
    cEditorCounterDisplay& operator=(const cEditorCounterDisplay&) = delete;

    int32_t AddRef() override { return ++mRefCount; }
    int32_t Release() override;
    void* Cast(uint32_t id) { return id == kCastDisplay || id == kCastBase ? this : nullptr; }

    // Registers for the notices, loads the layout (through layouts) under the parent, and,
    // when controlId names a window of it, shows the counter there; a tooltip text goes to
    // kTooltipWindow.
    bool Init(IUILayouts* layouts, const Zo::ResourceKey& layoutKey, cBudgetCounters* source, char16_t unit,
              IUIWindow* parent, const char16_t* tooltip, uint32_t controlId, uint32_t counterId);
    // False when the counter is shown already or the layout lacks the window.
    bool AddCounter(uint32_t controlId, uint32_t counterId);
    void Update(int32_t ms);
    void Shutdown();
    bool HandleMessage(uint32_t id, Zo::Messaging::IMessageRC* message) override;

    const Entry* FindEntry(uint32_t counterId) const;
    int32_t GetBlinkPhase() const { return mBlinkPhase; }
    bool IsRolloverLocked() const { return mRolloverLocked != 0; }

protected:
    ~cEditorCounterDisplay() override;

private:
    void SetEntryWindow(Entry& entry, IUIWindow* window, uint32_t counterId);

    int32_t mRefCount = 0;
    IUILayout* mpLayout = nullptr;
    cBudgetCounters* mpSource = nullptr;
    Zo::Messaging::MessageServer* mpServer = nullptr;
    std::unordered_map<uint32_t, Entry> mCounters;
    char16_t mUnit = 0;
    int32_t mBlinkPhase = 0;
    uint8_t mRolloverLocked = 0;
};
