#pragma once
// cTarnEditorCollectionUI: the editor's list of the player's other creatures, six to a page,
// movie "HarloTarnEditorCollection" from "Collection3.swf" at depth 2. The player filters them
// by science type, pages through them, opens one in the editor or shows its profile page. The
// creature being edited is never listed. Once an edit was asked for, the item callbacks do
// nothing until the editor screen clears busy. A slot or filter number that is not a finite
// value inside the 32-bit range is an invalid slot (a filter change that is ignored). Made
// and closed by the editor stats screen; main thread only.

#include "compat/flashkit/FlashValue.h"
#include "ui/flash/IFlashScreen.h"

#include <cstdint>
#include <vector>

class cFlashUI;
struct AccountCreature;

class cTarnEditorCollectionUI final : public IFlashScreen
{
public:
    static constexpr const char* kAllocationTag = "OV_UI/cTarnEditorCollectionUI";
    static constexpr const char* kMovieName = "HarloTarnEditorCollection";
    static constexpr const char* kMovieFile = "Collection3.swf";
    static constexpr double kDepth = 2.0;
    static constexpr int32_t kPageSize = 6;
    static constexpr int32_t kAllSciences = 5;
    // The editor screen's window hidden while the list is shown.
    static constexpr uint32_t kEditorWindow = 0x0AA71FB8;
    static constexpr uint32_t kCallbackCount = 7;

    // Made over the game UI's Flash UI, loaded and added to the game UI; null without it.
    static cTarnEditorCollectionUI* Create();
    // Takes the screen off the game UI, unregisters, unloads and deletes it (null: nothing).
    static void Close(cTarnEditorCollectionUI* screen);
    static void ClearBusy(cTarnEditorCollectionUI* screen);

    explicit cTarnEditorCollectionUI(cFlashUI& ui);
    ~cTarnEditorCollectionUI();
    cTarnEditorCollectionUI(const cTarnEditorCollectionUI&) = delete;
    cTarnEditorCollectionUI& operator=(const cTarnEditorCollectionUI&) = delete;

    bool IsVisible() override { return mVisible; }
    void SetVisible(bool show) override;
    const char* GetMovieName() override { return kMovieName; }

    bool Load();
    bool IsLoaded() const { return mLoaded; }
    bool IsBusy() const { return mBusy; }
    int32_t GetPage() const { return mPage; }
    int32_t GetFilter() const { return mFilter; }
    uint32_t GetEditedCreatureId() const { return mEditedCreatureId; }
    const std::vector<uint32_t>& GetCreatureList() const { return mCreatures; }

    // The callbacks as the Flash UI calls them (the handler is the screen).
    static void OnLoadComplete(void* handler, const char* name, const FlashValue* arguments, uint32_t count);
    static void OnShown(void* handler, const char* name, const FlashValue* arguments, uint32_t count);
    static void OnHidden(void* handler, const char* name, const FlashValue* arguments, uint32_t count);
    static void OnEditCreature(void* handler, const char* name, const FlashValue* arguments, uint32_t count);
    static void OnCreatureProfile(void* handler, const char* name, const FlashValue* arguments, uint32_t count);
    static void OnGetCreatureInfo(void* handler, const char* name, const FlashValue* arguments, uint32_t count);
    static void OnChangePageNumber(void* handler, const char* name, const FlashValue* arguments, uint32_t count);
    static void OnChangeFilter(void* handler, const char* name, const FlashValue* arguments, uint32_t count);

    static const char* const kCallbackNames[kCallbackCount];

private:
    void RebuildList();
    void SetupPaging();
    // The list position of slot i on the current page, or -1 when it addresses no listed id.
    int64_t SlotPosition(const FlashValue* arguments, uint32_t count) const;
    const AccountCreature* RecordAt(int64_t position) const;

    cFlashUI& mUI;
    FlashValue mMovieClip;
    FlashValue mMovieObject;
    bool mLoaded = false;
    bool mVisible = false;
    bool mRegistered = false;
    std::vector<uint32_t> mCreatures;
    int32_t mFilter = kAllSciences;
    int32_t mPage = 0;
    uint32_t mEditedCreatureId = 0;
    bool mBusy = false;
};

// A callback number as a 32-bit integer, truncated toward zero; false for a non-number, NaN,
// an infinity or a value outside the 32-bit range.
bool FlashArgumentToInt32(const FlashValue* arguments, uint32_t count, uint32_t index, int32_t& out);
