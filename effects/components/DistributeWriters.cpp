// The vertex streams of a distribute that draws itself: the quad writers of layout kinds 0, 2,
// 3 and 4 (the only entries of the writer table) and the model instance writers. Every writer
// composes each drawn instance with the component's parent transform on a copy and writes
// straight into the sink's block at the element offsets the renderer gave.

#include "effects/components/Distribute.h"

#include "effects/ComponentRegistry.h"
#include "effects/components/ParticleKernels.h"

#include <algorithm>
#include <cstring>

namespace Plexa
{

namespace
{

// Flag bit that makes StreamInstances write a clock-driven value instead of opacity into the
// fourth colour float.
constexpr uint32_t kRandomPhases = 0x10000;
// The corners run round the edge of the quad. kCornerBits in LayoutCentred follows the same order,
// so the two tables must change together.
constexpr float kCorners[4][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};

// The instance carried through the parent: rows, scale and position.
struct Composed
{
    float mRows[3][3];
    float mScale;
    float mPosition[3];
};

// The rows come out without the scale, which is carried beside them. Each writer has to multiply
// by mScale itself or pass it on as its own value.
Composed Compose(const Placement& p, const Transform& parent)
{
    Transform t;
    Transform::Compose(t, p.mTransform, parent);
    Composed c;
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k)
            c.mRows[r][k] = t.mRotation.m[3 * r + k];
    c.mScale = t.mScale;
    std::copy(t.mPosition, t.mPosition + 3, c.mPosition);
    return c;
}

// A negative offset marks an element that the vertex format lacks, and the write is skipped. The
// byte copy also spares the destination any alignment requirement.
void Put(uint8_t* vertex, int32_t offset, const void* data, size_t bytes)
{
    if (offset >= 0)
        std::memcpy(vertex + offset, data, bytes);
}

uint32_t Packed(const Placement& p)
{
    return PackParticleColour(p.mColor, p.mColor[3]);
}

// The half step puts each instance in the middle of its share of the range: with a target of 4,
// index 0 gives 0.125 and index 3 gives 0.875. A target of zero or less gives 0 and avoids the
// division.
float FrameFraction(const Placement& p, int32_t target)
{
    return target > 0 ? (float(p.mIndex) + 0.5f) / float(target) : 0.0f;
}

// Writes quads of the drawn instances through the sink until all are written or it grants
// none; each quad is four vertices of the sink's stride.
template <class Write>
void WriteQuads(const cDistribute& c, IParticleVertexSink& sink, Write write)
{
    const std::vector<Placement>& drawn = c.mPending;
    size_t done = 0;
    while (done < drawn.size()) {
        void* memory = nullptr;
        uint32_t stride = 0;
        const uint32_t left = uint32_t(drawn.size() - done);
        // The request and the grant count quads, not vertices, since every granted unit is filled
        // with 4 * stride bytes. A smaller grant just leads to another round of the loop.
        uint32_t granted = sink.ReserveVertices(left, &memory, &stride);
        if (granted == 0 || !memory)
            return;
        // A grant larger than the request would otherwise index past the end of the drawn list.
        granted = std::min(granted, left);
        auto* bytes = static_cast<uint8_t*>(memory);
        for (uint32_t k = 0; k < granted; ++k)
            write(drawn[done + k], bytes + size_t(k) * 4 * stride, stride);
        // Each block is flushed before the next one is reserved, because the loop reuses nothing
        // from the earlier block.
        sink.Flush();
        done += granted;
    }
}

void Layout0(cDistribute& c, IParticleVertexSink& sink, const int32_t offsets[5])
{
    WriteQuads(c, sink, [&](const Placement& p, uint8_t* quad, uint32_t stride) {
        const Composed t = Compose(p, c.mParent);
        const uint32_t colour = Packed(p);
        for (int v = 0; v < 4; ++v) {
            const float su = kCorners[v][0] * 2.0f - 1.0f, sv = kCorners[v][1] * 2.0f - 1.0f;
            float corner[3];
            // The corner factors are remapped from 0..1 to -1..1, so the position is the quad's
            // centre and the scale is half its side. With unit rows and a scale of 3, a side is 6
            // long and vertex 0 lies 3 back along both rows.
            for (int k = 0; k < 3; ++k)
                corner[k] = t.mPosition[k] + su * t.mRows[0][k] * t.mScale + sv * t.mRows[1][k] * t.mScale;
            uint8_t* vertex = quad + size_t(v) * stride;
            Put(vertex, offsets[0], corner, sizeof(corner));
            Put(vertex, offsets[1], &colour, sizeof(colour));
            Put(vertex, offsets[2], kCorners[v], sizeof(kCorners[v]));
        }
    });
}

// Layouts 2 to 4 share the centre and axis elements; the last element is (u, v) or the
// corner code, and layout 4 adds the first row.
template <int Kind>
void LayoutCentred(cDistribute& c, IParticleVertexSink& sink, const int32_t offsets[5])
{
    WriteQuads(c, sink, [&](const Placement& p, uint8_t* quad, uint32_t stride) {
        const Composed t = Compose(p, c.mParent);
        const float centre[4] = {t.mPosition[0], t.mPosition[1], t.mPosition[2], FrameFraction(p, c.mTarget)};
        const float axis[4] = {t.mRows[2][0], t.mRows[2][1], t.mRows[2][2], t.mScale};
        const uint32_t colour = Packed(p);
        const uint32_t code = DistributeCornerCode(p.mIndex);
        // These bits fill only the two middle bytes, u in bits 16 to 23 and v in bits 8 to 15.
        // DistributeCornerCode uses only the top and bottom bytes, so the OR below loses nothing
        // from either.
        static constexpr uint32_t kCornerBits[4] = {0, 0x00FF0000, 0x00FFFF00, 0x0000FF00};
        for (int v = 0; v < 4; ++v) {
            uint8_t* vertex = quad + size_t(v) * stride;
            Put(vertex, offsets[0], centre, sizeof(centre));
            Put(vertex, offsets[1], axis, sizeof(axis));
            const uint32_t corner = code | kCornerBits[v];
            // The extra row takes element 2 here, which moves the colour to 3 and the corner code
            // to 4. The offsets array must be given in that order for this kind.
            if constexpr (Kind == 4) {
                Put(vertex, offsets[2], t.mRows[0], sizeof(t.mRows[0]));
                Put(vertex, offsets[3], &colour, sizeof(colour));
                Put(vertex, offsets[4], &corner, sizeof(corner));
            } else {
                Put(vertex, offsets[2], &colour, sizeof(colour));
                if constexpr (Kind == 2)
                    Put(vertex, offsets[3], kCorners[v], sizeof(kCorners[v]));
                else
                    Put(vertex, offsets[3], &corner, sizeof(corner));
            }
        }
    });
}

// Writes the records of instances through the instance sink in blocks of at most 2,500.
template <class Record>
void WriteInstances(IModelInstanceSink& sink, size_t total, Record record)
{
    size_t done = 0;
    while (done < total) {
        const uint32_t want = uint32_t(std::min<size_t>(total - done, 2500));
        uint32_t stride = 0;
        // The sink reports no granted count, so a block that is not null must have room for all
        // the records asked for. A total of 6,000 is drawn as 2,500, 2,500 and 1,000.
        ModelInstanceRecord* block = sink.GetInstanceBuffer(want, &stride);
        if (!block)
            return;
        auto* bytes = reinterpret_cast<uint8_t*>(block);
        // A stride of zero means that the records are tightly packed.
        const size_t step = stride ? stride : sizeof(ModelInstanceRecord);
        for (uint32_t k = 0; k < want; ++k)
            record(done + k, *reinterpret_cast<ModelInstanceRecord*>(bytes + k * step));
        sink.DrawInstances();
        done += want;
    }
}

// Rows 0 to 2 hold the scaled rotation and row 3 the position, the layout for row vectors
// multiplied from the left.
void FillMatrix(const Composed& t, ModelInstanceRecord& out)
{
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k)
            out.mMatrix[r][k] = t.mRows[r][k] * t.mScale;
    for (int k = 0; k < 3; ++k)
        out.mMatrix[3][k] = t.mPosition[k];
}

