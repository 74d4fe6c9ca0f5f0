#pragma once
// Uploads of the built-in shader-data items that derive their values from the driver's
// own state: world, view and projection products, the first light in world space, the
// fixed-function parameters, the viewport, the time since the device was created, the
// bone-matrix palette and a fade value. Every upload receives the first register, the
// number of registers the shader reserved and the stage flag (nonzero: vertex shader).

#include <cstdint>

namespace tz::core {
struct ArenaContext;
}

namespace tz::graphics {

// The data of item 4. The run list holds 3-byte runs {bone count, destination bone,
// source bone}; each bone matrix is three rows of four floats. Both addresses are kept
// as graphics slots (in loaded data: references resolved by the item's fix-up).
struct BonePalette
{
    uint32_t firstBone;
    uint32_t boneCount;
    uint32_t runListLength; // bytes
    uint32_t runList;       // slot of the run list, 0 for none
    uint32_t matrices;      // slot of the bone matrices
};
static_assert(sizeof(BonePalette) == 20);

core::ArenaContext* UnfixBonePalette(void* data, core::ArenaContext* context);
void RefixBonePalette(void* data, uint32_t baseOffset, core::ArenaContext* context);
int FixupBonePalette(void* data, core::ArenaContext* context);

void UploadBonePalette(uint32_t first, uint32_t count, uint32_t vertex);          // 4
void UploadFade(uint32_t first, uint32_t count, uint32_t vertex);                 // 5
void UploadWorldViewProjectionT(uint32_t first, uint32_t count, uint32_t vertex); // 6
void UploadWorldViewT(uint32_t first, uint32_t count, uint32_t vertex);           // 7
void UploadWorldT(uint32_t first, uint32_t count, uint32_t vertex);               // 8
void UploadWorldViewProjection(uint32_t first, uint32_t count, uint32_t vertex);  // 9
void UploadWorldView(uint32_t first, uint32_t count, uint32_t vertex);            // 10
void UploadWorld(uint32_t first, uint32_t count, uint32_t vertex);                // 11
void UploadViewProjectionT(uint32_t first, uint32_t count, uint32_t vertex);      // 12
void UploadCameraFrameT(uint32_t first, uint32_t count, uint32_t vertex);         // 13
void UploadViewT(uint32_t first, uint32_t count, uint32_t vertex);                // 14
void UploadViewProjection(uint32_t first, uint32_t count, uint32_t vertex);       // 15
void UploadCameraFrame(uint32_t first, uint32_t count, uint32_t vertex);          // 16
void UploadView(uint32_t first, uint32_t count, uint32_t vertex);                 // 17
void UploadProjectionT(uint32_t first, uint32_t count, uint32_t vertex);          // 18
void UploadProjection(uint32_t first, uint32_t count, uint32_t vertex);           // 19
void UploadLightPosition(uint32_t first, uint32_t count, uint32_t vertex);        // 21
void UploadLightDirection(uint32_t first, uint32_t count, uint32_t vertex);       // 24
void UploadLightRange(uint32_t first, uint32_t count, uint32_t vertex);           // 27
void UploadLightColour(uint32_t first, uint32_t count, uint32_t vertex);          // 29
void UploadCameraPosition(uint32_t first, uint32_t count, uint32_t vertex);       // 31
void UploadCameraAxis(uint32_t first, uint32_t count, uint32_t vertex);           // 33
void UploadColour(uint32_t first, uint32_t count, uint32_t vertex);               // 34
void UploadVector(uint32_t first, uint32_t count, uint32_t vertex);               // 35
void UploadVectorX(uint32_t first, uint32_t count, uint32_t vertex);              // 36
void UploadViewportHeight(uint32_t first, uint32_t count, uint32_t vertex);       // 38
void UploadSeconds(uint32_t first, uint32_t count, uint32_t vertex);              // 39
void UploadSecondFraction(uint32_t first, uint32_t count, uint32_t vertex);       // 40
void UploadBooleanCount(uint32_t first, uint32_t count, uint32_t vertex);         // 44

// The performance-counter value the time items count from (set at device creation).
void SetShaderTimeOrigin(uint64_t counter);
uint64_t GetShaderTimeOrigin();

} // namespace tz::graphics
