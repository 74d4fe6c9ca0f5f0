/*
 * Draws a coloured, optionally textured rectangle by locking four vertices in the global immediate
 * drawer, filling them and drawing them as one quad. Both public draw functions go through Quad,
 * which takes the target size from the current camera and the pixel offsets from the drawer.
 */
#include "graphics/core/renderer/draw/ScreenQuads.h"

#include "graphics/core/renderer/draw/BufferDraw.h"
#include "graphics/core/renderer/RenderHelpers.h"
#include "platform/src/graphics/core/device/target/dx9/Camera.h"
#include "platform/src/graphics/core/device/target/dx9/Raster.h"

#include <cstring>

namespace Materials {

namespace {

constexpr uint32_t kQuadFormat = 2; // V3FC4BT2F, 24 bytes

// Both sizes are zero without a camera or a first target; WriteScreenQuad then applies no offset.
void TargetSize(uint32_t* width, uint32_t* height)
{
    const tz::graphics::Camera* camera = tz::graphics::GetCurrentCamera();
    const tz::graphics::Raster* target = camera ? camera->targets[0] : nullptr;
    *width = target ? target->width : 0;
    *height = target ? target->height : 0;
}

bool Quad(const cMaterial* material, cTexture* texture, const float colour[4], float x0, float z0, float x1, float z1,
          cDrawStatistics* statistics)
{
    cBufferDraw* draw = GetBufferDraw();
    if (!draw)
        return false;
    void* data = nullptr;
    uint32_t stride = 0;
    if (!draw->LockVertices(kQuadFormat, 4, &data, &stride) || stride != 24)
    {
        // The lock may have succeeded with another stride, so it is ended before giving up.
        draw->Unlock();
        return false;
    }
    uint32_t width = 0, height = 0;
    TargetSize(&width, &height);
    WriteScreenQuad(data, x0, z0, x1, z1, PackColorARGB(colour), draw->mPixelOffset, width, height);
    // Draw unlocks the vertices itself, so this path has no Unlock.
    draw->Draw(kDrawQuads, material, texture, statistics);
    return true;
}

} // namespace

void WriteScreenQuad(void* vertices, float x0, float z0, float x1, float z1, uint32_t argb, const float pixelOffset[2],
                     uint32_t width, uint32_t height)
{
    // Clip space spans two units, so a pixel is 2 / width: an offset of 0.5 over 640 pixels moves
    // x by 1/640.
    const float dx = width ? 2.0f * pixelOffset[0] / float(width) : 0.0f;
    const float dz = height ? 2.0f * pixelOffset[1] / float(height) : 0.0f;
    const float corners[4][4] = {{x0, z0, 0, 1}, {x1, z0, 1, 1}, {x1, z1, 1, 0}, {x0, z1, 0, 0}};
    auto* out = static_cast<uint8_t*>(vertices);
    for (const auto& c : corners)
    {
        const float position[3] = {c[0] - dx, 0.0f, c[1] - dz};
        // Position goes to byte 0, colour to 12 and u, v to 16, which fills the 24 bytes Quad
        // checks the stride against.
        std::memcpy(out, position, 12);
        std::memcpy(out + 12, &argb, 4);
        std::memcpy(out + 16, &c[2], 8);
        out += 24;
    }
}

void DrawFullscreenQuad(const float colour[4], cDrawStatistics* statistics)
{
    Quad(nullptr, nullptr, colour, -1.0f, -1.0f, 1.0f, 1.0f, statistics);
}

void DrawScreenRect(cTexture* texture, const cMaterial* material, const float colour[4], const float position[2],
                    const float size[2], cDrawStatistics* statistics)
{
    Quad(material, texture, colour, position[0], position[1], position[0] + size[0], position[1] + size[1],
         statistics);
}

} // namespace Materials
