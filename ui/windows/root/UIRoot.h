#pragma once
// The UI root as the App and the game client reach it: the App's view (IUIRoot) over MainWin,
// and the window-manager view the client's neighbour table publishes while the root runs
// (the main window's area, the cursor in UI units, whether the focus is on the root).
// CreateUIRoot installs the UI allocator first; the last Release uninstalls it.

#include "app/shell/IUIRoot.h"
#include "ui/windows/IUIWindowManager.h"

class MainWin;

class cUIRoot final : public IUIRoot, public IUIWindowManager
{
public:
    explicit cUIRoot(MainWin* root);
    ~cUIRoot() override;
    cUIRoot(const cUIRoot&) = delete;
    cUIRoot& operator=(const cUIRoot&) = delete;

    // IUIRoot
    void SetOptions(uint32_t options) override;
    void SetScreenSize(uint32_t width, uint32_t height) override;
    bool Initialize() override;
    void SetModeManager(AppModeManager* modes) override;
    uint64_t GetActiveSeconds() const override;
    void FrameUpdate(uint32_t elapsedMs) override;
    void Shutdown() override;
    void Release() override;

    // IUIWindowManager
    void GetMainWindowArea(float area[4]) override;
    void GetCursorPosition(float& x, float& y) override;
    bool IsFocusOnRootWindow() override;
    // A fresh UI material (the caller's reference), or null before the UI renderer exists.
    IUIMaterial* TakeMaterial() override;
    // The focus of the kind given to the window behind a layout window's view.
    void SetFocus(IUIWindow* window, int32_t kind) override;
    // The view of the window the pointer would hit at the point (kept by the root until the
    // next call; its asker uses it at once), or null.
    IUIWindow* FindWindowAt(float x, float y) override;
    // Canvas pixels in UI units, by the UI's scale.
    void ConvertRawPosition(int32_t x, int32_t y, float& outX, float& outY) override;

    MainWin* GetRoot() const { return mpRoot; }

private:
    MainWin* mpRoot;
    IUIWindow* mpFoundView = nullptr; // counted
};

// The App's factory: the UI allocator, then the root; null when it cannot be made.
IUIRoot* CreateUIRoot();
