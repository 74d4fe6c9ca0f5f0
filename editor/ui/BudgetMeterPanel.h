#pragma once
// cBudgetMeterPanel: the editor's meter of how much of the budget is used: a bar that fills
// from the left, an icon with a rollover that explains the meter, and a white pulse on the
// icon while the pointer rests on a palette swatch whose item is over a budget limit.
// Reference counted; main thread only.

#include "Core/AxlKernel/messaging/MessageServer.h"
#include "ui/windows/IUIWindow.h"

#include <cstdint>

class IUILayout;
class IUILayouts;
class IVerbIconRollover;
class cBudgetCounters;

class cBudgetMeterPanel : public IUIWinProc, public Zo::Messaging::IHandler
{
public:
    static constexpr uint32_t kCastMeter = 0x3383C6ADu;
    static constexpr uint32_t kLayoutInstance = 0x2793D3E9u;
    static constexpr uint32_t kLayoutType = 0x0510A95Bu;
    static constexpr uint32_t kLayoutGroup = 0x40464100u;
    static constexpr uint32_t kLayerWindow = 0x05B598FAu;
    static constexpr uint32_t kBarWindow = 0x530C12D0u;
    static constexpr uint32_t kIconWindow = 0x05BAD010u;
    static constexpr uint32_t kFrameWindow = 0x330C1CA5u;
    static constexpr int32_t kDefaultPulsePeriod = 1000;
    static constexpr uint32_t kRolloverTable = 0x7153BBB1u;

    cBudgetMeterPanel() = default;
    cBudgetMeterPanel(const cBudgetMeterPanel&) = delete;
    cBudgetMeterPanel& operator=(const cBudgetMeterPanel&) = delete;

    int32_t AddRef() override { return ++mRefCount; }
    int32_t Release() override;

    // The pulse period in milliseconds (a setting); a period below 2 counts as 2.
    void SetPulsePeriod(int32_t ms) { mPulsePeriod = ms < 2 ? 2 : ms; }
    int32_t GetPulsePeriod() const { return mPulsePeriod; }

    bool Init(IUILayouts* layouts, IUIWindow* parent, cBudgetCounters* budget);
    // The fraction (clamped to 0..1) of the bar's full width.
    void SetProgress(float fraction);
    void Update(int32_t ms);
    void Shutdown();

    bool HandleUIMessage(IUIWindow* window, const sUIMessage& message) override;
    bool HandleMessage(uint32_t id, Zo::Messaging::IMessageRC* message) override;

    float GetProgress() const { return mProgress; }
    bool IsPulseWanted() const { return mPulseWanted != 0; }
    bool IsPulsing() const { return mPulsing != 0; }
    int32_t GetPulseTime() const { return mPulseTime; }

protected:
    ~cBudgetMeterPanel() override;

private:
    int32_t mRefCount = 0;
    IUILayouts* mpLayouts = nullptr;
    IUILayout* mpLayout = nullptr;
    IUIWindow* mpBar = nullptr;
    IUIWindow* mpIcon = nullptr;
    IUIWindow* mpFrame = nullptr;
    cBudgetCounters* mpBudget = nullptr;
    float mBarArea[4] = {0, 0, 0, 0};
    float mProgress = 0.0f;
    int32_t mPulseTime = 0;
    uint8_t mPulseWanted = 0;
    uint8_t mPulsing = 0;
    IVerbIconRollover* mpRollover = nullptr;
    Zo::Messaging::MessageServer* mpServer = nullptr;
    int32_t mPulsePeriod = kDefaultPulsePeriod;
};
