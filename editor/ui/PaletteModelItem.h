#pragma once
// cPaletteModelItem: a palette item that previews its entry as a model, with its pictures, a
// counted value from its properties (tinted by whether the page's budget takes it), up to
// three action buttons with tooltips and a restricted look for entries the page restricts.
// The preview shows the current key's picture or, without one, the entry's key array as the
// states of a multi-state picture; kMsgPaletteModelItemKeys changes the colour key and the
// current key. Button presses go out on the bus. Reference counted; main thread only.

#include "Core/AxlKernel/messaging/MessageRC.h"
#include "Core/AxlKernel/resources/ResourceKey.h"
#include "editor/ui/PaletteItemWinProc.h"

#include <cstdint>

class IUILayout;
class cPropertyList;
class cSwatchItem;

// The counters changed: refresh the value's colour and the buttons.
inline constexpr uint32_t kMsgPaletteCountersChanged = 0x03150C27u;
// An entry's colour key and current key (kPaletteModelItemKeys).
inline constexpr uint32_t kMsgPaletteModelItemKeys = 0x04A344E9u;
// An action button of an entry: entry id and action (0 or 1).
inline constexpr uint32_t kMsgPaletteModelItemAction = 0x04A314E6u;
// The item's third action button: the item.
inline constexpr uint32_t kMsgPaletteModelItemOpen = 0x133B269Eu;

class cPaletteModelItemKeysMessage final : public Zo::Messaging::MessageRC
{
public:
    cPaletteModelItemKeysMessage(uint32_t entryId, const Zo::ResourceKey& colourKey, const Zo::ResourceKey& currentKey)
        : mEntryId(entryId), mColourKey(colourKey), mCurrentKey(currentKey) {}
    uint32_t mEntryId;
    Zo::ResourceKey mColourKey;
    Zo::ResourceKey mCurrentKey;
};

class cPaletteModelItemActionMessage final : public Zo::Messaging::MessageRC
{
public:
    cPaletteModelItemActionMessage(uint32_t entryId, int32_t action) : mEntryId(entryId), mAction(action) {}
    uint32_t mEntryId;
    int32_t mAction;
};

class cPaletteModelItemMessage final : public Zo::Messaging::MessageRC
{
public:
    explicit cPaletteModelItemMessage(class cPaletteModelItem* item) : mpItem(item) {}
    cPaletteModelItem* mpItem;
};

class cPaletteModelItem final : public cPaletteItemWinProc, public Zo::Messaging::IHandler
{
public:
    static constexpr uint32_t kKind = 0x87E8A1AFu;
    static constexpr uint32_t kLayout = 0x4F087663u;
    static constexpr uint32_t kLayoutType = 0x0510A95Bu;
    static constexpr uint32_t kLayoutGroup = 0x40464100u;
    static constexpr uint32_t kLayoutParent = 0x05B598FAu;
    static constexpr uint32_t kButtonMessage = 0x287259F6u;
    // Windows of the layout.
    static constexpr uint32_t kRoot = 0x04A1CB70u;
    static constexpr uint32_t kMainImage = 0x04A1CB6Fu;
    static constexpr uint32_t kFreeImage = 0x0641A080u;
    static constexpr uint32_t kRestrictedImage = 0x0642BEA8u;
    static constexpr uint32_t kCountPanel = 0x0642C9BEu;
    static constexpr uint32_t kCountText = 0x0642BD0Bu;
    static constexpr uint32_t kCountTint = 0x064C0C9Bu;
    static constexpr uint32_t kPreview = 0x04A1CB6Eu;
    static constexpr uint32_t kKeyStates = 0x04A1CB71u;
    static constexpr uint32_t kActionA = 0x04A1CB6Bu;
    static constexpr uint32_t kActionB = 0x04A1CB6Cu;
    static constexpr uint32_t kActionOpen = 0x04A1CB6Du;
    static constexpr uint32_t kExtraButton = 0x06443438u;
    // Properties of the entry.
    static constexpr uint32_t kPropertyEntryId = 0x5338876Fu;
    static constexpr uint32_t kPropertyCount = 0x02166464u;
    static constexpr uint32_t kPropertyActions = 0x56097656u;
    static constexpr uint32_t kPropertyPreview = 0x04ADB304u;
    static constexpr uint32_t kPropertyColourKey = 0x055DCA4Cu;
    static constexpr uint32_t kPropertyColourKeyAlt = 0x04294752u;
    static constexpr uint32_t kPropertyMainImage = 0x133C3CADu;
    static constexpr uint32_t kPropertyRestrictedMainImage = 0x0643D3E1u;
    static constexpr uint32_t kPropertyFreeImage = 0x133C3CABu;
    static constexpr uint32_t kPropertyRestrictedImage = 0x133C3CACu;
    static constexpr uint32_t kPropertyKeyArray = 0x983C9F8Fu;
    static constexpr uint32_t kPropertyPreviewKind = 0x057FB25Au;
    static constexpr uint32_t kPropertyTooltips[3] = {0x5A9E402Du, 0x04CA3377u, 0x6081D87Bu};
    static constexpr uint32_t kPreviewKindExtra = 0x5E71AB9Bu;
    static constexpr uint32_t kPreviewKindExtraShown = 0x2CA33BDBu;
    static constexpr uint32_t kPreviewKindDefault = 0x71FA7D3Fu;
    static constexpr uint32_t kTintAccepted = 0xFF032045u;
    static constexpr uint32_t kTintRefused = 0xFFFF0000u;

