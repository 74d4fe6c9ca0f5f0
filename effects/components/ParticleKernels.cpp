/*
 * Turns an emitter's particles into quad vertices or model instances for drawing.
 * InitParticlesModule fills the table from which FindParticleKernel serves the quad kernels. Such
 * a kernel builds one QuadSetup per draw, then StreamQuads reserves room in the sink and walks the
 * particle list, while ComputeQuad works out position, size, colour and axes and the kernel writes
 * four vertices. StreamModelInstances is a separate route that fills matrix records. Particles are
 * only read here, never changed.
 */
#include "effects/components/ParticleKernels.h"

#include "effects/components/ParticleTiles.h"
#include "effects/core/EffectMaths.h"
#include "graphics/core/maths/Vector.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Plexa
{

namespace
{


// Indexed by kernel kind. Entries are null until InitParticlesModule has run, and kinds without a
// kernel stay null afterwards, so callers of FindParticleKernel have to test the result.
ParticleKernel gKernels[kParticleKernelSlots] = {};

float Dot(const float a[3], const float b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// p by the rotation rows (when flagged).
void Rotate(const Transform& t, float p[3])
{
    if (!(t.mFlags & Transform::kFlagRotation))
        return;
    const float* m = t.mRotation.m;
    // A row vector times the matrix. The result is collected apart from p because each component
    // needs all three old ones.
    const float out[3] = {p[0] * m[0] + p[1] * m[3] + p[2] * m[6], p[0] * m[1] + p[1] * m[4] + p[2] * m[7],
                          p[0] * m[2] + p[1] * m[5] + p[2] * m[8]};
    std::memcpy(p, out, sizeof(out));
}

} // namespace

void InitParticlesModule()
{
    // Clearing first makes a repeated call give the same table. Slot 1 is not filled below and
    // stays null.
    std::fill(std::begin(gKernels), std::end(gKernels), nullptr);
    gKernels[0] = &StreamQuadsExpanded;
    gKernels[2] = &StreamQuadsCentred;
    gKernels[3] = &StreamQuadsCentredPacked;
}

ParticleKernel FindParticleKernel(uint32_t kind) { return kind < kParticleKernelSlots ? gKernels[kind] : nullptr; }

namespace
{

// What every quad kernel computes for one particle before it writes its vertices.
struct QuadParticle
{
    float mT;
    // Height divided by width; it scales only the mU side of the quad.
    float mAspect;
    float mSize;
    float mPosition[3];
    uint32_t mColour;
    // Height axis of the quad in world space.
    float mU[3];
    // Width axis. Stretching can make it longer than unit length, while mU is not lengthened.
    float mR[3];
};

// Screen-edge fades: floor = byte / 255, ramp = byte x 16 / 255; skipped when both ramps are 0.
struct EdgeFade
{
    // The bytes are alpha ramp, alpha floor, size ramp and size floor. A ramp byte of 255 gives
    // 16, so with a floor of 0 full strength is reached 1/16 of the way from the edge to the
    // centre.
    explicit EdgeFade(const uint8_t bytes[4])
        : mAlphaRamp(float(bytes[0]) * 16.0f / 255.0f), mAlphaFloor(float(bytes[1]) / 255.0f),
          mSizeRamp(float(bytes[2]) * 16.0f / 255.0f), mSizeFloor(float(bytes[3]) / 255.0f),
          mOn(bytes[0] != 0 || bytes[2] != 0)
    {
    }
    float mAlphaRamp, mAlphaFloor, mSizeRamp, mSizeFloor;
    bool mOn;
};

// Work shared by all particles of a draw. Description, emitter and world must be present; only the
// view may be null.
struct QuadSetup
{
    explicit QuadSetup(const ParticleStreamInput& input) : mFade(input.mDescription->mEdgeFade)
    {
        const ParticlesDescription& d = *input.mDescription;
        BillboardView view;
        if (input.mView) {
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c)
                    view.mCameraRows[r][c] = input.mView->mCameraRows.Row(r)[c];
            for (int c = 0; c < 3; ++c)
                view.mFixedDirection[c] = input.mView->mFixedDirection[c];
            std::memcpy(mCamera, input.mView->mCameraPosition, sizeof(mCamera));
        } else {
            // Without a view the camera looks along Y: right X, up Z.
            view.mCameraRows[1] = {0.0f, 1.0f, 0.0f};
            view.mCameraRows[2] = {0.0f, 0.0f, 1.0f};
        }
        float direction[3];
        for (int i = 0; i < 3; ++i)
            direction[i] = (d.mEmitDirMin[i] + d.mEmitDirMax[i]) * 0.5f;
        // mSecond is passed before mFirst. ComputeQuad takes mSecond as the width axis and mFirst
        // as the height axis, so exchanging them would lay the quads on their side.
        BillboardAxes(d.mAlignMode, *input.mEmitter, *input.mWorld, direction, view, mSecond, mFirst);
        // In this mode the axes depend on where the particle is, so ComputeQuad works them out
        // again for each one.
        mFacingCamera = d.mAlignMode == 8;
    }
    float mFirst[3] = {1.0f, 0.0f, 0.0f};
    float mSecond[3] = {0.0f, 0.0f, 1.0f};
    EdgeFade mFade;
    float mCamera[3] = {0.0f, 0.0f, 0.0f};
    bool mFacingCamera = false;
};

// Warp, waves and the loop box, in simulation space around the emitter.
void Displace(const ParticleStreamInput& input, float p[3], float colour[3], float& alpha)
{
    const ParticlesDescription& d = *input.mDescription;
    const float* o = input.mEmitter->mPosition;
    // Twists the particles about the Z line through the emitter. The angle is in radians and grows
    // with height, or with distance from that line when flagged: warp 0.5 at height 2 turns by 1.
    if (d.mWarp != 0.0f) {
        const float r[3] = {p[0] - o[0], p[1] - o[1], p[2] - o[2]};
        const float angle = d.Has(ParticlesDescription::kWarpByDistance) ? d.mWarp * std::sqrt(r[0] * r[0] + r[1] * r[1])
                                                                          : d.mWarp * r[2];
        const float cs = std::cos(angle), sn = std::sin(angle);
        p[0] = r[0] * cs - r[1] * sn + o[0];
        p[1] = r[0] * sn + r[1] * cs + o[1];
    }
    ApplyWaveOffsets(d.mWaves, input.mClock, o, p);
    if (d.Has(ParticlesDescription::kLoopBox)) {
        const float* boxMin = &d.mSourceBoxMin[0];
        const float* boxMax = &d.mSourceBoxMax[0];
        const float* row1 = input.mEmitter->mRotation.Row(1);
        float frac[3];
        // Wraps each axis into the box. With a box from -2 to 2, an offset of 3 gives 5 / 4 =
        // 1.25, keeps 0.25 and ends at -1. An axis without extent puts the particle at the box
        // minimum.
        for (int i = 0; i < 3; ++i) {
            const float extent = boxMax[i] - boxMin[i];
            const float f = extent != 0.0f ? (p[i] - o[i] - boxMin[i]) / extent : 0.0f;
            frac[i] = f - std::floor(f);
        }
        // Position in the box along the emitter's Y row, with 0.5 at the centre. For a turned
        // emitter the corners can fall outside 0 to 1, hence the clamp before the curves are
        // sampled.
        const float g = row1[0] * (frac[0] - 0.5f) + row1[1] * (frac[1] - 0.5f) + row1[2] * (frac[2] - 0.5f) + 0.5f;
        const float u = std::clamp(g, 0.0f, 1.0f);
        if (!d.mLoopBoxColorCurve.empty()) {
            const Float3 c = SampleColorCurve(d.mLoopBoxColorCurve, u);
            for (int i = 0; i < 3; ++i)
                colour[i] *= c[i];
        }
        if (!d.mLoopBoxAlphaCurve.empty())
            alpha *= SampleCurve(d.mLoopBoxAlphaCurve, u);
        for (int i = 0; i < 3; ++i)
            p[i] = o[i] + boxMin[i] + (boxMax[i] - boxMin[i]) * frac[i];
    }
}

// Expects p in world space, since it goes straight through the view projection.
void FadeAtEdges(const ParticleStreamInput& input, const EdgeFade& fade, const float p[3], float& size, float& alpha)
{
    if (!fade.mOn || !input.mView)
        return;
    const float* m = input.mView->mViewProjection.m;
    const float x = p[0] * m[0] + p[1] * m[4] + p[2] * m[8] + m[12];
    const float y = p[0] * m[1] + p[1] * m[5] + p[2] * m[9] + m[13];
    const float w = p[0] * m[3] + p[1] * m[7] + p[2] * m[11] + m[15];
    // D is 1 at the centre of the screen and 0 at its nearest edge: x / w = 0.75 and y / w = 0.2
    // give 0.25. A w of 0 counts as being at the edge.
    const float D = w != 0.0f ? 1.0f - std::max(std::fabs(x / w), std::fabs(y / w)) : 0.0f;
    if (D > 0.0f) {
        alpha *= std::min(1.0f, fade.mAlphaRamp * D + fade.mAlphaFloor);
        size *= std::min(1.0f, fade.mSizeRamp * D + fade.mSizeFloor);
    } else {
        // On the edge or beyond it only the floors remain, which is also where the ramps arrive at
        // D = 0, so there is no jump.
        alpha *= fade.mAlphaFloor;
        size *= fade.mSizeFloor;
    }
}

// The order matters. Displacement works in simulation space, then the world transform is applied,
// and the edge fades come after it because they need the world position. The colour is packed only
// once both have had their say on alpha.
void ComputeQuad(const ParticleStreamInput& input, const QuadSetup& setup, const Particle& p, QuadParticle& q)
{
    const EdgeFade& fade = setup.mFade;
    const ParticlesDescription& d = *input.mDescription;
    const Transform& world = *input.mWorld;
    // A particle without a life counts as finished, which also avoids dividing by zero.
    q.mT = p.mLife > 0.0f ? std::min(p.mAge / p.mLife, 1.0f) : 1.0f;
    const float t = q.mT;
    q.mAspect = SampleCurve(d.mAspectCurve, t) * p.mAspect;
    q.mSize = p.mSize * input.mDrawSizeScale * SampleCurve(d.mSizeCurve, t);
    // Measured in turns, so 0.25 is a quarter turn; the change to radians follows below.
    const float rotation = SampleCurve(d.mRotateCurve, t) * p.mRotation + d.mRotateOffset;
    const Float3 curveColour = SampleColorCurve(d.mColorCurve, t);
    float colour[3];
    for (int c = 0; c < 3; ++c)
        colour[c] = curveColour[c] * p.mColor[c] * input.mDrawColourScale[c];
    float alpha = SampleCurve(d.mAlphaCurve, t) * p.mAlpha * input.mDrawAlphaScale;

    std::memcpy(q.mPosition, p.mPosition, sizeof(q.mPosition));
    Displace(input, q.mPosition, colour, alpha);
    Rotate(world, q.mPosition);
    for (int c = 0; c < 3; ++c)
        q.mPosition[c] = q.mPosition[c] * world.mScale + world.mPosition[c];
    q.mSize *= world.mScale;
    FadeAtEdges(input, fade, q.mPosition, q.mSize, alpha);
    q.mColour = PackParticleColour(colour, alpha);

    float* U = q.mU;
    float* R = q.mR;
    std::memcpy(U, setup.mFirst, sizeof(q.mU));
    std::memcpy(R, setup.mSecond, sizeof(q.mR));
    // Two cross products make both axes perpendicular to the line from the camera to the particle.
    // The small term under the root prevents division by zero when the particle sits on the
    // camera; the axes then become zero and the quad vanishes.
    if (setup.mFacingCamera) {
        const float dv[3] = {q.mPosition[0] - setup.mCamera[0], q.mPosition[1] - setup.mCamera[1],
                             q.mPosition[2] - setup.mCamera[2]};
        float n[3];
        Vector3Cross(n, dv, R);
        float l = std::sqrt(Dot(n, n) + 1e-8f);
        for (int k = 0; k < 3; ++k)
            U[k] = n[k] / l;
        Vector3Cross(n, U, dv);
        l = std::sqrt(Dot(n, n) + 1e-8f);
        for (int k = 0; k < 3; ++k)
            R[k] = n[k] / l;
    }
    if (d.mStretch != 0.0f) {
        float v[3] = {p.mVelocity[0], p.mVelocity[1], p.mVelocity[2]};
        Rotate(world, v);
        // The velocity within the plane of the quad. R is turned to follow it and U stays at right
        // angles.
        const float a = Dot(v, R), b = Dot(v, U);
        const float L = std::sqrt(a * a + b * b);
        // A particle at rest, or one flying straight through the plane of the quad, gives no
        // direction to follow and keeps its axes.
        if (L > 1e-6f) {
            const float s = a / L, c = b / L;
            float R2[3], U2[3];
            for (int k = 0; k < 3; ++k) {
                R2[k] = R[k] * s + U[k] * c;
                U2[k] = U[k] * s - R[k] * c;
            }
            // Only speeds above mStretch lengthen the quad: with mStretch 2, a speed of 6 makes it
            // three times as wide and a speed of 1 leaves it alone.
            if (d.mStretch < L)
                for (float& x : R2)
                    x *= L / d.mStretch;
            std::memcpy(R, R2, sizeof(R2));
            std::memcpy(U, U2, sizeof(U2));
        }
    }
    if (std::fabs(rotation) > 1e-6f) {
        const float theta = kTwoPi * rotation;
        const float cs = FastCos(theta), sn = FastSin(theta);
        // Each new axis needs both old ones, so neither may be overwritten before both are done.
        float R2[3], U2[3];
        for (int k = 0; k < 3; ++k) {
            R2[k] = R[k] * cs - U[k] * sn;
            U2[k] = U[k] * cs + R[k] * sn;
        }
        std::memcpy(R, R2, sizeof(R2));
        std::memcpy(U, U2, sizeof(U2));
    }
}

// The stream loop: whole particles reserved, oldest first, until done or the sink grants none.
template <class WriteParticle>
void StreamQuads(const ParticleStreamInput& input, IParticleVertexSink& sink, WriteParticle write)
{
    int32_t remaining = input.mParticles->Count();
    const Particle* p = input.mParticles->Head();
    // The count ends the loop normally; the pointer test covers a list that is shorter than its
    // count.
    while (remaining > 0 && p) {
        void* memory = nullptr;
        uint32_t stride = 0;
        // The sink may grant less than was asked for. With grants of up to 400, 1000 particles go
        // out as 400, 400 and 200, with a Flush after each part.
        const uint32_t granted = sink.ReserveVertices(uint32_t(remaining), &memory, &stride);
        if (granted == 0 || !memory)
            return; // the sink has no room left this draw
        auto* out = static_cast<uint8_t*>(memory);
        // The stride is for one vertex, and each particle takes four.
        for (uint32_t i = 0; i < granted && p; ++i, p = p->mNext, out += 4 * size_t(stride))
            write(*p, out, stride);
        remaining -= int32_t(granted);
        sink.Flush();
    }
}

} // namespace

void StreamQuadsExpanded(const ParticleStreamInput& input, IParticleVertexSink& sink)
{
    const ParticlesDescription& d = *input.mDescription;
    const ParticleTiles tiles(d.mFramesU, d.mFramesV);
    const QuadSetup setup(input);
    const int32_t* layout = input.mLayout;
    StreamQuads(input, sink, [&](const Particle& p, uint8_t* out, uint32_t stride) {
        QuadParticle q;
        ComputeQuad(input, setup, p, q);
        float W[3], H[3], base[3];
        for (int k = 0; k < 3; ++k) {
            W[k] = q.mR[k] * q.mSize;
            H[k] = q.mU[k] * q.mSize * q.mAspect;
            // Half of each side is taken off so that the quad is centred on the particle: a width
            // of 2 and a height of 4 start at -1 and -2.
            base[k] = q.mPosition[k] - (W[k] + H[k]) * 0.5f;
        }
        float corners[4][3];
        for (int k = 0; k < 3; ++k) {
            corners[0][k] = base[k] + W[k];
            corners[1][k] = base[k];
            corners[2][k] = base[k] + H[k];
            corners[3][k] = base[k] + H[k] + W[k];
        }
        float uv[4][2];
        tiles.Corners(ParticleTiles::TileAt(d.mFrameRate, p.mAge, d.mFrameStep, p.mFirstTile), uv);
        // Corner and texture coordinate share the index v, so the two arrays have to keep the same
        // corner order.
        for (int v = 0; v < 4; ++v, out += stride) {
            std::memcpy(out + layout[0], corners[v], sizeof(corners[v]));
            std::memcpy(out + layout[1], &q.mColour, sizeof(q.mColour));
            std::memcpy(out + layout[2], uv[v], sizeof(uv[v]));
        }
    });
}

namespace
{

// Leaves the corners to whatever reads the vertices: all four carry the same centre, width axis,
// size and colour, and differ only in the corner value. mU and mAspect are computed but not
// written.
template <bool kPacked>
void StreamCentred(const ParticleStreamInput& input, IParticleVertexSink& sink)
{
    const QuadSetup setup(input);
    const int32_t* layout = input.mLayout;
    static constexpr float kCorners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // The corners of kCorners in the same order, with x in bits 16 to 23 and y in bits 8 to 15.
    static constexpr uint32_t kPackedCorners[4] = {0x000000u, 0xFF0000u, 0xFFFF00u, 0x00FF00u};
    StreamQuads(input, sink, [&](const Particle& p, uint8_t* out, uint32_t stride) {
        QuadParticle q;
        ComputeQuad(input, setup, p, q);
        const float centre[4] = {q.mPosition[0], q.mPosition[1], q.mPosition[2], q.mT};
        const float axis[4] = {q.mR[0] * q.mSize, q.mR[1] * q.mSize, q.mR[2] * q.mSize, q.mSize};
        for (int v = 0; v < 4; ++v, out += stride) {
            std::memcpy(out + layout[0], centre, sizeof(centre));
            std::memcpy(out + layout[1], axis, sizeof(axis));
            std::memcpy(out + layout[2], &q.mColour, sizeof(q.mColour));
            if constexpr (kPacked) {
                // The tile goes into the top byte: tile 5 at the second corner gives 0x05FF0000.
                const uint32_t corner = (uint32_t(p.mFirstTile) << 24) | kPackedCorners[v];
                std::memcpy(out + layout[3], &corner, sizeof(corner));
            } else {
                std::memcpy(out + layout[3], kCorners[v], sizeof(kCorners[v]));
            }
        }
    });
}

} // namespace

void StreamQuadsCentred(const ParticleStreamInput& input, IParticleVertexSink& sink)
{
    StreamCentred<false>(input, sink);
}

void StreamQuadsCentredPacked(const ParticleStreamInput& input, IParticleVertexSink& sink)
{
    StreamCentred<true>(input, sink);
}

// Works like StreamQuads but writes one matrix and colour per particle. Displace and FadeAtEdges
// are not used, so warp, waves, loop box and edge fades have no effect on models.
void StreamModelInstances(const ParticleStreamInput& input, IModelInstanceSink& sink)
{
    const ParticlesDescription& d = *input.mDescription;
    const Transform& world = *input.mWorld;
    int32_t remaining = input.mParticles->Count();
    const Particle* p = input.mParticles->Head();
    while (remaining > 0 && p) {
        uint32_t stride = 0;
        ModelInstanceRecord* records = sink.GetInstanceBuffer(uint32_t(remaining), &stride);
        // With a stride below the record size, neighbouring records would overwrite each other.
        if (!records || stride < sizeof(ModelInstanceRecord))
            return;
        // The sink reports no count, so its buffer must have room for this many records. 6000
        // particles go out as 2500, 2500 and 1000.
        const uint32_t granted = std::min<uint32_t>(uint32_t(remaining), 2500u);
        auto* out = reinterpret_cast<uint8_t*>(records);
        for (uint32_t i = 0; i < granted && p; ++i, p = p->mNext, out += stride) {
            const float t = p->mLife > 0.0f ? std::min(p->mAge / p->mLife, 1.0f) : 1.0f;
            const Float3 curveColour = SampleColorCurve(d.mColorCurve, t);
            ModelInstanceRecord record{};
            for (int c = 0; c < 3; ++c)
                record.mColor[c] = curveColour[c] * p->mColor[c] * input.mDrawColourScale[c];
            record.mColor[3] = SampleCurve(d.mAlphaCurve, t) * p->mAlpha * input.mDrawAlphaScale;
            const float size = SampleCurve(d.mSizeCurve, t) * p->mSize * input.mDrawSizeScale;

            Transform particle;
            particle.SetPosition(p->mPosition);
            particle.SetScale(size);
            if (d.mAlignMode >= 2 && d.mAlignMode <= 4) {
                // The model's axis of the mode along the direction of flight.
                float dir[3] = {p->mVelocity[0], p->mVelocity[1], p->mVelocity[2]};
                const float length = std::sqrt(Dot(dir, dir));
                if (length > 0.0f)
                    for (float& x : dir)
                        x /= length;
                Matrix3 rotation;
                if (d.mAlignMode == 2)
                    AlignX(rotation, dir);
                else if (d.mAlignMode == 3)
                    AlignY(rotation, dir);
                else
                    AlignZ(rotation, dir);
                particle.SetRotation(rotation);
            }
            const float turn = SampleCurve(d.mRotateCurve, t) * p->mRotation + d.mRotateOffset;
            if (turn != 0.0f)
                particle.RotateZ(kTwoPi * turn);
            // The world transform joins last, because position, alignment and turn are all given
            // in simulation space.
            particle.ConcatParent(world);
            Matrix4 m;
            particle.ToMatrix4(m);
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 4; ++c)
                    record.mMatrix[r][c] = m.m[r * 4 + c];
            // Copying bytes works for any stride, even one that leaves the address unaligned for
            // the record.
            std::memcpy(out, &record, sizeof(record));
        }
        remaining -= int32_t(granted);
        sink.DrawInstances();
    }
}

} // namespace Plexa
