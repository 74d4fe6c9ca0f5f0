#pragma once
// The current thread's debug text drawer: text drawn over the frame for developers.

#include <cstdint>

class IDebugTextDrawer
{
public:
    virtual void SetTextSize(int32_t size) = 0;
    virtual void SetColour(float red, float green, float blue) = 0;
    virtual void SetOpacity(float opacity) = 0;
    virtual void DrawText(float x, float y, const char* text) = 0;

protected:
    ~IDebugTextDrawer() = default;
};
