/*
 * Shows a cursor picture as a child window of the manager's main window. The Cursors property
 * fills a table through LoadTable; SetCursor then looks up an id, points the cursor window at the
 * entry and adds the window to the tree or removes it. Pointer moves only store a position, which
 * the window applies when it is asked for its transform. The window holds a plain pointer into the
 * table, so that pointer must be cleared before entries are released.
 */
#include "ui/controls/framework/ImageCursorProvider.h"

#include <cstddef>
#include <iterator>

#include "ui/controls/framework/DrawContext2D.h"
#include "ui/controls/framework/PaintContext.h"
#include "ui/controls/framework/WinClassFactory.h"
#include "ui/controls/framework/WinTransform.h"
#include "ui/controls/framework/WindowManager.h"

namespace Zo::AxlWin {

namespace {

const PropertyDescriptor kCursorMembers[] = {
    {"Id", nullptr, 1, kTypeUInt32, offsetof(CursorRecord, mId), 1},
    {"HotSpot", nullptr, 2, kTypePoint, offsetof(CursorRecord, mHotSpot), 1},
    {"Image", nullptr, 3, kTypeObject, offsetof(CursorRecord, mpImage), 1},
};
const TypeRecord kCursorRecordType{kRecordStruct, kRecordCursor, sizeof(CursorRecord), kCursorMembers,
                                   uint32_t(std::size(kCursorMembers)), nullptr, nullptr, nullptr};

ImageCursorProvider* OwnerOf(const ValueRef& object)
{
    // The block described by GetClassDescriptor is the mpSelf member, so one dereference of its
    // address gives the provider.
    return object.mpAddress ? *static_cast<ImageCursorProvider* const*>(object.mpAddress) : nullptr;
}

bool SetTable(const ValueRef& object, const ValueRef& value, const PropertyDescriptor&, LayoutDeserializer*)
{
    ImageCursorProvider* provider = OwnerOf(object);
    // A count of zero is valid without an address and empties the table.
    if (!provider || (value.mCount && !value.mpAddress))
        return false;
    provider->LoadTable(static_cast<const CursorRecord*>(value.mpAddress), value.mCount);
    return true;
}

bool LocateTable(ValueRef& out, const ValueRef&, const PropertyDescriptor& descriptor, LayoutDeserializer*)
{
    // No address is given because the provider stores no CursorRecord array; SetTable later
    // converts the records into entries.
    out = {&kCursorRecordType, nullptr, descriptor.mCount};
    return true;
}

const PropertyAccessor kTableAccessor{&SetTable, nullptr, &LocateTable};
const PropertyDescriptor kProviderProperties[] = {
    {"Cursors", &kTableAccessor, kPropCursorTable, uint16_t(kTypeStruct | kTypeVariableCount), 0, 1},
};
const TypeRecord kProviderRecord{kRecordClass, kCID_ImageCursorProvider, sizeof(ImageCursorProvider*),
                                 kProviderProperties, uint32_t(std::size(kProviderProperties)), nullptr, nullptr,
                                 nullptr};

IClassObject* CreateProvider(ICoreAllocator* allocator)
{
    auto* provider = NewAllocated<ImageCursorProvider>("AxlWin/Zo::AxlWinControls::ImageCursorProvider", allocator);
    // Both bases bring their own IClassObject, so a direct conversion would be ambiguous. This
    // picks the same base AsInterface returns for kIID_RefCounted.
    return provider ? static_cast<ICursorProvider*>(provider) : nullptr;
}

cWinClassFactory gProviderFactory(kCID_ImageCursorProvider, "ImageCursorProvider", &CreateProvider);

} // namespace

bool RegisterImageCursorProvider()
{
    return RegisterWinFactory(gProviderFactory);
}

// ---- cursor window ---------------------------------------------------------------------

CursorWindow::CursorWindow()
{
    SetFlags(kWinAlwaysOnTop | kWinIgnoresMouse | kWinKeptOnLoad, true);
}

void CursorWindow::SetCursorPosition(int32_t x, int32_t y)
{
    mPosition[0] = x;
    mPosition[1] = y;
    InvalidateTransform();
}

bool CursorWindow::HandleMessage(WinMessage& message)
{
    if (message.mType == kMsgApplyTransform)
    {
        if (auto* transform = message.Get<WinTransform>(3))
        {
            const float t[3] = {float(mPosition[0]), float(mPosition[1]), 0.0f};
            transform->Translate(t);
        }
        // The message does not reach Window::HandleMessage, and false reports it as not handled.
        return false;
    }
    return Window::HandleMessage(message);
}

bool CursorWindow::Paint(PaintContext* context)
{
    if (!mpEntry || !mpEntry->mpImage || !context)
        return false;
    IDrawContext2D* dc = context->GetDrawContext(nullptr);
    DrawContext2D* draw = dc ? dc->AsDrawContext2D() : nullptr;
    if (!draw)
        return false;
    draw->SetColor(0xFFFFFFFFu);
    // The window's origin lies at the pointer, so the hot spot is subtracted: with the pointer at
    // (100, 200) and hot spot (5, 3), the picture's corner lands at (95, 197).
    draw->DrawImageWhole(float(-mpEntry->mHotSpot[0]), float(-mpEntry->mHotSpot[1]), mpEntry->mpImage);
    context->CloseBatch();
    return true;
}

// ---- provider --------------------------------------------------------------------------

const TypeRecord& ImageCursorProvider::Record()
{
    return kProviderRecord;
}

ImageCursorProvider::ImageCursorProvider()
{
    mpWindow = NewAllocated<CursorWindow>("ImageCursorProvider/CursorWindow", GetAllocator());
    // The provider's own reference keeps the window alive while SetCursor has it out of the tree.
    if (mpWindow)
        mpWindow->AddRef();
}

ImageCursorProvider::~ImageCursorProvider()
{
    if (mpWindow)
    {
        // The entry points into mTable, which ClearTable empties below. The window then leaves its
        // parent before the provider gives up its reference.
        mpWindow->SetEntry(nullptr);
        if (Window* parent = mpWindow->GetParent())
            parent->RemoveChild(mpWindow);
        mpWindow->Release();
        mpWindow = nullptr;
    }
    ClearTable();
}

int32_t ImageCursorProvider::Release()
{
    return ReleaseReference(mCount, [this] { DestroyAllocated(this); });
}

void* ImageCursorProvider::AsInterface(uint32_t id)
{
    if (id == kIID_ICursorProvider || id == kIID_ICursorProvider2 || id == kIID_RefCounted)
        return static_cast<ICursorProvider*>(this);
    // The two bases lie at different addresses, so the cast must come before the conversion to
    // void*.
    if (id == kIID_ISerializable)
        return static_cast<ISerializable*>(this);
    return nullptr;
}

void ImageCursorProvider::GetClassDescriptor(ClassValueRef& out)
{
    out.mpType = &Record();
    out.mpAddress = &mpSelf;
    out.mCount = 1;
    out.mClassId = kCID_ImageCursorProvider;
}

bool ImageCursorProvider::HasCursor(uint32_t id)
{
    return mTable.find(id) != mTable.end();
}

bool ImageCursorProvider::SetCursor(uint32_t id)
{
    WindowManager* manager = GetWindowManager();
    Window* main = manager ? manager->GetMainWindow() : nullptr;
    if (!main || !mpWindow)
        return false;
    const CursorEntry* entry = nullptr;
    // Id 0 hides the cursor even if the table holds a record with that id.
    if (id != 0)
    {
        const auto it = mTable.find(id);
        // Addresses of unordered_map elements survive rehashing, so this pointer stays valid until
        // the table is cleared.
        if (it != mTable.end())
            entry = &it->second;
    }
    mpWindow->SetEntry(entry);
    mpWindow->Invalidate();
    if (entry)
    {
        // Switching between two cursors leaves the window in the tree and only repaints it.
        if (!mpWindow->GetHost())
        {
            main->AddChild(mpWindow);
            main->BringToFront(mpWindow);
        }
    }
    else if (mpWindow->GetHost())
    {
        if (Window* parent = mpWindow->GetParent())
            parent->RemoveChild(mpWindow);
    }
    return entry != nullptr;
}

void ImageCursorProvider::SetCursorPosition(const int32_t point[2])
{
    if (mpWindow && point)
        mpWindow->SetCursorPosition(point[0], point[1]);
}

void ImageCursorProvider::ClearTable()
{
    if (mpWindow)
        mpWindow->SetEntry(nullptr);
    std::unordered_map<uint32_t, CursorEntry> table;
    // Swapped out first, so code run by the releases finds an empty table. The window may stay in
    // the tree, but paints nothing without an entry.
    table.swap(mTable);
    for (auto& [id, entry] : table)
        if (entry.mpImage)
            entry.mpImage->Release();
}

void ImageCursorProvider::LoadTable(const CursorRecord* records, uint32_t count)
{
    ClearTable();
    for (uint32_t i = 0; records && i < count; ++i)
    {
        const CursorRecord& record = records[i];
        if (!record.mpImage)
            continue;
        // Records (7, A), (7, B), (9, null) leave one entry, 7 with B: A is released and 9 is
        // skipped. AddRef comes first because both records may name the same image.
        CursorEntry& entry = mTable[record.mId];
        record.mpImage->AddRef();
        if (entry.mpImage)
            entry.mpImage->Release();
        entry.mpImage = record.mpImage;
        entry.mHotSpot[0] = record.mHotSpot[0];
        entry.mHotSpot[1] = record.mHotSpot[1];
    }
}

} // namespace Zo::AxlWin
