// The skinned projection kernels against one loop that decides the three formats per vertex on
// the same data, and the skin's batched drawing against writing the same vertices straight into
// a ring.
#include "app/kernel/render/MeshData.h"
#include "editor/model/EditorSkinPart.h"
#include "editor/parts/bake/ProjectionKernels.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// One kernel call projects kTuples corners, each picking its rows from streams of kItems entries.
constexpr uint32_t kTuples = 100000;
constexpr uint32_t kItems = 4096;

struct BenchSet
{
    cMeshData set;
    RefCountedArray positions, normals, palette;
    std::vector<VertexTuple> tuples;

    // The seed is fixed, so the kernel and the per-vertex loop get identical data for the same
    // index type. Stream 0 holds the bone indices and stream 1 the weights.
    explicit BenchSet(int32_t indexType, int32_t weightType)
    {
        // The reference taken here is never given back, because set is a member and is destroyed
        // with the BenchSet, not through Release.
        set.AddRef();
        ResizeStreams(set.mStreams, 3);
        std::mt19937 random(7);
        std::uniform_real_distribution<float> unit(-1, 1);
        auto fill = [&](RefCountedArray& array, uint16_t size) {
            array.Allocate(kItems, size);
            for (uint32_t i = 0; i < kItems; ++i)
                for (uint16_t b = 0; b < size; ++b)
                    array.At(i)[b] = uint8_t(random());
        };
        // Twelve bytes are three floats. The arrays hand out byte pointers, so values go in and
        // out by memcpy, which needs no alignment.
        positions.Allocate(kItems, 12);
        normals.Allocate(kItems, 12);
        for (uint32_t i = 0; i < kItems; ++i)
            for (int a = 0; a < 3; ++a) {
                const float p = unit(random), n = unit(random);
                std::memcpy(positions.At(i) + 4 * a, &p, 4);
                std::memcpy(normals.At(i) + 4 * a, &n, 4);
            }
        // One row of 12 floats per bone. Stored indices are divided by 3 to get the bone, so the
        // largest byte, 255, gives bone 85 and 86 rows are just enough.
        palette.Allocate(86, 48);
        for (uint32_t i = 0; i < 86; ++i)
            for (int e = 0; e < 12; ++e) {
                const float v = unit(random);
                std::memcpy(palette.At(i) + 4 * e, &v, 4);
            }
        set.mStreams[0].mType = indexType;
        fill(set.mStreams[0].mData, indexType == kTypeShort4 ? 8 : 4);
        // Random 16-bit values could reach 65535 / 3 = 21845, far past the palette. They are
        // overwritten with values up to 254, so the highest bone read is 84.
        if (indexType == kTypeShort4 || indexType == kTypeShort2)
            for (uint32_t i = 0; i < kItems; ++i)
                for (int k = 0; k < (indexType == kTypeShort4 ? 4 : 2); ++k) {
                    const uint16_t v = uint16_t(random() % 255);
                    std::memcpy(set.mStreams[0].mData.At(i) + 2 * k, &v, 2);
                }
        // Each row is four floats whatever the weight kind, which is wide enough for all of them.
        // The byte kind reads the first four bytes of the same row: 0.25f is 0x3E800000, so on a
        // little-endian machine it sees 0, 0, 128 and 62.
        set.mStreams[1].mType = weightType;
        set.mStreams[1].mData.Allocate(kItems, 16);
        for (uint32_t i = 0; i < kItems; ++i)
            for (int k = 0; k < 4; ++k) {
                const float w = 0.25f;
                std::memcpy(set.mStreams[1].mData.At(i) + 4 * k, &w, 4);
            }
        // All four row numbers stay below kItems and are drawn independently, so neighbouring
        // corners read scattered rows.
        tuples.resize(kTuples);
        for (VertexTuple& t : tuples)
            t = {uint32_t(random() % kItems), uint32_t(random() % kItems), uint32_t(random() % kItems),
                 uint32_t(random() % kItems), 0, 0};
    }
};

void RunKernel(benchmark::State& state, int32_t variant, int32_t kind, int32_t indexType)
{
    BenchSet data(indexType, kTypeVector4);
    std::vector<float> out(2 * kTuples);
    // The choice of variant, weight kind and index format is made once, outside the timed loop;
    // the per-vertex version repeats it for each corner.
    const SkinProjectUVsFunction kernel = GetSkinProjectUVs(variant, kind, indexType);
    const UVProjectionParams params{0.5f, 0.25f, 0.1f, 0.2f};
    BakeSettings settings;
    for (auto _ : state) {
        kernel(out.data(), kTuples, data.set, data.tuples.data(), data.positions, data.normals, params, settings, 0, 1,
               data.palette);
        benchmark::DoNotOptimize(out.data());
    }
    // Counts corners, so the reported rate can be compared directly between the two versions.
    state.SetItemsProcessed(int64_t(state.iterations()) * kTuples);
}

