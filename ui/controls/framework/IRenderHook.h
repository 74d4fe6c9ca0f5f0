#pragma once
// A render hook: an object a window lends its display-list entry so it can add its own
// rendering. It keeps per-list data (a word it hands out and takes back) and draws its
// window's list together with the lists of that window's subtree.

#include <cstdint>

#include "Core/AxlKernel/memory/IRefCount.h"

namespace Zo::AxlWin {

class IWindow;
class PaintContext;
struct DisplayList;

class IRenderHook : public Zo::COM::IRefCount
{
public:
    // True: the hook is also asked to draw (flag 1) before the replay of each frame.
    virtual bool OwnsDrawing() = 0;
    virtual uint32_t GetHookData(IWindow* window) = 0;
    virtual void ReleaseHookData(uint32_t data) = 0;
    // lists[0] is the hook window's own list, then the lists of its subtree in ring order.
    virtual void DrawLists(uint32_t data, PaintContext* drawer, DisplayList* const* lists, uint32_t count,
                           uint32_t flag) = 0;
};

} // namespace Zo::AxlWin
