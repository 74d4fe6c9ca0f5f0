/*
 * Turns a label's anchor, a projected world point or a screen edge, into its stored position,
 * shifted by alignment and measured size.
 */
#include "graphics/objects/effects_renderer/EffectsTextLabel.h"

namespace Plexa {

void cEffectsTextLabel::Place(float nx, float ny, float width, float height, float scale, float offsetX,
                              float offsetY)
{
    float a = float(mAlignment & 3), b = float((mAlignment >> 2) & 3);
    float x = 0.0f, y = 0.0f;
    if (mSpace == 1) {
        x = (nx + 1.0f) * width * 0.5f + offsetX;
        y = (1.0f - ny) * height * 0.5f + offsetY;
    } else {
        // At width 800, horizontal value 0 becomes 2: x is 800 - offsetX and the whole mWidth
        // comes off below.
        a = 2.0f - a;
        b = 2.0f - b;
        x = a == 0.0f ? offsetX : (a == 1.0f ? width * 0.5f + offsetX : width - offsetX);
        y = b == 0.0f ? offsetY : (b == 1.0f ? height * 0.5f - offsetY : height - offsetY);
    }
    if (scale != 1.0f) {
        // The small addend keeps the quotient finite at scale 0.
        x /= scale + 0.000001f;
        y /= scale + 0.000001f;
    }
    mX = x - a * 0.5f * mWidth;
    mY = y - (1.0f - b * 0.5f) * mHeight;
    mScale = scale;
}

} // namespace Plexa
