#pragma once
// A render state of the host (the game UI window layer): a counted object a window's
// renderables are drawn with. A run of renderables drawn with one state is bracketed by
// BeginRender and EndRender.

#include <cstdint>

#include "Core/AxlKernel/system/IClassFactory.h"

namespace Zo::AxlWin {

// The cast id of render states: an object a layout names as a window's render state must
// answer it with its IRenderState view.
inline constexpr uint32_t kIID_IRenderState = 0x4E5D57A7u;

class IRenderState : public IClassObject
{
public:
    virtual void BeginRender() = 0;
    // drawer: the host's drawer of the run; renderable: the counted renderable to draw.
    virtual void DrawRenderable(void* drawer, Zo::COM::IRefCount* renderable) = 0;
    virtual void EndRender() = 0;
    // Asked of the render-services object once per Draw: true moves the projection's origin
    // by half a pixel.
    virtual bool UsesHalfPixelOffset() = 0;
};

} // namespace Zo::AxlWin
