#pragma once
// The level select window: a plain window of the UI window layer (not a Flash movie) listing
// every level of the asset catalog by name, with the level being played selected. Select
// hides it and hands the chosen level's asset id to the caller's callback; cancel hides it.
// The game UI manager makes it with the front-end windows and opens it when a level is to be
// chosen.
//
// Main thread only.

#include "ui/windows/IUILayouts.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class IUIWindow;

namespace OV::UI {

class cLevelSelectUI final : public IWindowProcedure
{
public:
    static constexpr uint32_t kLayoutInstance = 0x58910575;
    static constexpr uint32_t kItemLayoutInstance = 0xA10D844A;
    static constexpr uint32_t kLayoutType = 0x0510A95B;
    static constexpr uint32_t kLayoutGroup = 0x40464100;
    static constexpr uint32_t kParentLayer = 0x05B598FA;
    static constexpr uint32_t kListWindow = 0x0796C068;
    static constexpr uint32_t kSelectButton = 0x0796B8C8;
    static constexpr uint32_t kCancelButton = 0x08059560;

    struct Entry
    {
        uint32_t mAsset = 0;
        std::u16string mName;
    };
    // A level of the catalog: its asset id and name.
    struct Level
    {
        uint32_t mAsset = 0;
        std::string mName;
    };
    // Where the levels come from: every asset of the kind "Level" in the catalog, and the asset
    // id of the level the client's simulator plays (0: none).
    struct Sources
    {
        std::function<std::vector<Level>()> mLevels;
        std::function<uint32_t()> mCurrentLevel;
    };
    // The program's sources: the asset catalog and the game client's simulator.
    static Sources ProgramSources();

    cLevelSelectUI(IUILayouts* layouts, Sources sources);
    ~cLevelSelectUI();
    cLevelSelectUI(const cLevelSelectUI&) = delete;
    cLevelSelectUI& operator=(const cLevelSelectUI&) = delete;

    // Loads the layout hidden under the parent (null: the main window) with this object as
    // the procedure of its root; false when it could not be loaded.
    bool CreateWindow(IUIWindow* parent);
    void DestroyWindow();
    // False without a window. Showing fills the list, keeps the callback and shows the cancel
    // button when cancelling is allowed.
    bool Show(bool show, std::function<void(uint32_t asset)> callback, bool allowCancel);
    bool HandleWindowMessage(uint32_t message, uint32_t command) override;

    const std::vector<Entry>& GetEntries() const { return mEntries; }

private:
    void FillList();

    IUILayouts* mpLayouts;
    Sources mSources;
    std::vector<Entry> mEntries;
    std::function<void(uint32_t)> mCallback;
    IUILayout* mpWindow = nullptr;
};

} // namespace OV::UI
