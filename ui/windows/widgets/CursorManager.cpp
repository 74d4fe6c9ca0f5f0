/*
 * Keeps a table of cursors by id and passes the handle of the chosen one to a pair of output
 * functions, by default those of the main window. Choosing a game or window cursor, or switching
 * between the two, leads to ApplyCursor, which loads a missing handle on first use. Loading goes
 * out through the resource manager, while CreateResource and ReadResource are the factory side
 * that turns record bytes into a handle. The entry pointers (active, window, shown, wait) point
 * into the table itself, so code that erases an entry has to clear them first. Initialize and
 * Shutdown bracket the life of the helper windows, one of which carries the current drag icon.
 */
#include "ui/windows/widgets/CursorManager.h"

#include "ui/windows/core/ResourceStreams.h"
#include "ui/windows/layouts/UILayout.h"
#include "ui/windows/layouts/UILayoutManager.h"
#include "ui/windows/core/WindowCreation.h"

#include "app/kernel/AppLog.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/IMainWindow.h"
#include "app/kernel/IPropertyManager.h"
#include "app/kernel/PropertyList.h"
#include "app/resources/IDatabase.h"
#include "app/resources/ResourceManager.h"
#include "compat/win32/Win32Layer.h"
#include "compat/win32/windows.h"
#include "ui/controls/framework/Window.h"

#include "Core/AxlKernel/io/IStream.h"
#include "Core/AxlKernel/resources/ResourceKey.h"

#include <cstring>
#include <string>
#include <vector>

