#pragma once
// cPaletteSwatchDetailItem: a palette item that shows one style choice of its entry as a swatch,
// with a caption and two colour pictures. kMsgSwatchDetailKey gives the entry the key now
// chosen: none makes the item active (its plain picture shown and its entry in the page's
// entry set), a key makes it show the swatch of that key playing the style's animation. The
// item's button asks for the choice again (kMsgSwatchDetailPick). A swatch whose window is
// hidden pauses until it shows again. Reference counted; main thread only.

#include "Core/AxlKernel/messaging/MessageRC.h"
#include "Core/AxlKernel/resources/ResourceKey.h"
#include "editor/ui/PaletteItemWinProc.h"

#include <cstdint>

class IUILayout;
class cSwatchItem;

// The key chosen for an entry (none: instance 0).
inline constexpr uint32_t kMsgSwatchDetailKey = 0x53850BAFu;
// The entry's button: the last key, the entry's target instance and the entry id.
inline constexpr uint32_t kMsgSwatchDetailPick = 0x53850BAEu;

class cSwatchDetailKeyMessage final : public Zo::Messaging::MessageRC
{
public:
    cSwatchDetailKeyMessage(const Zo::ResourceKey& key, uint32_t entryId) : mKey(key), mEntryId(entryId) {}
    Zo::ResourceKey mKey;
    uint32_t mEntryId;
};

class cSwatchDetailPickMessage final : public Zo::Messaging::MessageRC
{
public:
    cSwatchDetailPickMessage(const Zo::ResourceKey& key, uint32_t target, uint32_t entryId)
        : mKey(key), mTarget(target), mEntryId(entryId) {}
    Zo::ResourceKey mKey;
    uint32_t mTarget;
    uint32_t mEntryId;
};

class cPaletteSwatchDetailItem final : public cPaletteItemWinProc, public Zo::Messaging::IHandler
{
public:
    static constexpr uint32_t kKind = 0xB4E4F69Bu;
    static constexpr uint32_t kLayout = 0x4E39EB54u;
    static constexpr uint32_t kLayoutType = 0x0510A95Bu;
    static constexpr uint32_t kLayoutGroup = 0x40464100u;
    static constexpr uint32_t kLayoutParent = 0x05B598FAu;
    static constexpr uint32_t kButtonMessage = 0x287259F6u;
    static constexpr uint32_t kButton = 0x5384F7B5u;
    static constexpr uint32_t kSwatchWindow = 0x5384F7B6u;
    static constexpr uint32_t kColourA = 0xD38561CAu;
    static constexpr uint32_t kColourB = 0x73878078u;
    static constexpr uint32_t kCaption = 0x33854F3Fu;
    static constexpr uint32_t kKindIcons[3] = {0x0673A8F0u, 0x0673A8F1u, 0x0673A8F2u};
    static constexpr uint32_t kStyleKinds[3] = {0xCCC35C46u, 0x372E2C04u, 0x65672ADEu};
    static constexpr uint32_t kPropertyEntryId = 0x04294750u;
    static constexpr uint32_t kPropertyCaption = 0x33854B51u;
    static constexpr uint32_t kPropertyColourImage = 0x04294753u;
    static constexpr uint32_t kPropertyTarget = 0x04B8E99Du;
    static constexpr uint32_t kPropertyStyleKind = 0x5338876Fu;
    static constexpr uint32_t kIdleAnimation = 0xB0D43C20u;
    static constexpr uint32_t kHoverAnimation = 0x5385A40Fu;
    static constexpr float kRolloverOffset = 0.1875f;

    cPaletteSwatchDetailItem() = default;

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

    void SetActive(bool active);
    // The animation the swatch plays for a style kind.
    static uint32_t AnimationForStyle(uint32_t styleKind);
    // Where the rollover opens: the swatch window's top left, moved right by a share of the
    // main window's width; false without a swatch window or a main window.
    bool GetRolloverPoint(float point[2]) const;

    bool IsActive() const { return mActive; }
    uint32_t GetEntryId() const { return mEntryId; }
    uint32_t GetStyleKind() const { return mStyleKind; }
    const Zo::ResourceKey& GetLastKey() const { return mLastKey; }
    cSwatchItem* GetSwatch() const { return mpSwatch; }

private:
    ~cPaletteSwatchDetailItem() override;
    IUIWindow* Find(uint32_t id) const;
    void ReleaseOwn();
    void ReadProperties();

    IUILayout* mpLayout = nullptr;
    IUIWindow* mpButton = nullptr;
    IUIWindow* mpSwatchWindow = nullptr;
    cSwatchItem* mpSwatch = nullptr;
    cPalettePanelContext* mpPage = nullptr;
    Zo::ResourceKey mLastKey;
    uint32_t mEntryId = 0;
    uint32_t mTarget = 0;
    uint32_t mStyleKind = 0;
    bool mActive = false;
    bool mbHandlerAdded = false;
};
