#pragma once
// cOVUICursorManager: the table of mouse cursors the game can show, which one is shown, and
// the Windows cursor handle the main window gets. The game sets its own cursor
// (SetActiveCursor); the window manager tells it the cursor of the window under the mouse
// through its cursor-control view; UseGameCursor chooses between the two. It is also the
// resource factory of cursor records (type 0x02393756: Windows cursor files), and it owns the
// cursor-info window that follows the mouse with drag icons, a 32 x 32 cursor window and the
// "DropCursorIcons" layout.
//
// Cursor handles belong to the table: unregistering or removing a cursor destroys its handle.
//
// Main thread only.

#include "app/kernel/assets/ICursorManager.h"
#include "app/resources/IResourceFactory.h"
#include "ui/controls/framework/WindowManager.h"
#include "Core/AxlKernel/memory/RefCountTemplate.h"

#include <cstdint>
#include <map>
#include <string>

struct HCURSOR__;

namespace Zo::AxlWin {
class IWindow;
class UILayout;
class UILayoutManager;
} // namespace Zo::AxlWin

namespace OV::UI {

inline constexpr uint32_t kCursorResourceType = 0x02393756u;
inline constexpr uint32_t kCursorResourceGroup = 0x02393C07u;
inline constexpr uint32_t kCursorFactoryId = 0x023FCA8Eu;
inline constexpr uint32_t kCursorWait = 0x1003;
inline constexpr uint32_t kCursorDefault = 0x1002;

// A drag icon the cursor-info window carries.
class IUIDragIcon
{
public:
    virtual int32_t AddRef() = 0;
    virtual int32_t Release() = 0;
    // Whether the icon can be shown now.
    virtual bool Begin() = 0;
    virtual void End() = 0;
    virtual Zo::AxlWin::IWindow* GetWindow() = 0;

protected:
    ~IUIDragIcon() = default;
};

// Where the manager's cursor goes: the main window's set-cursor and show-cursor operations,
// unless a test gives its own.
struct CursorOutput
{
    void (*mSetCursor)(HCURSOR__* cursor) = nullptr;
    void (*mShowCursor)(bool show) = nullptr;
};

// A cursor record's resource: the handle of the cursor file it held.
class cCursorResource final : public Zo::tCounted<IResourceObject, int32_t>
{
public:
    const Zo::ResourceKey& GetResourceKey() const override { return mKey; }
    void SetResourceKey(const Zo::ResourceKey& key) override { mKey = key; }
    // The handle, handed over to the caller (the resource forgets it).
    HCURSOR__* TakeHandle();
    void SetHandle(HCURSOR__* handle);

private:
    ~cCursorResource() override;
    Zo::ResourceKey mKey;
    HCURSOR__* mpHandle = nullptr;
};

class cOVUICursorManager final : public IResourceFactory, public ICursorManager
{
public:
    struct Entry
    {
        std::u16string mName;
        int32_t mHotX = 0;
        int32_t mHotY = 0;
        HCURSOR__* mpHandle = nullptr;
        uint32_t mId = 0;
    };

    // The layer windows come from the layout manager (null: no cursor windows).
    explicit cOVUICursorManager(Zo::AxlWin::UILayoutManager* layouts);
    ~cOVUICursorManager() override;

    // IResourceFactory
    int32_t AddRef() override { return ++mCount; }
    int32_t Release() override;
    int32_t GetRefCount() override { return mCount; }
    // The cursor windows and the drop-icon layout, once; true.
    bool Initialize() override;
    // The drag icon goes, every cursor is removed; true.
    bool Shutdown() override;
    uint32_t GetFactoryID() const { return kCursorFactoryId; }
    bool CreateResource(IDatabaseRecord* record, IResourceObject** object, void* parameters,
                        uint32_t requestedType) override;
    // The record's bytes read as a cursor file, straight from memory.
    bool ReadResource(IDatabaseRecord* record, IResourceObject* object, void* parameters,
                      uint32_t requestedType) override;
    bool WriteResource(IResourceObject*, IDatabaseRecord*, void*, uint32_t) override { return false; }
    uint32_t GetTypeIds(uint32_t* types, uint32_t capacity) override;

    // ICursorManager
    bool SetActiveCursor(uint32_t id) override;
    // flags bit 0: load the handle now.
    bool RegisterCursor(uint32_t id, const char16_t* name, uint32_t flags) override;

    bool RegisterCursor(uint32_t id, const char16_t* name, bool loadNow, int32_t hotX, int32_t hotY);
    bool UnregisterCursor(uint32_t id);
    // Every entry goes with its handle; nothing is shown and the main window gets no cursor.
    bool RemoveAllCursors();
    bool SetWindowCursor(uint32_t id);
    uint32_t GetActiveCursorID() const override { return mpActive ? mpActive->mId : 0; }
    bool SetCursorVisible(bool visible);
    void UseGameCursor(bool use);
    bool SetDragIcon(IUIDragIcon* icon);
    bool LoadCursorHandle(Entry& entry);
    void ApplyCursor();
    // The standard cursors; how many were registered.
    uint32_t RegisterStandardCursors();
    void PositionCursorInfo(float x, float y);

    // The window manager's cursor-control view.
    Zo::AxlWin::ICursorSink* GetCursorControl() { return &mControl; }
    const Entry* Find(uint32_t id) const;
    const Entry* GetShownEntry() const { return mpShown; }
    size_t GetCursorCount() const { return mCursors.size(); }
    // Entries whose handle is loaded.
    size_t GetLoadedCount() const;
    Zo::AxlWin::IWindow* GetCursorInfoWindow() const { return mpInfoWindow; }
    void SetOutput(const CursorOutput& output) { mOutput = output; }
    void SetCursorInfoOffset(float x, float y) { mInfoOffset[0] = x, mInfoOffset[1] = y; }

private:
    class cControl final : public Zo::AxlWin::ICursorSink
    {
    public:
        explicit cControl(cOVUICursorManager& owner) : mOwner(owner) {}
        int32_t AddRef() override { return mOwner.AddRef(); }
        int32_t Release() override { return mOwner.Release(); }
        void SetCursor(uint32_t id) override { mOwner.SetWindowCursor(id); }
        void SetCursorPosition(int32_t x, int32_t y) override;

    private:
        cOVUICursorManager& mOwner;
    };

    void Output(HCURSOR__* cursor);

    int32_t mCount = 0;
    Zo::AxlWin::UILayoutManager* mpLayouts;
    std::map<uint32_t, Entry> mCursors;
    bool mInitialized = false;
    Entry* mpActive = nullptr;
    Entry* mpWindow = nullptr;
    Entry* mpShown = nullptr;
    Entry* mpWait = nullptr;
    bool mEnabled = true;
    bool mUseGameCursor = true;
    IUIDragIcon* mpDragIcon = nullptr;
    Zo::AxlWin::IWindow* mpInfoWindow = nullptr;
    Zo::AxlWin::IWindow* mpCursorWindow = nullptr;
    Zo::AxlWin::UILayout* mpDropIcons = nullptr;
    float mInfoOffset[2] = {0.0f, 0.0f};
    CursorOutput mOutput;
    cControl mControl{*this};
};

} // namespace OV::UI
