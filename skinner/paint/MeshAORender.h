#pragma once
// MeshAORender: the skin as a model for the ambient-occlusion bake. It holds the paint
// system's skin mesh as one static triangle list (position, normal, white, texture
// coordinate per corner) drawn with material 0x320ADFD3, is registered as a model under
// (0x046E92E0, 0x40002200), and turns the bake's result into the 8-bit AO texture (the green
// channel of each pixel).

#include "graphics/mesh/loading/ModelInstanceLoading.h"
#include "Core/AxlKernel/memory/RefCountTemplate.h"

#include <cstddef>
#include <cstdint>

class cStaticBuffer;
class cTexture;
class IResourceObject;

namespace Skinner {

class IPaintContext;

inline constexpr uint32_t kAOHookInstance = 0x046E92E0;
inline constexpr uint32_t kAOHookGroup = 0x40002200;
inline constexpr uint32_t kAOModelType = 0x00E6BCE5;
inline constexpr uint32_t kAOSkinMaterial = 0x320ADFD3;

// One vertex per triangle corner.
struct AOVertex
{
    float mPosition[3];
    float mNormal[3];
    uint32_t mColour; // 0xFFFFFFFF
    float mUv[2];
};
static_assert(sizeof(AOVertex) == 36);
static_assert(offsetof(AOVertex, mColour) == 24 && offsetof(AOVertex, mUv) == 28);

class MeshAORender final : public Zo::tCounted<IModelDrawableFactory, int32_t>
{
public:
    explicit MeshAORender(IPaintContext* context);

    ICustomDrawable* CreateDrawable() override;
    void ComputeBounds(float* boundsMin, float* boundsMax, float* radius) override;

    // Registers the hook as a model under (instance, group) and keeps its model resource.
    bool Register(uint32_t instance, uint32_t group);
    void Unregister();
    // Rebuilds the buffer from the skin mesh; none without a mesh, corners or material, or when
    // the builder hands out no room or another layout.
    void BuildMesh();
    // Draws the buffer with the skin material, when there is one.
    void Render(void* drawArgument);
    // The bake result of the graphics system as the AO texture (see MakeAOTextureFrom).
    bool MakeAOTexture(cTexture*& holder);
    // An L8 texture of the result's size whose texel i is the green byte of its pixel i, into
    // holder (which takes a use); false when the result cannot be read.
    static bool MakeAOTextureFrom(cTexture* result, cTexture*& holder);

    cStaticBuffer* GetBuffer() const { return mBuffer; }
    uint32_t GetRenderCount() const { return mRenders; }

private:
    ~MeshAORender() override;
    void ReleaseBuffer();

    IPaintContext* mContext;
    cStaticBuffer* mBuffer = nullptr;
    IResourceObject* mModel = nullptr;
    uint32_t mInstance = 0, mGroup = 0;
    bool mRegistered = false;
    uint32_t mRenders = 0;
};

} // namespace Skinner
