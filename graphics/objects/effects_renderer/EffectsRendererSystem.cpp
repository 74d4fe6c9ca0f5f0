/*
 * Builds and frees the data the effects renderers share, and holds the small calculations that go
 * with it: the placeholder image, the packing of instances and the place of a batch in the
 * instance ring. Create fills the CPU-side data whether or not the device objects could be made,
 * and reports success either way, so users must expect null rasters, buffers and declarations.
 */
#include "graphics/objects/effects_renderer/EffectsRendererSystem.h"

#include "graphics/core/system/GraphicsObjects.h"
#include "graphics/objects/effects_renderer/EffectsModel.h"
#include "graphics/world/VertexFormats.h"
#include "platform/src/graphics/core/device/target/dx9/Raster.h"

#include <cmath>
#include <cstdlib>

namespace Plexa {

namespace {

cEffectsRendererSystem* gSystem = nullptr;

// The two tables run in parallel: an instanced entry is the plain entry of the same index plus the
// instance stream, so they must be reordered or extended together.
constexpr const char* kPlain[cEffectsRendererSystem::kFormatCount] = {
    "V3FN4BT2F", "V3FN4BG4BT2F", "V3FN4BG4BT2FI4BW4B", "V3FN4BT2FI4B", "V3FN4B",
    "V3FN3FT2F", "V3FN3FG3FT2F", "V3FN3FG3FT2FI4SW4F", "V3FN3FT2FI4S", "V3FN3F"};
constexpr const char* kInstanced[cEffectsRendererSystem::kFormatCount] = {
    "V3FN4BT2FSTRT4FT4FT4FT4B",         "V3FN4BG4BT2FSTRT4FT4FT4FT4B",
    "V3FN4BG4BT2FI4BW4BSTRT4FT4FT4FT4B", "V3FN4BT2FI4BSTRT4FT4FT4FT4B",
    "V3FN4BT0FSTRT4FT4FT4FT4B",         "V3FN3FT2FSTRT4FT4FT4FT4B",
    "V3FN3FG3FT2FSTRT4FT4FT4FT4B",      "V3FN3FG3FT2FI4SW4FSTRT4FT4FT4FT4B",
    "V3FN3FT2FI4SSTRT4FT4FT4FT4B",      "V3FN3FT0FSTRT4FT4FT4FT4B"};

constexpr uint32_t kArgbFormat = 21;   // A8R8G8B8
constexpr uint32_t kDynamicUsage = 9;  // dynamic, unshared

// Clamping keeps a value such as 1.5 from spilling into the neighbouring channel when PackInstance
// shifts the bytes together; 0.5 gives 127.5, rounded to 128.
uint32_t ColorByte(float value)
{
    const float clamped = value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
    return uint32_t(std::lround(clamped * 255.0f));
}

} // namespace

cEffectsRendererSystem* GetEffectsRendererSystem() { return gSystem; }
void SetEffectsRendererSystem(cEffectsRendererSystem* system) { gSystem = system; }

// a and b measure how far the pixel is from each diagonal, and the nearer one decides. Column 100,
// row 60 gives a = 40 and b = 96: not transparent, since a is below 64, but white, since both
// reach 16.
uint32_t cEffectsRendererSystem::PlaceholderPixel(int32_t column, int32_t row)
{
    const int32_t a = std::abs(column - row);
    const int32_t b = std::abs(column + row - 256);
    if (a >= 64 && b >= 64)
        return 0x00FFFFFF;
    if (a >= 16 && b >= 16)
        return 0xFFFFFFFF;
    return 0xFFFF0000;
}

// The matrix is transposed and its fourth column dropped: the translation in mMatrix[3][0] lands
// in mColumns[0][3]. White at alpha 0.5 packs to 0x80FFFFFF.
InstanceVertex cEffectsRendererSystem::PackInstance(const ModelInstanceRecord& record)
{
    InstanceVertex vertex;
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 4; ++r)
            vertex.mColumns[c][r] = record.mMatrix[r][c];
    vertex.mColor = ColorByte(record.mColor[3]) << 24 | ColorByte(record.mColor[0]) << 16 |
                    ColorByte(record.mColor[1]) << 8 | ColorByte(record.mColor[2]);
    return vertex;
}

// With 2400 used, a batch of 100 just fits and starts at 2400, while 101 starts at 0. A count
// above kInstances also yields 0, so the caller must limit it.
uint32_t cEffectsRendererSystem::BatchStart(uint32_t count, uint32_t used, bool append)
{
    if (!append || count + used > kInstances)
        return 0;
    return used;
}

const char* cEffectsRendererSystem::PlainFormat(uint32_t index)
{
    return index < kFormatCount ? kPlain[index] : nullptr;
}

const char* cEffectsRendererSystem::InstancedFormat(uint32_t index)
{
    return index < kFormatCount ? kInstanced[index] : nullptr;
}

bool cEffectsRendererSystem::Create()
{
    mPlaceholderPixels.resize(size_t(kPlaceholderSize) * kPlaceholderSize);
    for (uint32_t row = 0; row < kPlaceholderSize; ++row)
        for (uint32_t column = 0; column < kPlaceholderSize; ++column)
            mPlaceholderPixels[size_t(row) * kPlaceholderSize + column] = PlaceholderPixel(int32_t(column), int32_t(row));
    mPlaceholder = CreateRaster(kPlaceholderSize, kPlaceholderSize, 1, tz::graphics::kRasterTexture, kArgbFormat);
    if (mPlaceholder)
        mPlaceholder->SetPixels(mPlaceholderPixels.data(), 0);
    mDefaultModel = cEffectsModel::MakeDefaultCube(nullptr);
    mScratch.assign(kInstances, ModelInstanceRecord{});
    mInstanceDeclaration = GetVertexDeclaration(kInstanceVertexFormat);
    if (mInstanceDeclaration)
        mInstanceBuffer = CreateVertexBuffer(mInstanceDeclaration, kInstances, kDynamicUsage);
    for (uint32_t i = 0; i < kFormatCount; ++i) {
        // Results are stored even when null, so that list positions keep matching the table
        // indices.
        mPlainFormats.push_back(GetVertexDeclaration(kPlain[i]));
        mInstancedFormats.push_back(GetVertexDeclaration(kInstanced[i]));
    }
    mUsedInstances = 0;
    return true;
}

void cEffectsRendererSystem::Destroy()
{
    if (mInstanceBuffer)
        DestroyVertexBuffer(mInstanceBuffer);
    mInstanceBuffer = nullptr;
    // Create appends to these lists, so they must be emptied here for a later Create to start at
    // index 0 again.
    mPlainFormats.clear();
    mInstancedFormats.clear();
    if (mPlaceholder)
        DestroyRaster(mPlaceholder);
    mPlaceholder = nullptr;
    if (mDefaultModel)
        mDefaultModel->Release();
    mDefaultModel = nullptr;
    mScratch.clear();
    mPlaceholderPixels.clear();
}

} // namespace Plexa
