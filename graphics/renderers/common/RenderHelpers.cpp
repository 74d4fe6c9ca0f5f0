/*
 * Gives the renderers checked buffer locks, stream size checks, byte blocks, material pass
 * selection, half floats and small vector and matrix operations. A successful LockVertexRange
 * fills a record that UnlockVertexRecord later uses and clears, so the record has to live as long
 * as the lock. SelectMaterialPass depends on state outside its arguments: the pass record set as
 * shader data at the time of the call.
 */
#include "graphics/renderers/common/RenderHelpers.h"

#include "graphics/core/materials/Material.h"
#include "graphics/core/maths/Matrix.h"
#include "graphics/core/maths/Transform.h"
#include "graphics/core/system/ShaderData.h"
#include "graphics/world/EngineShaderData.h"
#include "graphics/world/Viewer.h"
#include "platform/src/graphics/core/device/target/dx9/Camera.h"
#include "platform/src/graphics/core/device/target/dx9/Raster.h"
#include "platform/src/graphics/core/device/target/dx9/IndexBuffer.h"
#include "platform/src/graphics/core/device/target/dx9/VertexBuffer.h"

#include "Core/AxlKernel/io/EndianStream.h"
#include "Core/AxlKernel/io/IStream.h"
#include "Core/AxlKernel/io/MemoryStream.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace GameRender {

namespace {

constexpr uint32_t kPassRecordId = 513;

} // namespace

// The guard starts unarmed, so it can be created before the scope is opened and armed once that
// has happened; from then on an early return closes the scope too. Only the label's pointer is
// kept, so the text must outlive the guard.
cShaderDataScopeGuard::~cShaderDataScopeGuard()
{
    if (mArmed)
        PopShaderDataScope(mLabel);
}

tz::graphics::VertexBuffer* LockVertexRange(tz::graphics::VertexBuffer* buffer, uint32_t mode,
                                            cVertexLockRecord& record, uint32_t first, uint32_t count)
{
    if (!buffer)
        return nullptr;
    // A count of 0 stands for the whole buffer, not for the rest after first, so together with a
    // first above 0 the range is refused below.
    if (count == 0)
        count = buffer->count;
    // The range must lie inside the buffer.
    if (first > buffer->count || count > buffer->count - first)
        return nullptr;
    // The arithmetic is done in 64 bits and checked before the casts, so Lock gets the offset and
    // size untruncated.
    const uint64_t offset = (uint64_t(first) + buffer->first) * buffer->stride;
    const uint64_t size = uint64_t(count) * buffer->stride;
    if (offset + size > 0xFFFFFFFFu)
        return nullptr;
    void* data = buffer->Lock(mode, uint32_t(offset), uint32_t(size));
    if (!data)
        return nullptr;
    // The record is written only after the lock has succeeded; a refused call leaves it as it was.
    record.mData = data;
    record.mBuffer = buffer;
    return buffer;
}

void UnlockVertexRecord(cVertexLockRecord& record)
{
    if (record.mBuffer)
        record.mBuffer->Unlock();
    // With mBuffer null again, a second call on the same record does nothing.
    record = {};
}

void UnlockIndexRecord(cIndexLockRecord& record)
{
    if (record.mBuffer)
    {
        tz::graphics::IndexBufferLock lock{record.mData, record.mFormat, record.mMode};
        record.mBuffer->Unlock(&lock);
    }
    record = {};
}

bool StreamHasBytes(Zo::IO::IStream* stream, uint32_t count, uint32_t elementSize)
{
    if (!stream)
        return false;
    uint32_t left = 0; // stays 0 when the size or the position is unknown
    Zo::IO::GetBytesLeft(stream, left);
    // A count of 0 passes on a stream that is not null, even when no bytes are left.
    return uint64_t(count) * elementSize <= left;
}

const void* MemoryStreamData(const Zo::IO::MemoryStream* stream)
{
    return stream ? stream->GetData() : nullptr;
}

// A new block has count 0, so its first holder must call AddRef. Releasing a fresh block takes the
// count to -1 and frees it as well. After a return of 0 the pointer is dead.
int32_t cRefCountedBlock::Release()
{
    const int32_t n = --mRefCount;
    if (n <= 0)
    {
        delete[] mData;
        delete this;
        return 0;
    }
    return n;
}

cRefCountedBlock* CreateRefCountedBlock(int32_t length)
{
    if (length <= 0)
        return nullptr;
    auto* block = new cRefCountedBlock;
    block->mSize = uint32_t(length);
    // The bytes start as zero. Size() still reports the requested length: 3 gives 16 bytes of
    // storage and a size of 3.
    block->mData = new uint8_t[std::max<uint32_t>(uint32_t(length), 16)]();
    return block;
}

tz::graphics::RenderStateBlock* SelectMaterialPass(const Materials::cMaterial* material, uint32_t i)
{
    if (!material)
        return nullptr;
    const auto* record = static_cast<const ShaderPassRecord*>(GetShaderData(kPassRecordId));
    const uint32_t pass = record ? record->pass : 0;
    uint32_t first = 0, count = 0;
    if (pass < Materials::kMaterialStates)
    {
        first = material->mPasses[pass].mStateIndex;
        count = material->mPasses[pass].mEnabled;
    }
    // With mStateIndex 2 and mEnabled 1, i = 0 gives mStates[2] and i = 1 gives null. The second
    // test keeps a run of states inside the array.
    if (i < count && first + i < Materials::kMaterialStates)
        return material->mStates[first + i];
    return i == 0 ? material->mStates[0] : nullptr;
}

