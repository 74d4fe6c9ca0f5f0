#pragma once
// cPaletteGroupItem: a palette item picked like a radio button among the items of its group.
// It lays a selection frame behind the item and a hover frame over its icon, and tells the
// other items of the palette which entry of which group was picked (kMsgPaletteGroupPick):
// an item of the same group, or any item when the group is -1, is selected exactly when the
// picked entry is its own; an item of group -1 is deselected by a pick in any other group.
// An entry the page marks new gets a badge behind it that plays once (two seconds) when the
// palette asks for it and the item has come into view. A press on the item that is let go past
// the left or right edge of the item's container (the palette's page) drops the item there: the
// activation record then carries the item's kind as its value (the editor mode paints the model
// with a paint dropped on it) and the item is not selected. Reference counted; main thread only.

#include "Core/AxlKernel/messaging/MessageRC.h"
#include "Core/AxlKernel/resources/ResourceKey.h"
#include "Core/AxlKernel/time/Stopwatch.h"
#include "editor/ui/PaletteItemWinProc.h"

#include <cstdint>

class IUILayout;

// A pick in a group: the entry id and the group.
inline constexpr uint32_t kMsgPaletteGroupPick = 0x05090434u;
// Plays the new-entry badges of the items that have one.
inline constexpr uint32_t kMsgPaletteBadgeStart = 0x0578DEDBu;

class cPaletteGroupPickMessage final : public Zo::Messaging::MessageRC
{
public:
    cPaletteGroupPickMessage(uint32_t entryId, uint32_t group) : mEntryId(entryId), mGroup(group) {}
    uint32_t GetEntryId() const { return mEntryId; }
    uint32_t GetGroup() const { return mGroup; }

private:
    uint32_t mEntryId;
    uint32_t mGroup;
};

class cPaletteGroupItem final : public cPaletteGroupItemWinProc
{
public:
    static constexpr uint32_t kKind = 0xECCC3657u;
    static constexpr uint32_t kAnyGroup = 0xFFFFFFFFu;
    static constexpr uint32_t kLayoutType = 0x0510A95Bu;
    static constexpr uint32_t kLayoutGroup = 0x40464100u;
    static constexpr uint32_t kLayoutParent = 0x05B598FAu;
    static constexpr uint32_t kBaseLayout = 0xD71D1992u;
    static constexpr uint32_t kOverlayLayout = 0xDD1D231Au;
    static constexpr uint32_t kFrameWindow = 0x05CADDD5u;
    static constexpr uint32_t kBackWindow = 0x05CB2C81u;
    static constexpr uint32_t kIconWindow = 0x05CAB74Au;
    static constexpr Zo::ResourceKey kBadgeImage{0x1249FF0Fu, 0x2F7D0004u, 0x100D976Eu};
    static constexpr float kFrameScale = 0.8f;
    static constexpr uint32_t kBadgeSound = 0xFD91FF9Du;
    static constexpr float kBadgeMs = 2000.0f;

    explicit cPaletteGroupItem(uint32_t group) : mGroup(group) {}

    void* Cast(uint32_t id) override;
    // Lays out the frames, the icon and, for an entry of the page's entry set, the badge; then
    // joins the group and listens for picks and badge starts.
    void Init(cPaletteItemRecord* item, IUIWindow* window, IUIWindow* container, cPalettePanelContext* context) override;
    void Shutdown() override;
    // Selects the item, sends the activation record, then tells the palette of the pick.
    void OnRelease() override;
    // Starts a press that a release outside the container makes a drop.
    void OnPress() override { mbPressed = true; }
    void SetSelected(bool selected) override;
    bool IsSelected() const override { return mSelected; }
    void OnSelected() override;
    void OnDeselected() override;
    void OnHoverBegin() override;
    void OnHoverEnd() override;
    // The badge; and a press let go outside the container (the release then reaches another
    // window) drops the item.
    void Update(float elapsed) override;
    bool HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC* message) override;
    void OnGroupPick(uint32_t entryId, uint32_t group);

    // The entry's id in the group picks: its key's instance.
    uint32_t GetEntryId() const;
    uint32_t GetGroup() const { return mGroup; }
    IUIWindow* GetSelectionFrame() const { return mpSelectionFrame; }
    IUIWindow* GetHoverFrame() const { return mpHoverFrame; }
    IUIWindow* GetIcon() const { return mpIcon; }
    IUIWindow* GetBadge() const { return mpBadge; }
    bool IsBadgeArmed() const { return mBadgeArmed; }
    bool IsBadgeRunning() const { return mBadgeRunning; }
    bool IsPressed() const { return mbPressed; }

private:
    ~cPaletteGroupItem() override;
    void ReleaseOwn();
    void UpdateBadge();
    bool ItemInView();
    bool PointerOutsideContainer() const;
    void Drop();

    uint32_t mGroup;
    bool mSelected = false;
    IUILayout* mpBaseLayout = nullptr;
    IUILayout* mpOverlayLayout = nullptr;
    IUIWindow* mpItemWindow = nullptr;
    IUIWindow* mpContainer = nullptr;
    IUIWindow* mpIcon = nullptr;
    IUIWindow* mpSelectionFrame = nullptr;
    IUIWindow* mpHoverFrame = nullptr;
    IUIWindow* mpBadge = nullptr;
    Zo::StdC::Stopwatch mBadgeClock{Zo::StdC::Stopwatch::kUnitsMilliseconds};
    bool mBadgeRunning = false;
    bool mBadgeMade = false;
    bool mIconMade = false; // the icon is the item's own, not its layout's
    bool mBadgeArmed = false;
    bool mbHandlersAdded = false;
    bool mbPressed = false;
};