void InitDistributeType(bool starting)
{
    if (!starting)
        return;
    DistributeKernel* table = DistributeKernels();
    // Clearing first leaves null in every slot without a writer, such as slot 1.
    std::fill(table, table + kDistributeKernelSlots, nullptr);
    table[0] = &Layout0;
    table[2] = &LayoutCentred<2>;
    table[3] = &LayoutCentred<3>;
    table[4] = &LayoutCentred<4>;
}

IComponent* CreateDistribute(cDescription* description, int32_t collection)
{
    auto* d = dynamic_cast<DistributeDescription*>(description);
    if (!d)
        return nullptr;
    IComponent* component = new cDistribute(d, collection);
    // The reference is taken before the pointer leaves, so the caller receives a component that is
    // already held.
    component->AddRef();
    return component;
}

} // namespace

// One step of a linear congruential generator, with unsigned arithmetic so that overflow wraps.
// The same index always gives the same code, which keeps an instance's value stable between draws.
// Index 1 gives the state 0x41C67EA6, so 0x41 goes to the bottom byte and 0xC6 to the top one:
// 0xC6000041. Index 0 gives 0.
uint32_t DistributeCornerCode(int32_t index)
{
    const uint32_t state = uint32_t(index) * 1103515245u + 12345u;
    return ((state >> 24) & 0xFFu) | (((state >> 16) & 0xFFu) << 24);
}

