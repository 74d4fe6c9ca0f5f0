#pragma once
// The console's scroll bar look: translucent boxes in the console's colours, whose alphas
// follow the process-wide console opacity. Only the thumb has a natural size (20 x 12).

#include "ui/controls/scrollbar/ScrollbarDrawable.h"

namespace Zo::AxlWin {

class ConsoleScrollbarDrawable final : public ScrollbarDrawable
{
public:
    bool GetDimensions(float size[2], uint32_t state, uint32_t part) override;
    void PaintInto(DrawContext2D& dc, const WinRect& area, const DrawState& state) override;
};

} // namespace Zo::AxlWin