namespace OV::UI {

namespace {

using Zo::AxlWin::IWindow;

constexpr uint32_t kInfoOffsetX = 0x01BAE779u;
constexpr uint32_t kInfoOffsetY = 0x01BAE783u;

struct StandardCursor
{
    uint32_t mId;
    const char16_t* mName;
    // True loads the handle at registration. The others wait until ApplyCursor first needs them.
    bool mLoadNow;
};
// These take the ids 0x1001 to 0x1011 and 0x1024. The gap from 0x1012 to 0x1023 is filled by the
// two numbered series in RegisterStandardCursors, so a new id must stay out of it.
constexpr StandardCursor kStandardCursors[] = {
    {0x1001, u"STD_None", true},
    {0x1005, u"STD_Center", false},
    {0x1004, u"STD_IBeam", false},
    {0x1006, u"cursor_link", false},
    {0x1007, u"STD_Help", false},
    {0x1008, u"STD_SizeNS", false},
    {0x1009, u"STD_SizeWE", false},
    {0x100A, u"STD_SizeNWSE", false},
    {0x100B, u"STD_SizeNESW", false},
    {0x100C, u"STD_SizeAll", false},
    {0x100D, u"cursor-dragselect", true},
    {0x1002, u"cursor-default", true},
    {0x1011, u"cursor-default-debug", true},
    {0x1003, u"cursor-wait", true},
    {0x1024, u"cursor-active-wait", true},
    {0x100E, u"cursor-magicwand", true},
    {0x100F, u"cursor-paint", true},
    {0x1010, u"cursor-eyedropper", true},
};

// Looks the main window up at each call, so the manager can exist before the window or outlast it;
// without one the call does nothing.
void MainWindowSetCursor(HCURSOR cursor)
{
    if (IMainWindow* main = MainWindowInterface())
        main->SetCursorHandle(cursor);
}

void MainWindowShowCursor(bool show)
{
    if (IMainWindow* main = MainWindowInterface())
        main->ShowCursor(show);
}

// The record's bytes, or false when it delivers fewer than its size.
bool ReadRecord(IDatabaseRecord* record, std::vector<uint8_t>& bytes)
{
    Zo::IO::IStream* stream = record ? record->GetStream() : nullptr;
    if (!stream)
        return false;
    const uint32_t size = stream->GetSize();
    // A cursor file is far smaller than this.
    if (size == Zo::IO::kSizeTypeError || size > (1u << 20))
        return false;
    bytes.resize(size);
    // The stream may have been read before, so the read starts from the beginning.
    stream->SetPosition(0);
    // An empty record counts as complete: the read is skipped, 0 equals 0, and the decision is
    // left to the cursor loader.
    return (size ? stream->Read(bytes.data(), size) : 0) == size;
}

} // namespace

// Destroys a handle that nobody took over. After TakeHandle there is nothing left to destroy.
cCursorResource::~cCursorResource()
{
    if (mpHandle)
        DestroyCursor(mpHandle);
}

HCURSOR__* cCursorResource::TakeHandle()
{
    // The member is cleared so that the resource's destructor leaves the cursor alone; from here
    // on the caller has to destroy it.
    HCURSOR__* handle = mpHandle;
    mpHandle = nullptr;
    return handle;
}

void cCursorResource::SetHandle(HCURSOR__* handle)
{
    // Setting the handle it already holds must not destroy it, hence the comparison.
    if (mpHandle && mpHandle != handle)
        DestroyCursor(mpHandle);
    mpHandle = handle;
}

cOVUICursorManager::cOVUICursorManager(Zo::AxlWin::UILayoutManager* layouts) : mpLayouts(layouts)
{
    // The default output is in place from the start; SetOutput can replace both functions later.
    // Without a property list the info offset stays at 0, 0.
    mOutput.mSetCursor = &MainWindowSetCursor;
    mOutput.mShowCursor = &MainWindowShowCursor;
    cPropertyList* list = nullptr;
    if (IPropertyManager* properties = GetPropertyManager();
        properties && properties->GetPropertyList(kUIPropertyList, 0, list) && list) {
        cPropertyList::GetFloat(list, kInfoOffsetX, mInfoOffset[0]);
        cPropertyList::GetFloat(list, kInfoOffsetY, mInfoOffset[1]);
        // GetPropertyList hands out a reference, given back here once both offsets are read.
        list->Release();
    }
}

cOVUICursorManager::~cOVUICursorManager()
{
    // Shutdown returns early when Initialize never ran, but cursors can be registered without it,
    // so their handles are destroyed by the separate call that follows.
    Shutdown();
    RemoveAllCursors();
}

int32_t cOVUICursorManager::Release()
{
    // The count starts at 0, so whoever creates the manager has to call AddRef. The cursor-control
    // view passes its own AddRef and Release to this same count, so a holder of the view keeps the
    // manager alive.
    const int32_t count = --mCount;
    if (count == 0)
        delete this;
    return count;
}

void cOVUICursorManager::cControl::SetCursorPosition(int32_t x, int32_t y)
{
    SetUICursorPosition(float(x), float(y));
}

void cOVUICursorManager::Output(HCURSOR__* cursor)
{
    if (mOutput.mSetCursor)
        mOutput.mSetCursor(cursor);
}

bool cOVUICursorManager::Initialize()
{
    if (mInitialized)
        return true;
    // Without a layout manager or its generic layer no helper windows are made. The manager still
    // counts as initialized, since the cursor table needs none of them.
    IWindow* layer = mpLayouts ? mpLayouts->GetLayerWindow(Zo::AxlWin::kLayerGeneric) : nullptr;
    if (layer) {
        mpInfoWindow = CreateUIWindow(nullptr);
        if (mpInfoWindow) {
            // The manager's own reference, apart from the parent's. It keeps the pointer valid
            // until Shutdown releases it.
            mpInfoWindow->AddRef();
            // The window sits at the mouse, so it has to let the mouse through or it would catch
            // the input meant for what lies below.
            mpInfoWindow->SetFlags(Zo::AxlWin::kWinIgnoresMouse, true);
            mpInfoWindow->SetFlags(Zo::AxlWin::kWinVisible, false);
            mpInfoWindow->SetFillColor(0);
            layer->AddChild(mpInfoWindow);
            mpInfoWindow->SetSize(1.0f, 1.0f);
            float x = 0.0f, y = 0.0f;
            // Placed only after AddChild, because PositionCursorInfo brings the window to the
            // front of its parent.
            GetUICursorPosition(x, y);
            PositionCursorInfo(x, y);
        }
        mpCursorWindow = CreateUIWindow(nullptr);
        if (mpCursorWindow) {
            mpCursorWindow->AddRef();
            mpCursorWindow->SetFlags(Zo::AxlWin::kWinIgnoresMouse, true);
            mpCursorWindow->SetFlags(Zo::AxlWin::kWinVisible, false);
            layer->AddChild(mpCursorWindow);
            mpCursorWindow->SetSize(32.0f, 32.0f);
        }
        mpDropIcons = new Zo::AxlWin::UILayout;
        mpDropIcons->AddRef();
        if (mpDropIcons->LoadByName(u"DropCursorIcons", Zo::AxlWin::kLayoutGroup, true, Zo::AxlWin::kLayerGeneric))
            mpDropIcons->SetVisible(false);
    }
    mInitialized = true;
    return true;
}

bool cOVUICursorManager::Shutdown()
{
    if (!mInitialized)
        return true;
    // The drag icon goes first: its window is a child of the info window, which has to exist still
    // when the child is taken out.
    SetDragIcon(nullptr);
    // The table is emptied too, so after a later Initialize the cursors have to be registered
    // again.
    RemoveAllCursors();
    for (IWindow** window : {&mpInfoWindow, &mpCursorWindow})
        if (*window) {
            // Taken out of the parent before the manager's reference is released, so that the
            // layer does not go on showing it.
            if (IWindow* parent = (*window)->GetParent())
                parent->RemoveChild(*window);
            (*window)->Release();
            *window = nullptr;
        }
    if (mpDropIcons) {
        mpDropIcons->Unload(true);
        mpDropIcons->Release();
        mpDropIcons = nullptr;
    }
    mpActive = mpWindow = mpShown = mpWait = nullptr;
    mInitialized = false;
    return true;
}

bool cOVUICursorManager::CreateResource(IDatabaseRecord* record, IResourceObject** object, void* parameters,
                                        uint32_t requestedType)
{
    if (!record || !object || requestedType != kCursorResourceType)
        return false;
    auto* resource = new cCursorResource;
    // This reference passes to the caller through the object pointer. On failure it is released
    // here and the caller's pointer stays untouched.
    resource->AddRef();
    Zo::ResourceKey key = record->GetKey();
    key.mType = kCursorResourceType;
    resource->SetResourceKey(key);
    if (!ReadResource(record, resource, parameters, requestedType)) {
        resource->Release();
        return false;
    }
    *object = resource;
    return true;
}

bool cOVUICursorManager::ReadResource(IDatabaseRecord* record, IResourceObject* object, void*, uint32_t requestedType)
{
    auto* resource = dynamic_cast<cCursorResource*>(object);
    std::vector<uint8_t> bytes;
    if (!resource || requestedType != kCursorResourceType || !ReadRecord(record, bytes))
        return false;
    HCURSOR cursor = Win32Layer::LoadCursorFromBytes(bytes.data(), bytes.size());
    // Stored even when it is null, so a failed read also destroys a handle the resource held
    // before.
    resource->SetHandle(cursor);
    return cursor != nullptr;
}

uint32_t cOVUICursorManager::GetTypeIds(uint32_t* types, uint32_t capacity)
{
    // A null array asks how many entries are needed. With an array, the result is how many were
    // written, so capacity 0 gives 0.
    if (!types)
        return 1;
    if (capacity == 0)
        return 0;
    types[0] = kCursorResourceType;
    return 1;
}

const cOVUICursorManager::Entry* cOVUICursorManager::Find(uint32_t id) const
{
    // The returned pointer stays good while other cursors come and go, as map nodes do not move,
    // but not past the removal of this one.
    const auto it = mCursors.find(id);
    return it == mCursors.end() ? nullptr : &it->second;
}

size_t cOVUICursorManager::GetLoadedCount() const
{
    size_t loaded = 0;
    for (const auto& [id, entry] : mCursors)
        loaded += entry.mpHandle ? 1 : 0;
    return loaded;
}

bool cOVUICursorManager::LoadCursorHandle(Entry& entry)
{
    // Overwrites the handle without destroying it, so the entry must not own one. The callers here
    // keep to that: RegisterCursor passes a new entry, and ApplyCursor one whose handle is null.
    entry.mpHandle = nullptr;
    ResourceManager* resources = GetResourceManager();
    if (!resources)
        return false;
    Zo::ResourceKey key{Zo::HashKeyName(entry.mName), kCursorResourceType, kCursorResourceGroup};
    IResourceObject* object = nullptr;
    // Each entry owns its handle: the record is loaded afresh, never shared through a cache.
    if (!resources->LoadResource(key, &object) || !object)
        return false;
    // The handle is taken out before the resource is released, otherwise the release could destroy
    // the cursor the entry has just received.
    if (auto* resource = dynamic_cast<cCursorResource*>(object))
        entry.mpHandle = resource->TakeHandle();
    object->Release();
    ICONINFO info{};
    if (entry.mpHandle && GetIconInfo(entry.mpHandle, &info)) {
        entry.mHotX = int32_t(info.xHotspot);
        entry.mHotY = int32_t(info.yHotspot);
    }
    return entry.mpHandle != nullptr;
}

bool cOVUICursorManager::RegisterCursor(uint32_t id, const char16_t* name, uint32_t flags)
{
    return RegisterCursor(id, name, (flags & 1) != 0, 0, 0);
}

bool cOVUICursorManager::RegisterCursor(uint32_t id, const char16_t* name, bool loadNow, int32_t hotX, int32_t hotY)
{
    // A known id is refused and the first registration stays as it is, since the entry may be in
    // use.
    if (mCursors.count(id))
        return false;
    Entry& entry = mCursors[id];
    entry.mName = name ? name : u"";
    entry.mHotX = hotX;
    entry.mHotY = hotY;
    entry.mId = id;
    // False after a failed load does not undo the registration. The entry stays in the table
    // without a handle, and ApplyCursor tries again when it is chosen. The given hot spot holds
    // until one is read from a loaded cursor.
    return loadNow ? LoadCursorHandle(entry) : true;
}

uint32_t cOVUICursorManager::RegisterStandardCursors()
{
    // The result is the growth of the table: 18 + 9 + 9 = 36 on an empty one and 0 on a second
    // call. Cursors whose load failed are counted too.
    const size_t before = mCursors.size();
    for (const StandardCursor& c : kStandardCursors)
        RegisterCursor(c.mId, c.mName, c.mLoadNow, 0, 0);
    // For i = 3 the digits are "03", which gives id 0x1014 and the name cursor-default-alpha03.
    for (uint32_t i = 1; i <= 9; ++i) {
        const std::u16string digits = {char16_t(u'0' + i / 10), char16_t(u'0' + i % 10)};
        RegisterCursor(0x1011 + i, (u"cursor-default-alpha" + digits).c_str(), true, 0, 0);
    }
    // The second series starts where the first one stops: its ids run from 0x101B to 0x1023, just
    // below the 0x1024 of the fixed table.
    for (uint32_t i = 1; i <= 9; ++i) {
        const std::u16string digits = {char16_t(u'0' + i / 10), char16_t(u'0' + i % 10)};
        RegisterCursor(0x101A + i, (u"STD_Center-alpha" + digits).c_str(), true, 0, 0);
    }
    const auto wait = mCursors.find(kCursorWait);
    mpWait = wait == mCursors.end() ? nullptr : &wait->second;
    return uint32_t(mCursors.size() - before);
}

bool cOVUICursorManager::UnregisterCursor(uint32_t id)
{
    const auto it = mCursors.find(id);
    if (it == mCursors.end())
        return false;
    Entry* entry = &it->second;
    // These pointers lead straight into the map node, so each one that names this entry is cleared
    // before the erase frees it.
    for (Entry** pointer : {&mpActive, &mpShown, &mpWindow, &mpWait})
        if (*pointer == entry)
            *pointer = nullptr;
    // An entry that was never loaded has nothing to destroy and counts as a success. False
    // therefore means either an unknown id or a failed destroy.
    const bool destroyed = entry->mpHandle ? DestroyCursor(entry->mpHandle) != 0 : true;
    mCursors.erase(it);
    if (mEnabled && mpShown)
        ApplyCursor();
    return destroyed;
}

bool cOVUICursorManager::RemoveAllCursors()
{
    // Nothing may point at the entries that go, and the window must not keep showing a handle
    // that is destroyed below.
    const bool showing = mpShown != nullptr;
    mpActive = mpShown = mpWindow = mpWait = nullptr;
    if (showing)
        Output(nullptr);
    for (auto& [id, entry] : mCursors)
        if (entry.mpHandle)
            DestroyCursor(entry.mpHandle);
    mCursors.clear();
    return true;
}

bool cOVUICursorManager::SetActiveCursor(uint32_t id)
{
    const auto it = mCursors.find(id);
    if (it == mCursors.end())
        return false;
    // Choosing the same cursor again does nothing. An unknown id is refused above and leaves the
    // present choice as it was.
    if (mpActive != &it->second) {
        mpActive = &it->second;
        ApplyCursor();
    }
    return true;
}

bool cOVUICursorManager::SetWindowCursor(uint32_t id)
{
    const auto it = mCursors.find(id);
    if (it == mCursors.end())
        return false;
    // Works like SetActiveCursor, but for the cursor of the window under the mouse. While the game
    // cursor is in use the choice is stored here, and ApplyCursor goes on showing the game's.
    if (mpWindow != &it->second) {
        mpWindow = &it->second;
        ApplyCursor();
    }
    return true;
}

bool cOVUICursorManager::SetCursorVisible(bool visible)
{
    // The output is called on a change only, so repeated calls with the same value reach the main
    // window once.
    if (visible != mEnabled) {
        mEnabled = visible;
        if (mOutput.mShowCursor)
            mOutput.mShowCursor(visible);
    }
    return true;
}

void cOVUICursorManager::UseGameCursor(bool use)
{
    mUseGameCursor = use;
    ApplyCursor();
}

void cOVUICursorManager::ApplyCursor()
{
    // While the cursor is hidden nothing is chosen, loaded or sent.
    if (!mEnabled)
        return;
    // When the selected side has no cursor yet, the one already shown stays. Switching to the game
    // cursor before the game has set one thus keeps the window's cursor.
    if (Entry* chosen = mUseGameCursor ? mpActive : mpWindow)
        mpShown = chosen;
    HCURSOR handle = mpShown ? mpShown->mpHandle : nullptr;
    // First use loads the handle. An entry whose load fails keeps a null handle, so the window
    // gets no cursor and the next call tries again.
    if (mpShown && !handle && !mpShown->mName.empty()) {
        LoadCursorHandle(*mpShown);
        handle = mpShown->mpHandle;
    }
    Output(handle);
}

void cOVUICursorManager::PositionCursorInfo(float x, float y)
{
    if (!mpInfoWindow)
        return;
    x += mInfoOffset[0];
    y += mInfoOffset[1];
    IWindow* iconWindow = mpDragIcon ? mpDragIcon->GetWindow() : nullptr;
    IWindow* layer = mpLayouts ? mpLayouts->GetLayerWindow(Zo::AxlWin::kLayerGeneric) : nullptr;
    if (iconWindow && layer) {
        const Zo::AxlWin::WinRect& icon = iconWindow->GetArea();
        const Zo::AxlWin::WinRect& area = layer->GetArea();
        // At the right edge the icon flips to the other side of the mouse. With the mouse at 790,
        // offset 10, icon width 32 and area width 800, x is 800; 832 is too far, so x becomes 800
        // - 42 = 758 and the icon ends at 790. The sum works because SetDragIcon put the icon at
        // 0, 0.
        if (icon.mRight + x > area.mRight)
            x = x - (icon.mRight + mInfoOffset[0]);
        // At the bottom edge the icon is pushed up just far enough: with height 32, y 590 and area
        // bottom 600, y becomes 568.
        if (icon.mBottom + y > area.mBottom)
            y -= icon.mBottom + y - area.mBottom;
    }
    const Zo::AxlWin::WinRect& now = mpInfoWindow->GetArea();
    mpInfoWindow->SetArea({x, y, x + now.Width(), y + now.Height()});
    if (IWindow* parent = mpInfoWindow->GetParent())
        parent->BringToFront(mpInfoWindow);
}

bool cOVUICursorManager::SetDragIcon(IUIDragIcon* icon)
{
    // Setting the current icon again must not end and restart it.
    if (icon == mpDragIcon)
        return true;
    if (IUIDragIcon* old = mpDragIcon) {
        if (IWindow* window = old->GetWindow()) {
            window->SetFlags(Zo::AxlWin::kWinVisible, false);
            if (mpInfoWindow)
                mpInfoWindow->RemoveChild(window);
        }
        old->End();
        if (mpInfoWindow)
            mpInfoWindow->SetFlags(Zo::AxlWin::kWinVisible, false);
        // The member is cleared before the release, so it does not point at an icon that this
        // release may destroy.
        mpDragIcon = nullptr;
        old->Release();
    }
    if (!icon)
        return true;
    // The old icon is already gone by now, so a refusal leaves no drag icon at all. End is called
    // even after a failed Begin.
    if (!icon->Begin()) {
        icon->End();
        return false;
    }
    if (IWindow* window = icon->GetWindow()) {
        icon->AddRef();
        mpDragIcon = icon;
        if (mpInfoWindow) {
            mpInfoWindow->AddChild(window);
            const Zo::AxlWin::WinRect& area = window->GetArea();
            // PositionCursorInfo takes the icon's right and bottom as its width and height, which
            // holds only with the icon at 0, 0 in the info window.
            window->SetArea({0.0f, 0.0f, area.Width(), area.Height()});
            mpInfoWindow->SetFlags(Zo::AxlWin::kWinVisible, true);
        }
        window->SetFlags(Zo::AxlWin::kWinVisible, true);
        float x = 0.0f, y = 0.0f;
        // Positioned last, once mpDragIcon and its area are set, so that the edge checks use the
        // new icon's size.
        GetUICursorPosition(x, y);
        PositionCursorInfo(x, y);
    }
    return true;
}

} // namespace OV::UI
