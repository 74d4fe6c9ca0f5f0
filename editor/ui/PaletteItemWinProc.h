#pragma once
// The window procedures of palette cells that are not 3-D swatches. cPaletteItemWinProc binds
// a palette item record to a window: it reports the pointer entering and leaving the item
// (kMsgPaletteItemEntered / kMsgPaletteItemLeft, at once, with itself as the message's word),
// turns a left press and release into OnPress and OnRelease (the release with the click sound)
// and sends the palette's activation record (kMsgPaletteItemActivated: its action value, a zero
// key and the item record). cPaletteGroupItemWinProc adds selection within a group: one item
// per group id is selected, like radio buttons; a release selects the item and activates it.
// The concrete items implement the press, release and selection operations. Reference counted;
// main thread only; every message is sent at once.

#include "Core/AxlKernel/messaging/MessageRC.h"
#include "Core/AxlKernel/messaging/MessageServer.h"
#include "editor/ui/PaletteItemHoverMessage.h"
#include "ui/windows/IUIWindow.h"

#include <cstdint>

class cPaletteItemRecord;
class cPalettePanelContext;

class cPaletteItemWinProc : public IUIWinProc, public IPaletteItemProcedure
{
public:
    static constexpr uint32_t kCastWinProc = 0xEE3F516Eu;
    static constexpr uint32_t kCastObject = 0x2F009DD0u;
    static constexpr uint32_t kCastItemProcedure = 0x04785A3Du;
    static constexpr uint32_t kCastItemBase = 0x04784B27u;
    static constexpr uint32_t kClickSound = 0xA03E74B2u;
    static constexpr uint32_t kMessageButtonDown = 6;
    static constexpr uint32_t kMessageButtonUp = 7;
    static constexpr uint32_t kMessagePointerEntered = 26;
    static constexpr uint32_t kMessagePointerLeft = 27;
    static constexpr uint32_t kLeftButton = 1000;

    cPaletteItemWinProc() = default;
    cPaletteItemWinProc(const cPaletteItemWinProc&) = delete;
    cPaletteItemWinProc& operator=(const cPaletteItemWinProc&) = delete;

    int32_t AddRef() { return ++mRefCount; }
    int32_t Release();
    void* Cast(uint32_t id) override;
    // The two constant queries the window system reads.
    uint32_t GetQueryA() const { return 0; }
    uint32_t GetQueryB() const { return 65; }
    // Never consumes: the message stays available to the window's other procedures.
    bool HandleUIMessage(IUIWindow* window, const sUIMessage& message) override;

    // Keeps the item, window and context (the container is not used here) and attaches itself
    // to the window.
    virtual void Init(cPaletteItemRecord* item, IUIWindow* window, IUIWindow* container, cPalettePanelContext* context);
    // Detaches from the window and drops it and the item; the context stays until destruction.
    virtual void Shutdown();
    virtual void SetItem(cPaletteItemRecord* item);
    virtual cPaletteItemRecord* GetItem() const { return mpItem; }
    virtual void Activate();
    virtual void Update(float elapsed) { (void)elapsed; }
    virtual void OnHoverBegin();
    virtual void OnHoverEnd();
    virtual void OnPress() = 0;
    virtual void OnRelease() = 0;
    virtual void SetVisible(bool visible);

    bool IsHovered() const { return mHover != 0; }
    IUIWindow* GetWindow() const { return mpWindow; }
    cPalettePanelContext* GetContext() const { return mpContext; }

    int32_t mActionValue = -1;

protected:
    virtual ~cPaletteItemWinProc();

private:
    void SendHover(uint32_t id);

    cPaletteItemRecord* mpItem = nullptr;
    int32_t mRefCount = 0;
    uint8_t mHover = 0;
    cPalettePanelContext* mpContext = nullptr;
    IUIWindow* mpWindow = nullptr;
};

class cPaletteGroupItemWinProc;

// The selection notice of a group: the item that was selected.
inline constexpr uint32_t kMsgPaletteGroupSelected = 0x047A9A20u;

class cPaletteGroupSelectedMessage final : public Zo::Messaging::MessageRC
{
public:
    explicit cPaletteGroupSelectedMessage(cPaletteGroupItemWinProc* sender) : mpSender(sender) {}
    cPaletteGroupItemWinProc* GetSender() const { return mpSender; }

private:
    cPaletteGroupItemWinProc* mpSender;
};

class cPaletteGroupItemWinProc : public cPaletteItemWinProc, public Zo::Messaging::IHandler
{
public:
    static constexpr uint32_t kCastGroupItem = 0x047A9A1Cu;

    // The one count serves both interfaces.
    int32_t AddRef() override { return cPaletteItemWinProc::AddRef(); }
    int32_t Release() override { return cPaletteItemWinProc::Release(); }
    void* Cast(uint32_t id) override;
    void Shutdown() override;
    void OnRelease() override;
    virtual void InitInGroup(cPaletteItemRecord* item, IUIWindow* window, IUIWindow* container,
                             cPalettePanelContext* context, uint32_t groupId);
    // true sends the selection notice; false deselects a selected item.
    virtual void SetSelected(bool selected);
    virtual bool IsSelected() const { return mSelected != 0; }
    virtual void OnSelected() = 0;
    virtual void OnDeselected() = 0;
    bool HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC* message) override;

    uint32_t GetGroupId() const { return mGroupId; }

protected:
    ~cPaletteGroupItemWinProc() override = default;

private:
    uint8_t mSelected = 0;
    uint32_t mGroupId = 0;
    bool mbHandlerAdded = false;
};