tz::graphics::Raster* SceneDepthTexture(const cViewer& viewer)
{
    tz::graphics::Camera* camera = viewer.GetCamera();
    return camera && camera->depth && camera->depth->Texture() ? camera->depth : nullptr;
}

uint16_t FloatToHalf(float f)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &f, sizeof bits);
    const uint32_t sign = (bits >> 16) & 0x8000u;
    const uint32_t exponent = (bits >> 23) & 0xFFu;
    const uint32_t mantissa = bits & 0x7FFFFFu;
    // The sign is dropped here too, so -0 becomes +0.
    if ((bits & 0x7FFFFFFFu) == 0 || exponent < 103)
        return 0;
    // The implicit leading bit is put back and shifted to the subnormal scale. For 3e-5 the
    // exponent is 111, so 0xFBA882 >> 15 gives 0x01F7.
    if (exponent <= 112)
        return uint16_t(sign | ((mantissa | 0x800000u) >> (126 - exponent)));
    // 112 is the difference between the exponent biases, 127 and 15. The rounded mantissa is
    // added, not ORed, so that a carry moves into the exponent: 65520 gives 0x7800 + 0x400 =
    // 0x7C00, infinity.
    if (exponent <= 142)
        return uint16_t(sign | (((exponent - 112) << 10) + ((mantissa + 0x1000u) >> 13)));
    if (exponent == 255)
        return uint16_t(sign | 0x7C00u | (mantissa >> 13));
    return uint16_t(sign | 0x7C00u);
}

void TransformPoint(const Transform& transform, float point[3])
{
    // The rotation reads all of point for each component, so results gather in a copy until the
    // last loop.
    float p[3] = {point[0], point[1], point[2]};
    if (transform.mFlags & Transform::kFlagRotation)
    {
        const float* m = transform.mRotation.m;
        for (int c = 0; c < 3; ++c)
            p[c] = point[0] * m[c] + point[1] * m[3 + c] + point[2] * m[6 + c];
    }
    // Scale applies after the rotation and does not touch the offset: 1 with scale 2 and position
    // 1 gives 3.
    for (int c = 0; c < 3; ++c)
        point[c] = p[c] * transform.mScale + transform.mPosition[c];
}

void TransformPoint(float out[3], const float p[3], const Matrix4& m)
{
    // The temporary lets out and p be the same array.
    float r[3];
    for (int c = 0; c < 3; ++c)
        r[c] = p[0] * m.m[c] + p[1] * m.m[4 + c] + p[2] * m.m[8 + c] + m.m[12 + c];
    std::memcpy(out, r, sizeof r);
}

float* MultiplyComponents(float a[3], const float b[3])
{
    a[0] *= b[0];
    a[1] *= b[1];
    a[2] *= b[2];
    return a;
}

void BoxCorners(const float box[6], float out[8][3])
{
    // Corner 5, binary 101, is (maximum x, minimum y, maximum z).
    for (int i = 0; i < 8; ++i)
        for (int axis = 0; axis < 3; ++axis)
            out[i][axis] = (i >> axis) & 1 ? box[3 + axis] : box[axis];
}

void BoxExtend(float box[6], const float p[3])
{
    // Only x marks a box as empty, so whoever resets a box must put its minimum x above its
    // maximum x.
    if (box[0] > box[3])
    {
        for (int axis = 0; axis < 3; ++axis)
            box[axis] = box[3 + axis] = p[axis];
        return;
    }
    for (int axis = 0; axis < 3; ++axis)
    {
        if (p[axis] < box[axis])
            box[axis] = p[axis];
        else if (p[axis] > box[3 + axis])
            box[3 + axis] = p[axis];
    }
}

void Matrix4FromRows(Matrix4& out, const float r0[4], const float r1[4], const float r2[4], const float r3[4])
{
    // Rows are copied one after another, so none of them may point into out: a later row could
    // already be overwritten.
    std::memcpy(out.m, r0, 16);
    std::memcpy(out.m + 4, r1, 16);
    std::memcpy(out.m + 8, r2, 16);
    std::memcpy(out.m + 12, r3, 16);
}

void Matrix4Transpose(Matrix4& out, const Matrix4& m)
{
    Matrix4 t;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            t.m[c * 4 + r] = m.m[r * 4 + c];
    out = t;
}

void Matrix3RotationZ(float out[9], float angle)
{
    const float c = std::cos(angle), s = std::sin(angle);
    // As a point is a row vector, (1, 0, 0) becomes the first row, (cos, sin, 0): a positive angle
    // turns x towards y.
    const float m[9] = {c, s, 0, -s, c, 0, 0, 0, 1};
    std::memcpy(out, m, sizeof m);
}

void Matrix4RotationZ(Matrix4& out, const float position[3], float angle)
{
    const float c = std::cos(angle), s = std::sin(angle);
    const float m[16] = {c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, position[0], position[1], position[2], 1};
    std::memcpy(out.m, m, sizeof m);
}

} // namespace GameRender
