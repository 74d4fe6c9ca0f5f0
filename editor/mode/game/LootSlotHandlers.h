#pragma once
// The two procedures the loot slot panel binds to its slot windows: the button procedure
// reports a click on the slot's button (kMsgLootSlotButton); the tooltip procedure shows the
// loot tooltip of the slot's first item while the pointer is over the slot (telling the
// editor with kMsgLootSlotHoverStart and kMsgLootSlotHoverEnd) and, on a refresh, shows the
// slot's frame in its item's rarity colour and its highlight. Neither consumes a message.
// Reference counted; main thread only.

#include "Core/AxlKernel/messaging/MessageRC.h"
#include "ui/windows/IUIWindow.h"

#include <cstdint>
#include <string>

class ILootTooltipView;
class LootInventory;
struct cLootSlot;

inline constexpr uint32_t kMsgLootSlotHoverStart = 0x0A0B5BACu;
inline constexpr uint32_t kMsgLootSlotHoverEnd = 0x0A0B5BADu;
inline constexpr uint32_t kMsgLootSlotButton = 0x0A4422D5u;

// The template id of the slot item under the pointer.
class cLootSlotHoverMessage final : public Zo::Messaging::MessageRC
{
public:
    explicit cLootSlotHoverMessage(uint64_t templateId) : mTemplateId(templateId) {}
    uint64_t mTemplateId;
};

class cLootSlotProcedure : public IUIWinProc
{
public:
    static constexpr uint32_t kCastWinProc = 0xEE3F516Eu;
    static constexpr uint32_t kCastObject = 0x2F009DD0u;

    int32_t AddRef() { return ++mRefCount; }
    int32_t Release();
    uint32_t GetQueryB() const { return 129; }
    virtual void* Cast(uint32_t id);
    // Detaches from the window and lets it go.
    void Unbind();
    IUIWindow* GetWindow() const { return mpWindow; }

protected:
    cLootSlotProcedure() = default;
    virtual ~cLootSlotProcedure();
    void BindWindow(IUIWindow* window);

    IUIWindow* mpWindow = nullptr;
    uint32_t mValue = 0;

private:
    int32_t mRefCount = 0;
};

class cLootSlotButtonHandler final : public cLootSlotProcedure
{
public:
    static constexpr uint32_t kCast = 0x0A39ED34u;
    static constexpr uint32_t kButtonMessage = 0x287259F6u;
    static constexpr uint32_t kButton = 0x0A39D35Cu;

    void Bind(IUIWindow* window, uint32_t value, void* data);
    uint32_t GetValue() const { return mValue; }
    void* GetData() const { return mpData; }
    void* Cast(uint32_t id) override;
    bool HandleUIMessage(IUIWindow* window, const sUIMessage& message) override;

private:
    ~cLootSlotButtonHandler() override = default;
    void* mpData = nullptr;
};

class cLootSlotTooltipHandler final : public cLootSlotProcedure
{
public:
    static constexpr uint32_t kCast = 0x09815000u;
    static constexpr uint32_t kHoverMessage = 10;
    static constexpr uint32_t kRefreshMessage = 12;
    static constexpr uint32_t kFrame = 0x0AF4BF05u;
    static constexpr uint32_t kHighlight = 0x0AF4C2C6u;

    // The rarity colour (ARGB) of an item template. Null: the loot colour of the template's
    // rarity (DefaultRarityColour).
    using RarityColour = uint32_t (*)(const LootInventory& inventory, uint64_t templateId);
    static void SetTooltipView(ILootTooltipView* view);
    static void SetRarityColour(RarityColour colour);
    // Opaque loot colour of the template's rarity: its quality (0 for a plain one), white for
    // an unknown template.
    static uint32_t DefaultRarityColour(const LootInventory& inventory, uint64_t templateId);

    // The slot stays the panel's; it must outlive the binding.
    cLootSlotTooltipHandler(IUIWindow* window, uint32_t value, const cLootSlot* slot);
    void* Cast(uint32_t id) override;
    bool HandleUIMessage(IUIWindow* window, const sUIMessage& message) override;

    // The panel lets its slot go before the slot itself goes.
    void ClearSlot() { mpSlot = nullptr; }
    const cLootSlot* GetSlot() const { return mpSlot; }
    uint32_t GetValue() const { return mValue; }
    bool IsShown() const { return mShown; }
    const std::string& GetTooltipName() const { return mName; }

private:
    ~cLootSlotTooltipHandler() override;
    void OnEnter();
    void OnLeave();
    void Refresh();

    std::string mName;
    bool mShown = false;
    const cLootSlot* mpSlot;
};
