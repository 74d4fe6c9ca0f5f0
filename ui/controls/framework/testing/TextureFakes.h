#pragma once
// A texture that is always there: never uploaded, never freed, for images in drawing tests.

#include "ui/controls/framework/Image.h"

namespace Zo::AxlWin::Testing {

struct cStaticTexture final : ITexture
{
    int32_t AddRef() override { return 2; }
    int32_t Release() override { return 1; }
    void* AsInterface(uint32_t id) override { return id == kIID_ITexture ? this : nullptr; }
    bool Upload() override { return true; }
    void Unload() override {}
    void* GetRaster() override { return nullptr; }
};

} // namespace Zo::AxlWin::Testing
