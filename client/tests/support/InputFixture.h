#pragma once
// Test ground for the input side of the game client: a headless main window in front, a
// manual key and button source, a window manager double, and a trigger-set manager.

#include "client/input/TriggerSetManager.h"
#include "ui/windows/IUIWindowManager.h"

#include "Core/AxlKernel/input/InputSource.h"

#include <gtest/gtest.h>

#include <memory>

class CanvasWindow;

// The UI window manager as a test sets it: area, cursor and root focus.
class cTestWindowManager final : public IUIWindowManager
{
public:
    void GetMainWindowArea(float area[4]) override
    {
        for (int i = 0; i < 4; ++i)
            area[i] = mArea[i];
    }
    void GetCursorPosition(float& x, float& y) override
    {
        x = mCursor[0];
        y = mCursor[1];
    }
    bool IsFocusOnRootWindow() override { return mRootFocused; }

    float mArea[4] = {0.0f, 0.0f, 800.0f, 600.0f};
    float mCursor[2] = {0.0f, 0.0f};
    bool mRootFocused = true;
};

class InputFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Key and button states of the manual source (keys by virtual-key code, buttons by their
    // input ids 1000-1004).
    void SetKey(uint32_t key, bool down);
    void SetButton(uint32_t button, bool down);
    // Brings another window to the front (the game loses the focus), or the main one back.
    void SetForeground(bool main);

    Zo::Input::cManualInputSource mSource;
    std::unique_ptr<Zo::Input::cScopedInputSource> mScopedSource;
    cTestWindowManager mWindows;
    CanvasWindow* mMainWindow = nullptr;
    void* mOtherWindow = nullptr;
    void* mPreviousMainWindow = nullptr;
    std::unique_ptr<cTriggerSetManager> mTriggers;
};
