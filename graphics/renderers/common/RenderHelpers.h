#pragma once
// Small helpers the game renderers share: the shader-data scope guard, vertex lock records,
// a material's pass for the current render pass, half floats, and vector, box, matrix and
// transform operations (vectors of three floats, boxes as minimum and maximum, 4 x 4
// matrices in the row-vector convention with the translation in row 3).

#include <cstdint>

class Transform;
class cViewer;
struct Matrix4;

namespace tz::graphics {
struct IndexBuffer;
struct Raster;
struct RenderStateBlock;
struct VertexBuffer;
} // namespace tz::graphics

namespace Zo::IO {
class IStream;
class MemoryStream;
} // namespace Zo::IO

namespace Materials {
struct cMaterial;
}

namespace GameRender {

// Closes the innermost shader-data scope when destroyed while armed.
class cShaderDataScopeGuard
{
public:
    explicit cShaderDataScopeGuard(const char* label) : mLabel(label) {}
    ~cShaderDataScopeGuard();
    cShaderDataScopeGuard(const cShaderDataScopeGuard&) = delete;
    cShaderDataScopeGuard& operator=(const cShaderDataScopeGuard&) = delete;
    void Arm() { mArmed = true; }
    void Disarm() { mArmed = false; }

private:
    const char* mLabel;
    bool mArmed = false;
};

struct cVertexLockRecord
{
    void* mData = nullptr;
    tz::graphics::VertexBuffer* mBuffer = nullptr;
};

// Locks count vertices (0: the buffer's whole count) from first on; on success fills the
// record and returns the buffer. Null when the range runs past the buffer or the lock fails.
tz::graphics::VertexBuffer* LockVertexRange(tz::graphics::VertexBuffer* buffer, uint32_t mode, cVertexLockRecord& record,
                                            uint32_t first, uint32_t count);
// Unlocks the record's buffer and clears the record.
void UnlockVertexRecord(cVertexLockRecord& record);

struct cIndexLockRecord
{
    void* mData = nullptr;
    uint32_t mFormat = 0;
    uint32_t mMode = 0;
    tz::graphics::IndexBuffer* mBuffer = nullptr;
};
// Unlocks the index buffer the record names and clears the record.
void UnlockIndexRecord(cIndexLockRecord& record);

// True when the bytes left in the stream hold count elements of elementSize bytes (the product
// taken in 64 bits, so a huge count read from data never wraps to a small one).
bool StreamHasBytes(Zo::IO::IStream* stream, uint32_t count, uint32_t elementSize);
// The start of a memory stream's buffer, or null when it has none.
const void* MemoryStreamData(const Zo::IO::MemoryStream* stream);

// A reference-counted block of bytes (count 0 when made; Release at 0 frees it).
class cRefCountedBlock
{
public:
    int32_t AddRef() { return ++mRefCount; }
    int32_t Release();
    uint8_t* Data() { return mData; }
    uint32_t Size() const { return mSize; }

private:
    friend cRefCountedBlock* CreateRefCountedBlock(int32_t length);
    cRefCountedBlock() = default;
    int32_t mRefCount = 0;
    uint32_t mSize = 0;
    uint8_t* mData = nullptr;
};
// A block of length bytes (never less than 16 in all), or null for a length of 0 or less.
cRefCountedBlock* CreateRefCountedBlock(int32_t length);

// Pass i of the material for the current render pass (the pass record of shader-data id 513,
// else pass 0); for i = 0 on a render pass without passes, the material's first state; else null.
tz::graphics::RenderStateBlock* SelectMaterialPass(const Materials::cMaterial* material, uint32_t i);

// The sampler the light volumes and the decals read the scene's depth from while they draw.
constexpr uint32_t kSceneDepthSampler = 12;
// The scene's depth as a texture: the viewer's camera's depth target where it is a texture
// (read through a copy while it is bound), else null.
tz::graphics::Raster* SceneDepthTexture(const cViewer& viewer);

// IEEE 754 binary16 of f: exponents below 103 give 0, 103-112 truncated subnormals, 113-142
// rounded normals, above infinity; NaN keeps its top ten significand bits.
uint16_t FloatToHalf(float f);

// Rotation (when the rotation flag is set), uniform scale and offset, in place.
void TransformPoint(const Transform& transform, float point[3]);
// (p, 1) x m, first three components.
void TransformPoint(float out[3], const float p[3], const Matrix4& m);
float* MultiplyComponents(float a[3], const float b[3]);
// Corner i takes x from the maximum when bit 0 of i is set, y with bit 1, z with bit 2.
void BoxCorners(const float box[6], float out[8][3]);
// An empty box (minimum x above maximum x) becomes (p, p); else each axis grows to take p.
void BoxExtend(float box[6], const float p[3]);
void Matrix4FromRows(Matrix4& out, const float r0[4], const float r1[4], const float r2[4], const float r3[4]);
void Matrix4Transpose(Matrix4& out, const Matrix4& m);
// Rows (cos, sin, 0), (-sin, cos, 0), (0, 0, 1).
void Matrix3RotationZ(float out[9], float angle);
// The same with (position, 1) as row 3.
void Matrix4RotationZ(Matrix4& out, const float position[3], float angle);

} // namespace GameRender
