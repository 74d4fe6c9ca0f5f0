/*
 * Fills shader constant registers from the driver's current state, with one upload function per
 * item behind a common signature. Matrix items pass through SendMatrix and single vectors through
 * SendOne, and both end in UploadFloatConstants. The view and projection matrices come from
 * Driver().camera, which Camera::BeginUpdate fills, so after EndUpdate they are still those of the
 * last camera begun. The bone palette, fade and boolean items read caller data through
 * link::ShaderDataPointers() and must cope with a null entry.
 */
#include "platform/src/graphics/core/device/target/dx9/BuiltinShaderData.h"

#include "platform/src/graphics/core/device/target/dx9/DriverLink.h"
#include "platform/src/graphics/core/device/target/dx9/GraphicsSlot.h"
#include "platform/src/graphics/core/device/target/dx9/Light.h"
#include "platform/src/graphics/core/device/target/dx9/ShaderDataTable.h"
#include "platform/src/graphics/core/device/target/dx9/tzgdrvgraph.h"
#include "platform/src/core/Arena.h"
#include "platform/src/core/ArenaContext.h"

#include "Core/AxlKernel/time/ClockSource.h"

#include <cstring>

namespace tz::graphics {
namespace {

// Until SetShaderTimeOrigin is called this is zero, and the time items count from the performance
// counter's own zero.
uint64_t gTimeOrigin = 0;
constexpr float kMaxFloat = 3.4028235e38f;

using M = float[16];

void Multiply(const float* a, const float* b, float* out)
{
    // The result is built in a local array and copied last, so out may be the same memory as a or
    // b.
    float r[16];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r[i * 4 + j] = a[i * 4 + 0] * b[0 * 4 + j] + a[i * 4 + 1] * b[1 * 4 + j] + a[i * 4 + 2] * b[2 * 4 + j] +
                           a[i * 4 + 3] * b[3 * 4 + j];
    std::memcpy(out, r, sizeof r);
}

void Transpose(const float* a, float* out)
{
    // The local copy is needed here too: SendWorldProduct transposes its matrix in place, and
    // writing directly would overwrite elements still to be read.
    float r[16];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r[i * 4 + j] = a[j * 4 + i];
    std::memcpy(out, r, sizeof r);
}

// A shader that reserved three registers gets only the first three rows, and one that reserved six
// still gets four, since a matrix has no more. For a transposed affine matrix the dropped fourth
// row is just 0, 0, 0, 1.
uint32_t MatrixRegisters(uint32_t count) { return count < 4 ? count : 4; }

void SendMatrix(uint32_t first, const float* m, uint32_t count, uint32_t vertex)
{
    UploadFloatConstants(first, m, MatrixRegisters(count), vertex);
}

bool WorldIsIdentity() { return (link::WorldKind() & 4) != 0; }
const float* View() { return &Driver().camera.view.m[0][0]; }
const float* Projection() { return &Driver().camera.projection.m[0][0]; }
const float* ViewProjection() { return &Driver().camera.viewProjection.m[0][0]; }
const float* ViewProjectionT() { return &Driver().camera.viewProjectionTransposed.m[0][0]; }

void SendWorldProduct(uint32_t first, uint32_t count, uint32_t vertex, const float* right, bool transposed)
{
    M m;
    // With an identity world the product equals the right-hand matrix, so a copy replaces the
    // multiplication. Otherwise world stands on the left, because vectors are rows here and meet
    // the world transform first.
    if (WorldIsIdentity())
        std::memcpy(m, right, sizeof m);
    else
        Multiply(link::WorldMatrix(), right, m);
    if (transposed)
        Transpose(m, m);
    SendMatrix(first, m, count, vertex);
}

void SendOne(uint32_t first, const float* v, uint32_t vertex) { UploadFloatConstants(first, v, 1, vertex); }

// Falls back to identity when there is no camera frame, so callers can index the result without a
// null test: the position then reads 0, 0, 0, 1 and the axis 0, 0, 1, 0.
const float* Frame()
{
    static const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const float* f = link::CameraFrame();
    return f ? f : kIdentity;
}

} // namespace

void SetShaderTimeOrigin(uint64_t counter) { gTimeOrigin = counter; }
uint64_t GetShaderTimeOrigin() { return gTimeOrigin; }

// Bone palette.

core::ArenaContext* UnfixBonePalette(void* data, core::ArenaContext* context)
{
    // The two address fields change meaning here, from graphics slots to arena references. Without
    // an arena the palette is left as it is, still holding slots.
    auto* p = static_cast<BonePalette*>(data);
    if (!context || !context->arena)
        return context;
    for (uint32_t* field : {&p->runList, &p->matrices})
    {
        uint32_t reference = core::kNoReference;
        const void* target = SlotPointer(*field);
        if (target && context->arena->MakeReference(target, &reference))
        {
            // The slot is released only after its pointer has been looked up and turned into a
            // reference, because the field is overwritten next and the slot number would be lost.
            ReleaseSlot(*field);
            *field = reference;
        }
        else
        {
            ReleaseSlot(*field);
            *field = core::kNoReference;
        }
    }
    return context;
}

void RefixBonePalette(void* data, uint32_t, core::ArenaContext* context)
{
    FixupBonePalette(data, context);
}

int FixupBonePalette(void* data, core::ArenaContext* context)
{
    // Reverses UnfixBonePalette: each field must hold a reference on entry and holds a slot on
    // return. A second call on the same data would take the slot numbers for references.
    auto* p = static_cast<BonePalette*>(data);
    if (!context || !context->arena)
        return 0;
    for (uint32_t* field : {&p->runList, &p->matrices})
    {
        void* target = *field == core::kNoReference ? nullptr : context->arena->Resolve(*field);
        *field = AcquireSlot(target);
    }
    return 1;
}

void UploadBonePalette(uint32_t first, uint32_t, uint32_t)
{
    const auto* p = static_cast<const BonePalette*>(link::ShaderDataPointers()[4]);
    if (!p)
        return;
    const auto* matrices = SlotAs<const float>(p->matrices);
    if (!matrices)
        return;
    const auto* runs = SlotAs<const uint8_t>(p->runList);
    if (runs)
    {
        // Each run copies consecutive bones, three registers and twelve floats per bone. The run
        // {2, 10, 4} writes six registers from first + 30, reading from float 48. The bound leaves
        // out an incomplete run at the end, so a length of 7 bytes gives two runs.
        for (uint32_t at = 0; at + 3 <= p->runListLength; at += 3)
        {
            const uint32_t number = runs[at], destination = runs[at + 1], source = runs[at + 2];
            UploadFloatConstants(first + destination * 3, matrices + size_t(source) * 12, number * 3, 1);
        }
    }
    else
        UploadFloatConstants(first + p->firstBone * 3, matrices + size_t(p->firstBone) * 12, p->boneCount * 3, 1);
}

void UploadFade(uint32_t first, uint32_t, uint32_t)
{
    const auto* x = static_cast<const float*>(link::ShaderDataPointers()[5]);
    if (!x)
        return;
    // A fade value of 0.25 is sent as 0.25, 0.75, 0, 1, which gives the shader both blend weights.
    // With no data the registers keep their earlier contents.
    const float v[4] = {*x, 1.0f - *x, 0.0f, 1.0f};
    SendOne(first, v, 1);
}

void UploadWorldViewProjectionT(uint32_t f, uint32_t c, uint32_t v) { SendWorldProduct(f, c, v, ViewProjection(), true); }
void UploadWorldViewT(uint32_t f, uint32_t c, uint32_t v) { SendWorldProduct(f, c, v, View(), true); }

void UploadWorldT(uint32_t f, uint32_t c, uint32_t v)
{
    M m;
    Transpose(link::WorldMatrix(), m);
    SendMatrix(f, m, c, v);
}

void UploadWorldViewProjection(uint32_t f, uint32_t c, uint32_t v) { SendWorldProduct(f, c, v, ViewProjection(), false); }
void UploadWorldView(uint32_t f, uint32_t c, uint32_t v) { SendWorldProduct(f, c, v, View(), false); }
void UploadWorld(uint32_t f, uint32_t c, uint32_t v) { SendMatrix(f, link::WorldMatrix(), c, v); }
void UploadViewProjectionT(uint32_t f, uint32_t c, uint32_t v) { SendMatrix(f, ViewProjectionT(), c, v); }

void UploadCameraFrameT(uint32_t f, uint32_t c, uint32_t v)
{
    M m;
    Transpose(Frame(), m);
    // After the transpose the last row holds the frame's fourth column, which need not contain
    // matrix values, so it is forced to 0, 0, 0, 1. The translation is kept, as the fourth
    // component of the first three rows.
    m[12] = m[13] = m[14] = 0.0f;
    m[15] = 1.0f;
    SendMatrix(f, m, c, v);
}

void UploadViewT(uint32_t f, uint32_t c, uint32_t v)
{
    M m;
    Transpose(View(), m);
    m[12] = m[13] = m[14] = 0.0f;
    m[15] = 1.0f;
    SendMatrix(f, m, c, v);
}

void UploadViewProjection(uint32_t f, uint32_t c, uint32_t v) { SendMatrix(f, ViewProjection(), c, v); }
void UploadCameraFrame(uint32_t f, uint32_t c, uint32_t v) { SendMatrix(f, Frame(), c, v); }
void UploadView(uint32_t f, uint32_t c, uint32_t v) { SendMatrix(f, View(), c, v); }

void UploadProjectionT(uint32_t f, uint32_t c, uint32_t v)
{
    M m;
    Transpose(Projection(), m);
    SendMatrix(f, m, c, v);
}

void UploadProjection(uint32_t f, uint32_t c, uint32_t v) { SendMatrix(f, Projection(), c, v); }

void UploadLightPosition(uint32_t f, uint32_t, uint32_t v)
{
    const Light* l = GetFirstLight();
    float r[4] = {0, 0, 0, 0};
    // Light types 0 and 4 send a zero position, as does having no light, so the register never
    // keeps the value of an earlier light.
    if (l && l->type != 0 && l->type != 4)
        std::memcpy(r, l->position, sizeof r);
    SendOne(f, r, v);
}

void UploadLightDirection(uint32_t f, uint32_t, uint32_t v)
{
    const Light* l = GetFirstLight();
    float r[4] = {0, 0, 0, 0};
    // Only three floats are copied, so w stays zero. Types 1 and 3 send a zero direction.
    if (l && l->type != 1 && l->type != 3)
        std::memcpy(r, l->direction, 3 * sizeof(float));
    SendOne(f, r, v);
}

void UploadLightRange(uint32_t f, uint32_t, uint32_t v)
{
    const Light* l = GetFirstLight();
    // The largest float stands for an unlimited range when there is no light or its type is 0 or
    // 4.
    float r[4] = {kMaxFloat, 0, 0, 1};
    if (l && l->type != 0 && l->type != 4)
        r[0] = l->range;
    SendOne(f, r, v);
}

void UploadLightColour(uint32_t f, uint32_t, uint32_t v)
{
    const Light* l = GetFirstLight();
    float r[4] = {0, 0, 0, 0};
    if (l)
        std::memcpy(r, l->colour, sizeof r);
    SendOne(f, r, v);
}

// Row 3 of the frame is the position and row 2 the axis that ComputeMatrices uses for depth. Each
// is sent with whatever its fourth float holds.
void UploadCameraPosition(uint32_t f, uint32_t, uint32_t v) { SendOne(f, Frame() + 12, v); }
void UploadCameraAxis(uint32_t f, uint32_t, uint32_t v) { SendOne(f, Frame() + 8, v); }
void UploadColour(uint32_t f, uint32_t, uint32_t v) { SendOne(f, Driver().shadow.ff.colour, v); }

void UploadVector(uint32_t f, uint32_t, uint32_t v)
{
    const float* s = Driver().shadow.ff.vector;
    // Only three components are taken from the state; w is set to 1.
    const float r[4] = {s[0], s[1], s[2], 1.0f};
    SendOne(f, r, v);
}

void UploadVectorX(uint32_t f, uint32_t, uint32_t v)
{
    const float* s = Driver().shadow.ff.vectorX;
    const float r[4] = {s[0], s[1], s[2], 1.0f};
    SendOne(f, r, v);
}

void UploadViewportHeight(uint32_t f, uint32_t, uint32_t v)
{
    const float r[4] = {float(Driver().camera.viewport.Height) * 1.4142135f, 0, 0, 1};
    SendOne(f, r, v);
}

void UploadSeconds(uint32_t f, uint32_t, uint32_t v)
{
    const uint64_t frequency = Zo::Time::Clock().PerformanceFrequency();
    const uint64_t ticks = Zo::Time::GetPerformanceCounter() - gTimeOrigin;
    // The division is done in double and narrowed last. The float result still coarsens with
    // running time: beyond 16384 seconds its steps are about 2 milliseconds.
    const float r[4] = {frequency ? float(double(ticks) / double(frequency)) : 0.0f, 0, 0, 1};
    SendOne(f, r, v);
}

void UploadSecondFraction(uint32_t f, uint32_t, uint32_t v)
{
    const uint64_t frequency = Zo::Time::Clock().PerformanceFrequency();
    const uint64_t ticks = Zo::Time::GetPerformanceCounter() - gTimeOrigin;
    // Taking the remainder before dividing keeps full precision however long the program runs. At
    // a frequency of 10000000, 25000000 ticks give 0.5, where UploadSeconds gives 2.5. The
    // frequency test also guards the remainder against a zero divisor.
    const float r[4] = {frequency ? float(double(ticks % frequency) / double(frequency)) : 0.0f, 0, 0, 1};
    SendOne(f, r, v);
}

void UploadBooleanCount(uint32_t first, uint32_t count, uint32_t)
{
    if (count == 0)
        return;
    const void* data = link::ShaderDataPointers()[3];
    uint32_t n = 0;
    if (data)
        std::memcpy(&n, data, 4);
    // Registers beyond the stored number are sent as false, not skipped: 3 with eight reserved
    // registers gives three true and five false. Null data counts as 0 and clears them all. The
    // array size is why count is capped at 256.
    int32_t values[256] = {};
    if (count > 256)
        count = 256;
    for (uint32_t i = 0; i < count && i < n; ++i)
        values[i] = 1;
    link::SetShaderConstantB(true, first, values, count);
}

} // namespace tz::graphics
