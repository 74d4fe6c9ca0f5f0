/*
 * Paints the parts of the console's scrollbar from plain rectangles and one triangle, with no
 * images. PaintInto first picks three colours from the visual state, then draws the requested part
 * with them. Each colour's alpha follows the console opacity, which is read anew on every paint.
 */
#include "ui/controls/console/ConsoleScrollbarDrawable.h"

#include "ui/controls/console/ConsoleWindow.h"
#include "ui/controls/framework/DrawContext2D.h"

namespace Zo::AxlWin {

namespace {

// Alpha runs linearly from base at opacity 0 to scale + base at 1. Each pair used below adds up to
// 255, so full opacity is solid; 169 and 86 at 0.5 give 170.5, cut to 170. An opacity above 1
// would overflow the byte.
uint32_t Colour(float opacity, float scale, float base, uint32_t rgb)
{
    return (uint32_t(int32_t(scale * opacity + base)) << 24) | (rgb & 0xFFFFFFu);
}

} // namespace

bool ConsoleScrollbarDrawable::GetDimensions(float size[2], uint32_t, uint32_t part)
{
    // Only the thumb has a size of its own; for other parts size is left untouched.
    if (part != kPartThumb)
        return false;
    size[0] = 20.0f;
    size[1] = 12.0f;
    return true;
}

void ConsoleScrollbarDrawable::PaintInto(DrawContext2D& dc, const WinRect& a, const DrawState& state)
{
    const float o = GetConsoleOpacity();
    uint32_t fill = Colour(o, 169, 86, 0x3D517F), frame = Colour(o, 145, 110, 0x8A9DC4),
             arrow = Colour(o, 139, 116, 0x8E98B5);
    // The low three bits choose the colours; 0 and 4 to 7 keep the ones set above. Bit 0x80 is
    // separate and gives the arrow direction.
    switch (state.mVisualState & 7)
    {
    case 1:
        fill = Colour(o, 169, 86, 0x52607F);
        frame = arrow = Colour(o, 145, 110, 0x8F98AA);
        break;
    case 2:
        fill = Colour(o, 169, 86, 0x5A78BC);
        frame = Colour(o, 145, 110, 0xACC4F4);
        arrow = Colour(o, 145, 110, 0xDCE3EF);
        break;
    case 3:
        // The higher bases keep this state more solid on a faint console: at opacity 0 the fill
        // still has alpha 154, against 86 in the others.
        fill = Colour(o, 101, 154, 0x5A78BC);
        frame = Colour(o, 101, 154, 0xACC4F4);
        arrow = Colour(o, 48, 207, 0xDCE3EF);
        break;
    default:
        break;
    }
    const float L = a.mLeft, T = a.mTop, R = a.mRight, B = a.mBottom;
    switch (state.mPart)
    {
    case kPartLineUp:
    case kPartLineDown:
    {
        dc.SetColor(fill);
        dc.FillRect(L, T, R, B);
        dc.SetColor(frame);
        dc.DrawFrame(L, T, R, B, 2.0f);
        // Insets of two sevenths: a 14 by 14 button leaves 4 on each side, so the arrow is 6 by 6.
        const float dx = a.Width() * 2.0f / 7.0f, dy = a.Height() * 2.0f / 7.0f;
        const float cx = (L + R) / 2.0f, cy = (T + B) / 2.0f;
        const bool vertical = (state.mVisualState & 0x80) != 0;
        const bool up = state.mPart == kPartLineUp;
        WinPoint p1, p2, apex;
        if (vertical)
        {
            const float baseY = up ? B - dy : T + dy, apexY = up ? T + dy : B - dy;
            p1 = {L + dx, baseY};
            p2 = {R - dx, baseY};
            apex = {cx, apexY};
        }
        else
        {
            const float baseX = up ? R - dx : L + dx, apexX = up ? L + dx : R - dx;
            p1 = {baseX, T + dy};
            p2 = {baseX, B - dy};
            apex = {apexX, cy};
        }
        dc.SetColor(arrow);
        // Passing the apex twice collapses the quad into a triangle.
        dc.FillQuad(p1, p2, apex, apex);
        break;
    }
    case kPartThumb:
        dc.SetColor(frame);
        // Painted smaller than its area: a 20 by 12 thumb shows as 12 by 8.
        dc.FillRect(L + 4, T + 2, R - 4, B - 2);
        break;
    case kPartTrack:
        dc.SetColor(fill);
        dc.FillRect(L, T, R, B);
        dc.SetColor(frame);
        // Stripes along the left and right edges only, drawn after the fill so that they stay
        // visible.
        dc.FillRect(L, T, L + 2, B);
        dc.FillRect(R - 2, T, R, B);
        break;
    default:
        break;
    }
}

} // namespace Zo::AxlWin
