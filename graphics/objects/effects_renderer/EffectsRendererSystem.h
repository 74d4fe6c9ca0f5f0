#pragma once
// EffectsRendererSystem: the process-wide store of the effects renderer: the placeholder
// texture, the default cube model, the instance scratch records and the ring of instance
// vertices that instanced model particles are drawn from, with the mesh formats that can be
// instanced. Made by the graphics start-up before the global renderer, destroyed after it.

#include "graphics/objects/IEffectsRenderer.h"

#include <cstdint>
#include <vector>

namespace tz::graphics {
struct Raster;
struct VertexBuffer;
struct VertexDeclaration;
}

namespace Plexa {

class cEffectsModel;

// An instance vertex: matrix columns 0 to 2 (the translation in the fourth component) and
// the colour as 0xAARRGGBB.
struct InstanceVertex
{
    float mColumns[3][4];
    uint32_t mColor;
};
static_assert(sizeof(InstanceVertex) == 52);
inline constexpr const char* kInstanceVertexFormat = "T0FT4FT4FT4FT4B";

class cEffectsRendererSystem
{
public:
    static constexpr uint32_t kInstances = 2500;
    static constexpr uint32_t kPlaceholderSize = 256;
    static constexpr uint32_t kFormatCount = 10;

    // The placeholder pixel at column c, row r: a red cross with white borders along both
    // diagonals on a transparent ground.
    static uint32_t PlaceholderPixel(int32_t column, int32_t row);
    static InstanceVertex PackInstance(const ModelInstanceRecord& record);
    // Where a batch of count instances starts when used instances are already written; the
    // ring restarts (discarding) when the batch would overflow or appending is off.
    static uint32_t BatchStart(uint32_t count, uint32_t used, bool append);
    static const char* PlainFormat(uint32_t index);
    static const char* InstancedFormat(uint32_t index);

    // Builds the store; the device objects are made when a device exists.
    bool Create();
    void Destroy();

    tz::graphics::Raster* GetPlaceholder() const { return mPlaceholder; }
    const std::vector<uint32_t>& GetPlaceholderPixels() const { return mPlaceholderPixels; }
    cEffectsModel* GetDefaultModel() const { return mDefaultModel; }
    ModelInstanceRecord* GetScratch() { return mScratch.data(); }
    tz::graphics::VertexBuffer* GetInstanceBuffer() const { return mInstanceBuffer; }
    tz::graphics::VertexDeclaration* GetInstanceDeclaration() const { return mInstanceDeclaration; }
    // The declaration of instanced format index (with the instance stream), or null.
    tz::graphics::VertexDeclaration* GetInstancedDeclaration(int32_t index) const
    {
        return index >= 0 && size_t(index) < mInstancedFormats.size() ? mInstancedFormats[size_t(index)] : nullptr;
    }
    uint32_t mUsedInstances = 0;

private:
    tz::graphics::Raster* mPlaceholder = nullptr;
    std::vector<uint32_t> mPlaceholderPixels;
    cEffectsModel* mDefaultModel = nullptr;
    std::vector<ModelInstanceRecord> mScratch;
    tz::graphics::VertexDeclaration* mInstanceDeclaration = nullptr;
    std::vector<tz::graphics::VertexDeclaration*> mPlainFormats, mInstancedFormats;
    tz::graphics::VertexBuffer* mInstanceBuffer = nullptr;
};

// The one store (null outside the graphics system's life).
cEffectsRendererSystem* GetEffectsRendererSystem();
void SetEffectsRendererSystem(cEffectsRendererSystem* system);

} // namespace Plexa
