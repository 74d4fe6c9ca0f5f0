/*
 * Turns the live fast particles into vertices, in one of four forms chosen by table index. Each
 * writer first copies what all particles share into StreamConstants, then passes Stream a fill
 * function that evaluates one particle and stores its one or four vertices. Stream alone talks to
 * the sink and walks the particle list; the fill functions only see a block of memory and its
 * stride. InitFastParticleWriters has to run before a lookup can find a writer.
 */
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
    // Age over life, the place at which all three curves are sampled; the expandable quads also
    // store it beside the position.
    float mT;
    uint32_t mColour;
    float mSize;
    float mPosition[3];
    float mVelocity[3];
};

// What every particle of one stream shares, copied out of the runtime once: the vertices are
// stored through byte pointers, which may alias anything the runtime holds, so read through
// the runtime these would be fetched again for every particle.
struct StreamConstants
{
    // These point into the description's own vectors, so they hold only while its curves are left
    // unchanged. The writers build the constants and use them within one call.
    const Float3* mColourKeys;
    const float* mAlphaKeys;
    const float* mSizeKeys;
    uint32_t mColourCount, mAlphaCount, mSizeCount;
    float mColourMultiplier[3];
    float mAlphaMultiplier;
    float mSizeFactor; // the parent's scale times the size multiplier
    Transform mParent;
};

// Needs a runtime that has a description, as the pointer is followed without a test.
StreamConstants MakeConstants(const cFastParticlesRuntime& runtime)
{
    const FastParticlesDescription& d = *runtime.Description();
    const Transform& parent = runtime.ParentTransform();
    StreamConstants k;
    k.mColourKeys = d.mColorCurve.data(), k.mColourCount = uint32_t(d.mColorCurve.size());
    k.mAlphaKeys = d.mAlphaCurve.data(), k.mAlphaCount = uint32_t(d.mAlphaCurve.size());
    k.mSizeKeys = d.mSizeCurve.data(), k.mSizeCount = uint32_t(d.mSizeCurve.size());
    std::copy(runtime.ColourMultiplier(), runtime.ColourMultiplier() + 3, k.mColourMultiplier);
    k.mAlphaMultiplier = runtime.AlphaMultiplier();
    k.mSizeFactor = parent.mScale * runtime.SizeMultiplier();
    k.mParent = parent;
    return k;
}

__attribute__((always_inline)) inline void Evaluate(const StreamConstants& k, const FastParticle& p, ParticleValues& out)
{
    // A life of 0 would divide by zero, so such a particle is taken at the start of its curves.
    out.mT = p.mLife > 0.0f ? p.mAge / p.mLife : 0.0f;
    const Float3 c = SampleColorCurve(k.mColourKeys, k.mColourCount, out.mT);
    const float colour[3] = {c[0] * k.mColourMultiplier[0], c[1] * k.mColourMultiplier[1], c[2] * k.mColourMultiplier[2]};
    out.mColour = PackParticleColour(colour, SampleCurve(k.mAlphaKeys, k.mAlphaCount, out.mT) * k.mAlphaMultiplier);
    out.mSize = k.mSizeFactor * SampleCurve(k.mSizeKeys, k.mSizeCount, out.mT);
    // Through locals copied a float at a time: a wider read of floats just stored one by one
    // would wait for the stores.
    float position[3] = {p.mPosition[0], p.mPosition[1], p.mPosition[2]};
    // The position goes through as a point and the velocity as a vector. Both calls work in place
    // on the local copies, so the particle itself stays in the parent's space.
    TransformPoint(k.mParent, position);
    float velocity[3] = {p.mVelocity[0], p.mVelocity[1], p.mVelocity[2]};
    TransformVector(k.mParent, velocity);
    for (int i = 0; i < 3; ++i)
        out.mPosition[i] = position[i], out.mVelocity[i] = velocity[i];
}

// Whether bytes at the attribute's offset fit in the vertex.
bool Fits(uint32_t stride, int32_t offset, uint32_t size)
{
    // The sign is tested first, because a negative offset cast to unsigned would become huge and
    // could wrap in the sum. With stride 24, offset 16 and size 8 end exactly at 24 and fit;
    // offset 20 would end at 28 and does not.
    return offset >= 0 && uint32_t(offset) + size <= stride;
}