    cPaletteModelItem() = default;

    int32_t AddRef() override { return cPaletteItemWinProc::AddRef(); }
    int32_t Release() override { return cPaletteItemWinProc::Release(); }
    void* Cast(uint32_t id) override;
    // Also hears the notifications of type 28 and above.
    uint32_t GetQueryB() const { return 0xC1; }

    void Init(cPaletteItemRecord* item, IUIWindow* window, IUIWindow* container, cPalettePanelContext* context) override;
    void Shutdown() override;
    void OnPress() override {}
    void OnRelease() override { Activate(); }
    void OnHoverBegin() override;
    void OnHoverEnd() override;
    void Update(float elapsed) override;
    bool HandleUIMessage(IUIWindow* window, const sUIMessage& message) override;
    bool HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC* message) override;

    void SetCurrentKey(const Zo::ResourceKey& key);
    // Where the rollover opens: 25 units right of the item window's parent, at its top; false
    // without a parent.
    bool GetRolloverPoint(float point[2]) const;
    void RefreshCountColour();
    void RefreshButtons();

    bool IsRestricted() const { return mRestricted; }
    bool IsHovered() const { return mHovered; }
    bool HasColour() const { return mHasColour; }
    uint32_t GetEntryId() const { return mEntryId; }
    int32_t GetCount() const { return mCount; }
    uint32_t GetPreviewKind() const { return mPreviewKind; }
    const Zo::ResourceKey& GetCurrentKey() const { return mCurrentKey; }
    IUILayout* GetLayout() const { return mpLayout; }

private:
    ~cPaletteModelItem() override;
    IUIWindow* Find(uint32_t id) const;
    void ReleaseOwn();
    void ReadProperties();
    IUIWindow* HoverAnchor();

    IUILayout* mpLayout = nullptr;
    cSwatchItem* mpSwatch = nullptr;
    uint32_t mEntryId = 0;
    int32_t mCount = 0;
    bool mRestricted = false;
    bool mActions = false;
    bool mPreviewOn = true;
    uint32_t mPreviewKind = kPreviewKindDefault;
    Zo::ResourceKey mColourKey;
    Zo::ResourceKey mCurrentKey;
    cPropertyList* mpProperties = nullptr;
    cPalettePanelContext* mpPage = nullptr;
    bool mHasColour = false;
    bool mHovered = false;
    bool mInitialised = false;
    bool mbHandlersAdded = false;
};
