#pragma once
// The window benchmarks' tree: a manager on a 1280 x 720 screen whose main window is a new
// root the caller holds one reference to.

#include "ui/controls/framework/Window.h"
#include "ui/controls/framework/WindowManager.h"

namespace Zo::AxlWin::Bench {

inline Window* AttachNewRoot(WindowManager& manager)
{
    manager.PostScreenSize(1280.0f, 720.0f);
    manager.ProcessMessages();
    Window* root = Window::Create(nullptr);
    root->AddRef();
    manager.SetMainWindow(root, false);
    return root;
}

} // namespace Zo::AxlWin::Bench