// The same work with the formats decided for every vertex.
void RunPerVertexTests(benchmark::State& state, int32_t variant, int32_t kind, int32_t indexType)
{
    BenchSet data(indexType, kTypeVector4);
    std::vector<float> out(2 * kTuples);
    const UVProjectionParams params{0.5f, 0.25f, 0.1f, 0.2f};
    BakeSettings settings;
    for (auto _ : state) {
        const RefCountedArray& indices = data.set.mStreams[0].mData;
        const RefCountedArray& weights = data.set.mStreams[1].mData;
        for (uint32_t t = 0; t < kTuples; ++t) {
            const VertexTuple& tuple = data.tuples[t];
            // The zeros matter for Short2, which fills only two entries: with three or four
            // weights the remaining ones then read palette row 0 instead of garbage.
            uint32_t bones[4] = {0, 0, 0, 0};
            const uint8_t* at = indices.At(tuple.mBlendIndices);
            // All formats store three times the bone number. The shorts are put together low byte
            // first: bytes 252 and 0 give 252, which is bone 84. The default case is Short4, the
            // only other type registered.
            switch (indexType) {
            case kTypeUbyte4:
                for (int i = 0; i < 4; ++i)
                    bones[i] = at[i] / 3u;
                break;
            case kTypeShort2:
                for (int i = 0; i < 2; ++i)
                    bones[i] = uint32_t(at[2 * i] | at[2 * i + 1] << 8) / 3u;
                break;
            default:
                for (int i = 0; i < 4; ++i)
                    bones[i] = uint32_t(at[2 * i] | at[2 * i + 1] << 8) / 3u;
            }
            // With a single bone the weight stream is not read at all: the full weight stays on
            // the first bone and count stays 1.
            float w[4] = {1, 0, 0, 0};
            int count = 1;
            switch (kind) {
            case kWeightsFloat2: count = 2; break;
            case kWeightsFloat3: count = 3; break;
            case kWeightsUByte4N:
            case kWeightsFloat4: count = 4; break;
            default: break;
            }
            // Bytes are scaled to fractions one by one; the float kinds copy just count floats, so
            // the unused weights keep their zeros.
            if (kind == kWeightsUByte4N)
                for (int i = 0; i < 4; ++i)
                    w[i] = float(weights.At(tuple.mWeights)[i]) * kUByteWeightScale;
            else if (count > 1)
                std::memcpy(w, weights.At(tuple.mWeights), size_t(count) * 4);
            // Only the two box variants project by the normal. The others skin this constant one,
            // so the skinning functions always get a defined input.
            float p[3], n[3] = {0, 0, 1}, posed[3], posedNormal[3];
            std::memcpy(p, data.positions.At(tuple.mPosition), 12);
            if (variant == kUVBox)
                std::memcpy(n, data.normals.At(tuple.mNormal), 12);
            else if (variant == kUVBoxPacked)
                ReadPackedNormal(n, data.normals, tuple.mNormal);
            switch (count) {
            case 1: SkinVertex1(posed, posedNormal, p, n, w, bones, data.palette); break;
            case 2: SkinVertex2(posed, posedNormal, p, n, w, bones, data.palette); break;
            case 3: SkinVertex3(posed, posedNormal, p, n, w, bones, data.palette); break;
            default: SkinVertex4(posed, posedNormal, p, n, w, bones, data.palette); break;
            }
            float* uv = out.data() + 2 * size_t(t);
            switch (variant) {
            case kUVBox:
            case kUVBoxPacked: ProjectBoxUV(uv, posed, posedNormal, params, settings); break;
            case kUVCylinderZ:
            case kUVRadialXY:
            case kUVCylinderX:
            case kUVCylinderY: {
                // All four round variants share this formula, the distance and angle around the
                // offset point: d1 = 3 and d2 = 4 give r = 5 and an angle of acos(0.6), about
                // 0.927.
                const long double d1 = (long double)posed[0] - params.mOffsetA;
                const long double d2 = (long double)posed[1] - params.mOffsetB;
                const long double r = std::sqrt(d1 * d1 + d2 * d2);
                // A vertex exactly on the offset point has r = 0, and d1 / r would be 0 / 0; the
                // angle is taken as 0 there.
                const long double theta = r > 0 ? std::acos(d1 / r) : 0.0L;
                uv[0] = float(theta * params.mScaleU * kCylinderAngleScale) * settings.mCoordinateScale;
                uv[1] = (1 - params.mScaleV * float(r)) * settings.mCoordinateScale;
                break;
            }
            // The three planar variants end up here. V is flipped: an inner value of 0.25 becomes
            // 0.75 before the coordinate scale.
            default:
                uv[0] = (params.mScaleU * posed[0] + params.mOffsetA) * settings.mCoordinateScale;
                uv[1] = (1 - (params.mOffsetB + params.mScaleV * posed[1])) * settings.mCoordinateScale;
            }
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kTuples);
}

// The lambda is called as this constant is initialised, which registers the cases before main runs
// them. The stored 0 has no meaning of its own.
const int kRegistered = [] {
    // Both name lists are indexed by the enum values, so they must keep the enums' order and
    // length; a new variant or weight kind needs its name added here, or the loop reads past the
    // end.
    const char* variants[] = {"PlanarXY", "PlanarXZ", "PlanarYZ", "Box", "CylinderZ",
                              "RadialXY", "CylinderX", "CylinderY", "BoxPacked"};
    const char* kinds[] = {"Single", "Float2", "Float3", "UByte4N", "Float4"};
    for (int32_t v = 0; v < kUVProjectionVariantCount; ++v)
        for (int32_t k = 0; k < kUVWeightKindCount; ++k)
            for (int32_t i = kTypeUbyte4; i <= kTypeShort4; ++i) {
                // Both versions get the same ending, so the results of a pair can be matched by
                // name.
                const std::string name = std::string(variants[v]) + "/" + kinds[k] + "/" + std::to_string(i);
                // 270 cases: a tenth of a second each keeps the program's run short, and a case
                // of 1 to 15 ms still runs for several iterations.
                benchmark::RegisterBenchmark(("SkinProjectUVs/" + name).c_str(), RunKernel, v, k, i)->MinTime(0.1);
                benchmark::RegisterBenchmark(("PerVertexFormats/" + name).c_str(), RunPerVertexTests, v, k, i)
                    ->MinTime(0.1);
            }
    return 0;
}();

// A ring in memory, as large as the graphics core's default.
class MemoryRing final : public ISkinVertexRing
{
public:
    // The buffer has 262,144 floats, or 1,048,576 bytes; at a stride of 24 that makes 43,690
    // vertices.
    uint32_t GetCapacity(uint32_t stride) override { return uint32_t(mData.size() * 4 / stride); }
    // Every batch starts at the same address and overwrites the one before. The count is not
    // checked, so callers must keep to GetCapacity.
    float* Begin(uint32_t) override { return mData.data(); }
    // Makes the compiler treat the written vertices as read here; otherwise it could drop stores
    // that the next batch overwrites.
    void Submit(cDrawStatistics*) override { benchmark::ClobberMemory(); }
    // The parentheses matter: in braces the number would be taken as the vector's single element,
    // not its size.
    std::vector<float> mData = std::vector<float>(1 << 18);
};

struct SkinData
{
    std::vector<float> positions, normals;
    std::vector<uint32_t> positionIndices, normalIndices;
    // 300,000 corners make 100,000 triangles over 50,000 positions and normals. The seed is fixed,
    // so both skin benchmarks draw the same mesh.
    SkinData()
    {
        std::mt19937 random(3);
        positions.resize(3 * 50000);
        normals.resize(3 * 50000);
        for (float& f : positions)
            f = float(random() % 1000) * 0.001f;
        for (float& f : normals)
            f = float(random() % 1000) * 0.001f;
        positionIndices.resize(300000);
        normalIndices.resize(300000);
        for (size_t i = 0; i < positionIndices.size(); ++i) {
            positionIndices[i] = uint32_t(random() % 50000);
            normalIndices[i] = uint32_t(random() % 50000);
        }
    }
};

void SkinDispatch(benchmark::State& state)
{
    SkinData data;
    auto* skin = new cOVEditorSkinPart;
    skin->AddRef();
    // The skin gets bare pointers into data, which therefore has to stay alive and unchanged until
    // the Release below. The counts are in vectors, not floats: 50000, not 150000.
    skin->mSkin = {data.positions.data(), 50000, data.normals.data(), 50000, data.positionIndices.data(),
                   data.normalIndices.data(), uint32_t(data.positionIndices.size())};
    skin->mbHasSkin = true;
    skin->mbInflate = true;
    MemoryRing ring;
    for (auto _ : state)
        benchmark::DoNotOptimize(skin->DrawSkin(ring, nullptr));
    // Counts triangles, 300,000 corners / 3, as StraightIntoRing does.
    state.SetItemsProcessed(int64_t(state.iterations()) * 100000);
    skin->Release();
}
BENCHMARK(SkinDispatch);

void StraightIntoRing(benchmark::State& state)
{
    SkinData data;
    MemoryRing ring;
    // Rounded down to whole triangles so that none is split between batches: 43,690 becomes
    // 43,689.
    const uint32_t batch = ring.GetCapacity(24) / 3 * 3;
    const uint32_t n = uint32_t(data.positionIndices.size());
    for (auto _ : state) {
        // 300,000 corners take seven batches, six full ones and a last one of 37,866.
        for (uint32_t first = 0; first < n; first += batch) {
            const uint32_t count = std::min(batch, n - first);
            float* out = ring.Begin(count);
            for (uint32_t k = 0; k < count; ++k) {
                const float* p = &data.positions[3 * size_t(data.positionIndices[first + k])];
                const float* q = &data.normals[3 * size_t(data.normalIndices[first + k])];
                for (int a = 0; a < 3; ++a) {
                    // Six floats a vertex, the 24 bytes of the stride: the position pushed out
                    // along the normal, then the normal itself. A position of 0.5 with a normal
                    // component of 0.8 becomes 0.50390625.
                    out[6 * k + a] = p[a] + q[a] * 0.0048828125f;
                    out[6 * k + 3 + a] = q[a];
                }
            }
            ring.Submit(nullptr);
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 100000);
}
BENCHMARK(StraightIntoRing);

} // namespace

BENCHMARK_MAIN();