void cDistribute::StreamInstances(IModelInstanceSink* sink)
{
    if (!sink || !mDescription)
        return;
    if (mDescription->mFlags & kChildDraws) {
        // Gathers the children's pending instances into one run, so blocks can span several
        // children. The list holds pointers into their vectors, which must not change until the
        // writing ends. This component's parent transform and fade are applied, not the child's.
        std::vector<const Placement*> all;
        for (const cComponentRef& ref : mChildren)
            if (auto* child = dynamic_cast<cDistribute*>(ref.Get()))
                for (const Placement& p : child->mPending)
                    all.push_back(&p);
        WriteInstances(*sink, all.size(), [&](size_t i, ModelInstanceRecord& out) {
            FillMatrix(Compose(*all[i], mParent), out);
            const float* c = all[i]->mColor;
            const float colour[4] = {c[0], c[1], c[2], c[3] * mFade};
            std::memcpy(out.mColor, colour, sizeof(colour));
        });
        return;
    }
    const bool phases = (mDescription->mFlags & kRandomPhases) != 0;
    WriteInstances(*sink, mPending.size(), [&](size_t i, ModelInstanceRecord& out) {
        const Placement& p = mPending[i];
        FillMatrix(Compose(p, mParent), out);
        // With phases on, the instance's alpha becomes an offset against the clock and the result
        // may leave 0..1: fade 1, alpha 0.5 and clock 10 give -0.1 + 2 = 1.9.
        const float a = phases ? -0.2f * mFade * p.mColor[3] + 0.2f * mClock : p.mColor[3] * mFade;
        const float colour[4] = {p.mColor[0], p.mColor[1], p.mColor[2], a};
        std::memcpy(out.mColor, colour, sizeof(colour));
    });
    ++mStreamCounter;
}

// Only stores the two callbacks; the writer table stays unfilled until initType is called with
// true.
void RegisterDistributeRuntime()
{
    ComponentTypeRegistration& entry = ComponentTypes()[DistributeDescription::kComponentType];
    entry.initType = &InitDistributeType;
    entry.createInstanceInCollection = &CreateDistribute;
}

} // namespace Plexa
