#include "effects/components/FastParticleWriters.h"

#include "effects/components/FastParticles.h"
#include "effects/components/ParticleKernels.h"
#include "effects/core/EffectMaths.h"
#include "effects/world/GlobalEffectSettings.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Plexa
{

namespace
{

// One particle's values shared by every writer.
struct ParticleValues
{
    float mT;
    uint32_t mColour;
    float mSize;
    float mPosition[3];
    float mVelocity[3];
};

void Evaluate(const cFastParticlesRuntime& runtime, const FastParticle& p, ParticleValues& out)
{
    const FastParticlesDescription& d = *runtime.Description();
    const Transform& parent = runtime.ParentTransform();
    out.mT = p.mLife > 0.0f ? p.mAge / p.mLife : 0.0f;
    const Float3 c = SampleColorCurve(d.mColorCurve, out.mT);
    const float* m = runtime.ColourMultiplier();
    const float colour[3] = {c[0] * m[0], c[1] * m[1], c[2] * m[2]};
    out.mColour = PackParticleColour(colour, SampleCurve(d.mAlphaCurve, out.mT) * runtime.AlphaMultiplier());
    out.mSize = parent.mScale * runtime.SizeMultiplier() * SampleCurve(d.mSizeCurve, out.mT);
    // Through locals copied a float at a time: a wider read of floats just stored one by one
    // would wait for the stores.
    float position[3] = {p.mPosition[0], p.mPosition[1], p.mPosition[2]};
    parent.ApplyToPoint(position);
    float velocity[3] = {p.mVelocity[0], p.mVelocity[1], p.mVelocity[2]};
    TransformVector(parent, velocity);
    for (int i = 0; i < 3; ++i)
        out.mPosition[i] = position[i], out.mVelocity[i] = velocity[i];
}

// Writes bytes at the attribute's offset when they fit in the vertex.
void Put(uint8_t* vertex, uint32_t stride, int32_t offset, const void* bytes, uint32_t size)
{
    if (offset < 0 || uint32_t(offset) + size > stride)
        return;
    std::memcpy(vertex + offset, bytes, size);
}

// Locks for what is left, hands each granted particle and its vertex block to fill, unlocks.
template <class Fill>
void Stream(const cFastParticlesRuntime& runtime, IParticleVertexSink& sink, uint32_t verticesPerParticle, Fill fill)
{
    const FastParticle* p = runtime.Particles().Head();
    uint32_t left = uint32_t(runtime.Particles().Count());
    while (left > 0 && p) {
        void* memory = nullptr;
        uint32_t stride = 0;
        const uint32_t granted = std::min(sink.ReserveVertices(left, &memory, &stride), left);
        if (granted == 0 || !memory)
            break;
        auto* vertex = static_cast<uint8_t*>(memory);
        for (uint32_t i = 0; i < granted && p; ++i, p = p->mNext) {
            fill(*p, vertex, stride);
            vertex += size_t(stride) * verticesPerParticle;
        }
        sink.Flush();
        left -= granted;
    }
}

void WriteAlignedQuads(const cFastParticlesRuntime& runtime, IParticleVertexSink& sink, const int32_t layout[4])
{
    const FastParticlesDescription& d = *runtime.Description();
    BillboardView view;
    if (const GlobalEffectSettings* settings = runtime.Settings()) {
        for (int r = 0; r < 3; ++r)
            std::copy(settings->mView.mCameraRows.Row(r), settings->mView.mCameraRows.Row(r) + 3,
                      view.mCameraRows[r].begin());
        std::copy(settings->mDirections.mSecond.mBase, settings->mDirections.mSecond.mBase + 3,
                  view.mFixedDirection.begin());
    }
    float centre[3];
    for (int i = 0; i < 3; ++i)
        centre[i] = (d.mEmitDirMin[i] + d.mEmitDirMax[i]) * 0.5f;
    // BillboardAxes answers (u, v) with v along the camera's row 0 and u along row 2 by default.
    float a[3], b[3];
    BillboardAxes(d.mByte2, runtime.LocalTransform(), runtime.ParentTransform(), centre, view, b, a);
    static constexpr float kUV[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    Stream(runtime, sink, 4, [&](const FastParticle& p, uint8_t* vertex, uint32_t stride) {
        ParticleValues values;
        Evaluate(runtime, p, values);
        for (int corner = 0; corner < 4; ++corner, vertex += stride) {
            float position[3];
            for (int i = 0; i < 3; ++i)
                position[i] = values.mPosition[i] + (corner == 1 || corner == 2 ? a[i] : 0.0f) +
                              (corner >= 2 ? b[i] : 0.0f);
            Put(vertex, stride, layout[0], position, 12);
            Put(vertex, stride, layout[1], &values.mColour, 4);
            Put(vertex, stride, layout[2], kUV[corner], 8);
        }
    });
}

void WritePoints(const cFastParticlesRuntime& runtime, IParticleVertexSink& sink, const int32_t layout[4])
{
    Stream(runtime, sink, 1, [&](const FastParticle& p, uint8_t* vertex, uint32_t stride) {
        ParticleValues values;
        Evaluate(runtime, p, values);
        Put(vertex, stride, layout[0], values.mPosition, 12);
        Put(vertex, stride, layout[1], &values.mColour, 4);
        Put(vertex, stride, layout[2], &values.mSize, 4);
    });
}

template <bool kCodes>
void WriteExpandable(const cFastParticlesRuntime& runtime, IParticleVertexSink& sink, const int32_t layout[4])
{
    static constexpr float kUV[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    static constexpr uint8_t kCorner[4][2] = {{0, 0}, {255, 0}, {255, 255}, {0, 255}}; // (u, v)
    Stream(runtime, sink, 4, [&](const FastParticle& p, uint8_t* vertex, uint32_t stride) {
        ParticleValues values;
        Evaluate(runtime, p, values);
        const float first[4] = {values.mPosition[0], values.mPosition[1], values.mPosition[2], values.mT};
        const float second[4] = {values.mVelocity[0], values.mVelocity[1], values.mVelocity[2], values.mSize};
        for (int corner = 0; corner < 4; ++corner, vertex += stride) {
            Put(vertex, stride, layout[0], first, 16);
            Put(vertex, stride, layout[1], second, 16);
            Put(vertex, stride, layout[2], &values.mColour, 4);
            if constexpr (kCodes) {
                const uint8_t code[4] = {uint8_t(p.mSerial >> 8), kCorner[corner][1], kCorner[corner][0],
                                         uint8_t(p.mSerial & 0xFF)};
                Put(vertex, stride, layout[3], code, 4);
            } else {
                Put(vertex, stride, layout[3], kUV[corner], 8);
            }
        }
    });
}

} // namespace

FastParticleWriter* FastParticleWriters()
{
    static FastParticleWriter table[cFastParticlesRuntime::kWriterCount] = {};
    return table;
}

void InitFastParticleWriters()
{
    FastParticleWriter* table = FastParticleWriters();
    std::fill(table, table + cFastParticlesRuntime::kWriterCount, nullptr);
    table[0] = &WriteAlignedQuads;
    table[1] = &WritePoints;
    table[2] = &WriteExpandable<false>;
    table[3] = &WriteExpandable<true>;
}

FastParticleWriter FindFastParticleWriter(int32_t index)
{
    if (index < 0 || index >= int32_t(cFastParticlesRuntime::kWriterCount))
        return nullptr;
    return FastParticleWriters()[index];
}

} // namespace Plexa
