/*
 * Shows the levels supplied by its source functions in a window of the UI layout layer and reports
 * the one picked. CreateWindow loads the layout hidden and installs the object as its window
 * procedure. Show then rebuilds the sorted entries and the list rows together, and
 * HandleWindowMessage turns the selected row back into an asset id through those same entries.
 * Show therefore needs a successful CreateWindow first, and the entries must keep the order of the
 * rows.
 */
#include "ui/flash/screens/LevelSelectUI.h"

#include "Core/AxlKernel/text/CString.h"
#include "Core/AxlKernel/text/TextEncoding.h"
#include "simulator/assets/Asset.h"
#include "simulator/assets/AssetCatalog.h"
#include "simulator/core/GameSimulator.h"
#include "ui/windows/IUIWindow.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"

#include <algorithm>

namespace OV::UI {

namespace {

// Case-insensitive order of 16-bit texts: characters below 256 lower-cased through the Latin-1
// table (not the C library's locale, which in the C locale leaves the accented capitals), others
// as they are; a prefix comes first.
bool NameBefore(const std::u16string& a, const std::u16string& b)
{
    // The shared length is compared first: "Cave" and "cavern" agree in their four shared
    // characters, so the sizes decide, 4 < 6, and "Cave" comes first. Equal names give false both
    // ways round, as std::sort requires of its comparison.
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const uint32_t x = Zo::StdC::ToLowerLatin1(a[i]);
        const uint32_t y = Zo::StdC::ToLowerLatin1(b[i]);
        if (x != y)
            return x < y;
    }
    return a.size() < b.size();
}

} // namespace

cLevelSelectUI::Sources cLevelSelectUI::ProgramSources()
{
    Sources sources;
    sources.mLevels = [] {
        // The kind's hash is computed once, on the first call, and checked against each asset's
        // own type in addition to the ".Level" query.
        static const uint32_t kLevelKind = Zo::StdC::FNV1HashString8NoCase("Level");
        std::vector<AssetCatalog::AssetQueryResult> found;
        AssetCatalog::ListAssetsOfType(".Level", found);
        std::vector<Level> levels;
        for (const AssetCatalog::AssetQueryResult& result : found)
            if (result.mAsset && result.mAsset->mType == kLevelKind)
                levels.push_back({result.mAsset->mId, std::string(result.mAsset->mName.c_str())});
        return levels;
    };
    sources.mCurrentLevel = [] {
        cGameSimulator* simulator = cGameSimulator::GetCurrent();
        cAsset* level = simulator ? simulator->GetLevelAsset() : nullptr;
        return level ? level->mId : 0u;
    };
    return sources;
}

cLevelSelectUI::cLevelSelectUI(IUILayouts* layouts, Sources sources) : mpLayouts(layouts), mSources(std::move(sources))
{
}

cLevelSelectUI::~cLevelSelectUI()
{
    DestroyWindow();
}

bool cLevelSelectUI::CreateWindow(IUIWindow* parent)
{
    // A window left from an earlier call is taken down first, so a repeated call does not leave
    // two layouts behind.
    DestroyWindow();
    IUILayout* layout = mpLayouts ? mpLayouts->CreateLayout("OV_UI") : nullptr;
    if (!layout)
        return false;
    if (!layout->Load(kLayoutInstance, kLayoutType, kLayoutGroup, false, kParentLayer)) {
        layout->Release();
        return false;
    }
    layout->AttachToParent(parent, parent == nullptr, kParentLayer);
    layout->SetVisible(false);
    layout->AddWindowProcedure(this);
    mpWindow = layout;
    return true;
}

void cLevelSelectUI::DestroyWindow()
{
    if (!mpWindow)
        return;
    // The procedure comes off while the layout still exists. Clearing the pointer at the end makes
    // a second call do nothing, such as the destructor's after an explicit one.
    mpWindow->RemoveWindowProcedure(this);
    mpWindow->Unload();
    mpWindow->Release();
    mpWindow = nullptr;
}

void cLevelSelectUI::FillList()
{
    const uint32_t current = mSources.mCurrentLevel ? mSources.mCurrentLevel() : 0;
    mEntries.clear();
    if (mSources.mLevels)
        for (const Level& level : mSources.mLevels())
            mEntries.push_back({level.mAsset, ConvertToString16FromString8(level.mName)});
    // Sorting comes before the rows are added, so that row i and mEntries[i] are the same level.
    std::sort(mEntries.begin(), mEntries.end(), [](const Entry& a, const Entry& b) { return NameBefore(a.mName, b.mName); });
    IUIList* list = mpWindow->FindList(kListWindow);
    if (!list)
        return;
    list->Clear();
    for (size_t i = 0; i < mEntries.size(); ++i) {
        list->AddItem(kItemLayoutInstance, kLayoutType, kLayoutGroup, mEntries[i].mName.c_str());
        if (mEntries[i].mAsset == current)
            list->Select(int32_t(i));
    }
}

bool cLevelSelectUI::Show(bool show, std::function<void(uint32_t)> callback, bool allowCancel)
{
    if (!mpWindow)
        return false;
    // A hide ignores the other two arguments, and the callback from the last showing stays in
    // place.
    if (show) {
        FillList();
        mCallback = std::move(callback);
        if (IUIWindow* cancel = mpWindow->FindWindowByID(kCancelButton, true))
            cancel->SetFlag(1, allowCancel);
    }
    mpWindow->SetVisible(show);
    return true;
}

bool cLevelSelectUI::HandleWindowMessage(uint32_t message, uint32_t command)
{
    if (message != kWindowMessageCommand || !mpWindow)
        return false;
    if (command == kSelectButton) {
        IUIList* list = mpWindow->FindList(kListWindow);
        // Without a list control the index falls back to 0, the first entry. The range check below
        // drops a negative index or one past the entries; the window closes all the same.
        const int32_t index = list ? list->GetSelectedIndex() : 0;
        mpWindow->SetVisible(false);
        if (mCallback && index >= 0 && size_t(index) < mEntries.size())
            mCallback(mEntries[size_t(index)].mAsset);
        return true;
    }
    if (command == kCancelButton) {
        mpWindow->SetVisible(false);
        return true;
    }
    return false;
}

} // namespace OV::UI