// Writes bytes at the attribute's offset when they fit in the vertex.
void Put(uint8_t* vertex, uint32_t stride, int32_t offset, const void* bytes, uint32_t size)
{
    // memcpy because the offset comes from the layout and need not be aligned for the value's
    // type.
    if (Fits(stride, offset, size))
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
        // The grant is counted in particles, so each one must come with room for
        // verticesPerParticle vertices. The sink may offer more than asked; the min keeps the
        // count from running past what is left.
        const uint32_t granted = std::min(sink.ReserveVertices(left, &memory, &stride), left);
        if (granted == 0 || !memory)
            break;
        auto* vertex = static_cast<uint8_t*>(memory);
        // p is kept across locks, so a new block goes on where the last one ended: 100 particles
        // granted 60 and then 40 take two locks. The test of p also ends the walk if the list is
        // shorter than its count.
        for (uint32_t i = 0; i < granted && p; ++i, p = p->mNext) {
            fill(*p, vertex, stride);
            // The fill function advances only its own copy of the pointer, so the whole particle
            // is stepped over here: stride 24 with four vertices moves 96 bytes.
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
    // Without settings the view keeps the values BillboardView starts with.
    if (const GlobalEffectSettings* settings = runtime.Settings()) {
        for (int r = 0; r < 3; ++r)
            std::copy(settings->mView.mCameraRows.Row(r), settings->mView.mCameraRows.Row(r) + 3,
                      view.mCameraRows[r].begin());
        std::copy(settings->mDirections.mSecond.mBase, settings->mDirections.mSecond.mBase + 3,
                  view.mFixedDirection.begin());
    }
    float centre[3];
    // The middle of the emit direction range, per axis: -1 and 1 give 0.
    for (int i = 0; i < 3; ++i)
        centre[i] = (d.mEmitDirMin[i] + d.mEmitDirMax[i]) * 0.5f;
    // BillboardAxes answers (u, v) with v along the camera's row 0 and u along row 2 by default.
    float a[3], b[3];
    // The axes are found once and shared by all the quads of this call. Passing b before a puts
    // the camera's row 0 axis in a, so texture u grows along a and texture v along b.
    BillboardAxes(d.mByte2, runtime.LocalTransform(), runtime.ParentTransform(), centre, view, b, a);
    static constexpr float kUV[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const StreamConstants k = MakeConstants(runtime);
    const int32_t at[3] = {layout[0], layout[1], layout[2]};
    Stream(runtime, sink, 4, [&](const FastParticle& p, uint8_t* vertex, uint32_t stride) {
        ParticleValues values;
        Evaluate(k, p, values);
        for (int corner = 0; corner < 4; ++corner, vertex += stride) {
            float position[3];
            // The particle's position is corner 0, not the middle of the quad. Corner 1 adds a,
            // corner 2 adds a and b, corner 3 adds b, which matches the order of kUV.
            for (int i = 0; i < 3; ++i)
                position[i] = values.mPosition[i] + (corner == 1 || corner == 2 ? a[i] : 0.0f) +
                              (corner >= 2 ? b[i] : 0.0f);
            Put(vertex, stride, at[0], position, 12);
            Put(vertex, stride, at[1], &values.mColour, 4);
            Put(vertex, stride, at[2], kUV[corner], 8);
        }
    });
}

void WritePoints(const cFastParticlesRuntime& runtime, IParticleVertexSink& sink, const int32_t layout[4])
{
    const StreamConstants k = MakeConstants(runtime);
    const int32_t at[3] = {layout[0], layout[1], layout[2]};
    // One vertex per particle, with the size stored as a float where the quads have texture
    // coordinates.
    Stream(runtime, sink, 1, [&](const FastParticle& p, uint8_t* vertex, uint32_t stride) {
        ParticleValues values;
        Evaluate(k, p, values);
        Put(vertex, stride, at[0], values.mPosition, 12);
        Put(vertex, stride, at[1], &values.mColour, 4);
        Put(vertex, stride, at[2], &values.mSize, 4);
    });
}

// kCodes selects the fourth attribute: four code bytes, or two texture coordinate floats. The four
// vertices of a particle differ in that attribute alone and share one position, so the quad has no
// area until whatever reads the vertices moves the corners apart.
template <bool kCodes>
void WriteExpandable(const cFastParticlesRuntime& runtime, IParticleVertexSink& sink, const int32_t layout[4])
{
    static constexpr float kUV[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    static constexpr uint8_t kCorner[4][2] = {{0, 0}, {255, 0}, {255, 255}, {0, 255}}; // (u, v)
    const StreamConstants k = MakeConstants(runtime);
    const int32_t at[4] = {layout[0], layout[1], layout[2], layout[3]};
    Stream(runtime, sink, 4, [&](const FastParticle& p, uint8_t* vertex, uint32_t stride) {
        ParticleValues values;
        Evaluate(k, p, values);
        // The spare fourth floats carry t with the position and the size with the velocity.
        const float first[4] = {values.mPosition[0], values.mPosition[1], values.mPosition[2], values.mT};
        const float second[4] = {values.mVelocity[0], values.mVelocity[1], values.mVelocity[2], values.mSize};
        // Every attribute inside the vertex (the usual layout): written without a check each.
        if (Fits(stride, at[0], 16) && Fits(stride, at[1], 16) && Fits(stride, at[2], 4) &&
            Fits(stride, at[3], kCodes ? 4 : 8)) {
            for (int corner = 0; corner < 4; ++corner, vertex += stride) {
                std::memcpy(vertex + at[0], first, 16);
                std::memcpy(vertex + at[1], second, 16);
                std::memcpy(vertex + at[2], &values.mColour, 4);
                if constexpr (kCodes) {
                    // Byte order is serial high, v, u, serial low: serial 0x0123 at corner 1 gives
                    // 1, 0, 255, 0x23. Only the low 16 bits of the serial are kept, so serials
                    // 65536 apart share a code.
                    const uint8_t code[4] = {uint8_t(p.mSerial >> 8), kCorner[corner][1], kCorner[corner][0],
                                             uint8_t(p.mSerial & 0xFF)};
                    std::memcpy(vertex + at[3], code, 4);
                } else {
                    std::memcpy(vertex + at[3], kUV[corner], 8);
                }
            }
            return;
        }
        // Reached when at least one attribute does not fit: that one is left out at each corner,
        // and those that fit are still written.
        for (int corner = 0; corner < 4; ++corner, vertex += stride) {
            Put(vertex, stride, at[0], first, 16);
            Put(vertex, stride, at[1], second, 16);
            Put(vertex, stride, at[2], &values.mColour, 4);
            if constexpr (kCodes) {
                const uint8_t code[4] = {uint8_t(p.mSerial >> 8), kCorner[corner][1], kCorner[corner][0],
                                         uint8_t(p.mSerial & 0xFF)};
                Put(vertex, stride, at[3], code, 4);
            } else {
                Put(vertex, stride, at[3], kUV[corner], 8);
            }
        }
    });
}

} // namespace

FastParticleWriter* FastParticleWriters()
{
    // One table for the whole process, with all entries null until it is filled. Callers get the
    // table itself, so a change made through the pointer is seen by later lookups.
    static FastParticleWriter table[cFastParticlesRuntime::kWriterCount] = {};
    return table;
}

void InitFastParticleWriters()
{
    FastParticleWriter* table = FastParticleWriters();
    // Running this again also drops whatever was put into the other entries.
    std::fill(table, table + cFastParticlesRuntime::kWriterCount, nullptr);
    table[0] = &WriteAlignedQuads;
    table[1] = &WritePoints;
    table[2] = &WriteExpandable<false>;
    table[3] = &WriteExpandable<true>;
}

FastParticleWriter FindFastParticleWriter(int32_t index)
{
    // Both ends are tested because the index is signed; -1 must not reach the table.
    if (index < 0 || index >= int32_t(cFastParticlesRuntime::kWriterCount))
        return nullptr;
    return FastParticleWriters()[index];
}

} // namespace Plexa
