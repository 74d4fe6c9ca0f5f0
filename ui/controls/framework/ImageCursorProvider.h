#pragma once
// ImageCursorProvider: draws the mouse cursor inside the window tree from a table of cursor
// images (id, hot spot, image). One small always-on-top window that ignores the mouse shows
// the active cursor; the pointer position moves it through its transform only, so moving the
// cursor never lays the tree out again. The table is a serialized property of the provider.

#include <cstdint>
#include <unordered_map>

#include "ui/controls/framework/SerializationTypes.h"
#include "ui/controls/framework/Window.h"

namespace Zo::AxlWin {

inline constexpr uint32_t kCID_ImageCursorProvider = 0x02CDE37Eu;
inline constexpr uint32_t kIID_ICursorProvider = 0x02CE4360u;
inline constexpr uint32_t kIID_ICursorProvider2 = 0x02CF3268u;
inline constexpr uint32_t kPropCursorTable = 0x02CD0000u;
inline constexpr uint32_t kRecordCursor = 0x02CDE7FBu;

class ICursorProvider : public IClassObject
{
public:
    virtual bool HasCursor(uint32_t id) = 0;
    // True when a cursor is shown afterwards; 0 and unknown ids hide it.
    virtual bool SetCursor(uint32_t id) = 0;
    virtual void SetCursorPosition(const int32_t point[2]) = 0;
};

// One record of a loaded cursor table (the temporary form the layout reader fills).
struct CursorRecord
{
    uint32_t mId = 0;
    int32_t mHotSpot[2] = {0, 0};
    IClassObject* mpImage = nullptr;
};

struct CursorEntry
{
    int32_t mHotSpot[2] = {0, 0};
    IClassObject* mpImage = nullptr; // counted
};

// The window that shows the active cursor.
class CursorWindow final : public Window
{
public:
    CursorWindow();

    bool HandleMessage(WinMessage& message) override;
    // The active image whole at minus the hot spot; nothing without a cursor.
    bool Paint(PaintContext* context) override;
    const char* GetDebugTypeName() const override { return "CursorWindow"; }

    void SetEntry(const CursorEntry* entry) { mpEntry = entry; }
    const CursorEntry* GetEntry() const { return mpEntry; }
    void SetCursorPosition(int32_t x, int32_t y);

private:
    int32_t mPosition[2] = {0, 0};
    const CursorEntry* mpEntry = nullptr;
};

class ImageCursorProvider final : public ICursorProvider, public ISerializable
{
public:
    static const TypeRecord& Record();

    ImageCursorProvider();
    ~ImageCursorProvider() override;
    ImageCursorProvider(const ImageCursorProvider&) = delete;
    ImageCursorProvider& operator=(const ImageCursorProvider&) = delete;

    int32_t AddRef() override { return mCount.Increment(); }
    int32_t Release() override;
    void* AsInterface(uint32_t id) override;
    void GetClassDescriptor(ClassValueRef& out) override;
    uint32_t GetClassID() override { return kCID_ImageCursorProvider; }

    bool HasCursor(uint32_t id) override;
    bool SetCursor(uint32_t id) override;
    void SetCursorPosition(const int32_t point[2]) override;

    // Empties the table, then takes each record with an image (a later id replaces an
    // earlier one); the records keep their own references.
    void LoadTable(const CursorRecord* records, uint32_t count);
    void ClearTable();
    size_t GetCursorCount() const { return mTable.size(); }
    CursorWindow* GetCursorWindow() const { return mpWindow; }

private:
    tRefCount<true> mCount;
    std::unordered_map<uint32_t, CursorEntry> mTable;
    CursorWindow* mpWindow = nullptr;
    ImageCursorProvider* mpSelf = this; // the serialized block: its owner
};

bool RegisterImageCursorProvider();

} // namespace Zo::AxlWin
