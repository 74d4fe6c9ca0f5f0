// The skin build's chart and weight steps on a 20,000-triangle skin (a torus of 100 x 100
// quads with shared normals): growing, packing (margin 0.006), tangent frames and chart vertex
// lists, side by side with the mesh library's texture atlas (BuildAtlas) on the same triangles;
// the bone weights with two smoothing passes over its 10,000 positions against a plain loop
// that only sums the contributions per bone.

#include "app/kernel/render/MeshData.h"
#include "graphics/mesh/TextureAtlas.h"
#include "skinner/SkinMesh.h"
#include "skinner/SkinWeights.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

using namespace Skinner;

namespace {

// Builds one closed torus and uses it as the common input for timing the chart steps, an atlas
// from another library and the bone weights. The chart steps depend on one another: growing comes
// first, packing works on grown charts, and the tangent frames and vertex lists are built on
// packed ones. As the mesh is a single shared object that these steps change, each chart benchmark
// grows its charts afresh before measuring. The weight benchmarks share a second fixture with
// ready-made contributions for each position, so finding them is not part of the measured time.
constexpr uint32_t kColumns = 100, kRows = 100;
constexpr float kPi = 3.14159265f;

// The tube has radius 0.3 around a circle of radius 1; u runs round that circle and v round the
// tube. Column 0 of row 0 lies at (1.3, 0, 0) with normal (1, 0, 0), and column 25 of the same row
// at about (0, 1.3, 0).
void MakeTorus(cSkinMesh& mesh)
{
    for (uint32_t y = 0; y < kRows; ++y)
        for (uint32_t x = 0; x < kColumns; ++x)
        {
            const float u = 2.0f * kPi * float(x) / float(kColumns), v = 2.0f * kPi * float(y) / float(kRows);
            const float n[3] = {std::cos(v) * std::cos(u), std::cos(v) * std::sin(u), std::sin(v)};
            mesh.mPositions.push_back(
                SkinVector3{(1.0f + 0.3f * std::cos(v)) * std::cos(u), (1.0f + 0.3f * std::cos(v)) * std::sin(u), 0.3f * n[2]});
            mesh.mNormals.push_back(SkinVector3{n[0], n[1], n[2]});
        }
    // Wraps both indices so that the last column and row join the first and the surface has no
    // border: at(100, 99) gives 9,900 and at(100, 100) gives 0.
    auto at = [](uint32_t x, uint32_t y) { return (y % kRows) * kColumns + (x % kColumns); };
    for (uint32_t y = 0; y < kRows; ++y)
        for (uint32_t x = 0; x < kColumns; ++x)
            mesh.mCornerPosition.insert(mesh.mCornerPosition.end(), {at(x, y), at(x + 1, y), at(x + 1, y + 1), at(x, y),
                                                                     at(x + 1, y + 1), at(x, y + 1)});
    // Positions and normals were added in pairs, so the same index serves for both.
    mesh.mCornerNormal = mesh.mCornerPosition;
    // Has to come after the corner lists are complete, because the adjacency is derived from the
    // triangles.
    mesh.BuildAdjacency();
}

// Filled on the first call. The mesh is handed out for writing, so charts and UVs left by one
// benchmark are still there for the next.
cSkinMesh& Torus()
{
    static cSkinMesh mesh;
    if (mesh.mPositions.empty())
        MakeTorus(mesh);
    return mesh;
}

// Takes the mesh back to having no charts or UVs before growing; without this a repeat would start
// on top of the previous result.
void Grow(cSkinMesh& mesh)
{
    mesh.ResetCharts();
    mesh.mUvs.clear();
    mesh.mUvOwners.clear();
    mesh.GrowCharts();
}

void BM_GrowCharts(benchmark::State& state)
{
    cSkinMesh& mesh = Torus();
    for (auto _ : state)
    {
        Grow(mesh);
        benchmark::DoNotOptimize(mesh.mUvs.data());
    }
    state.counters["charts"] = double(mesh.mCharts.size());
}

void BM_PackCharts(benchmark::State& state)
{
    cSkinMesh& mesh = Torus();
    for (auto _ : state)
    {
        // Packing changes the charts, so they are grown again for each iteration with the clock
        // stopped; otherwise the second pass would pack what is already packed.
        state.PauseTiming();
        Grow(mesh);
        state.ResumeTiming();
        mesh.PackCharts(0.006f);
        benchmark::DoNotOptimize(mesh.mUvs.data());
    }
}

void BM_BuildTangentFrames(benchmark::State& state)
{
    cSkinMesh& mesh = Torus();
    // Done here rather than left to an earlier benchmark, since the library's filter can run this
    // one alone.
    Grow(mesh);
    mesh.PackCharts(0.006f);
    for (auto _ : state)
    {
        mesh.BuildTangentFrames();
        benchmark::DoNotOptimize(mesh.mTangentFrames.data());
    }
}

void BM_BuildChartVertexLists(benchmark::State& state)
{
    cSkinMesh& mesh = Torus();
    Grow(mesh);
    mesh.PackCharts(0.006f);
    for (auto _ : state)
    {
        mesh.BuildChartVertexLists();
        benchmark::DoNotOptimize(mesh.mChartVertexTotal);
    }
}

// The reference: the mesh library's atlas over the same positions and triangles.
void BM_TextureAtlasSameTriangles(benchmark::State& state)
{
    const cSkinMesh& skin = Torus();
    for (auto _ : state)
    {
        state.PauseTiming();
        cMeshData* mesh = cMeshData::Create();
        RefCountedArray p, t;
        // 12 bytes is three floats, so the copy relies on SkinVector3 having no padding: 10,000
        // positions make 120,000 bytes.
        p.Allocate(int64_t(skin.mPositions.size()), 12);
        std::memcpy(p.mData, skin.mPositions.data(), skin.mPositions.size() * 12);
        t.Allocate(int64_t(skin.mCornerPosition.size()), 4);
        std::memcpy(t.mData, skin.mCornerPosition.data(), skin.mCornerPosition.size() * 4);
        mesh->AddOrReplaceStream(kUsagePosition, 0, kTypeVector3, kDomainPosition, p);
        MeshPart part;
        part.mIndices = t;
        part.mVertexCount = int32_t(skin.mPositions.size());
        part.mStreamRefs.push_back({0, MeshStreamRef::kNoSlot});
        mesh->mParts.push_back(part);
        mesh->mPrimitiveGroups.push_back({kMeshTriangleList, 0, 0, int32_t(skin.mCornerPosition.size()), 0});
        state.ResumeTiming();
        const AtlasResult result = BuildAtlas({mesh}, 1.0f, nullptr, nullptr);
        benchmark::DoNotOptimize(result.mCharts);
        // The clock is stopped for the release and started again at the end of the body, because
        // the next iteration begins by pausing it and the library expects a running timer there.
        state.PauseTiming();
        state.counters["charts"] = double(result.mCharts);
        mesh->Release();
        state.ResumeTiming();
    }
}

// A ring of 20 bones along the torus's centre circle; each position is reached by the blobs
// of its two nearest bones and of the joint between them.
struct WeightFixture
{
    std::vector<SkinJoint> joints;
    std::vector<SkinBone> bones;
    // One list per mesh position, in the mesh's order. An entry pairs a number with a strength;
    // the top bit of the number sets a joint apart from a bone.
    std::vector<std::vector<SkinBlobContribution>> contributions;

    WeightFixture()
    {
        constexpr int kBones = 20;
        for (int j = 0; j < kBones; ++j)
        {
            SkinJoint joint;
            const float a = 2.0f * kPi * float(j) / float(kBones);
            joint.mPosition[0] = std::cos(a);
            joint.mPosition[1] = std::sin(a);
            joint.mBones.push_back(j);
            // A joint belongs to the bone that starts at it and to the one that ends at it. Adding
            // kBones before subtracting keeps the index from going negative: joint 0 gets bones 0
            // and 19.
            joint.mBones.push_back((j + kBones - 1) % kBones);
            joints.push_back(joint);
            // Bone j runs from joint j to the next, and bone 19 closes the ring at joint 0.
            bones.push_back(SkinBone{j, (j + 1) % kBones});
        }
        const cSkinMesh& mesh = Torus();
        for (const SkinVector3& p : mesh.mPositions)
        {
            float a = std::atan2(p.y, p.x);
            // atan2 gives angles from -pi to pi; shifting the negative ones puts them on a single
            // turn from 0 upwards.
            if (a < 0.0f)
                a += 2.0f * kPi;
            // The angle in units of bones: the whole part picks the bone and the fraction tells
            // how far along it the position lies. Mesh column 13 gives about 2.6, so bone 2 gets
            // 0.4, bone 3 gets 0.65 and the joint entry 0.3.
            const float f = a / (2.0f * kPi) * float(kBones);
            // The remainder also catches an angle that rounds up to a full turn, where 20 becomes
            // bone 0.
            const uint32_t b = uint32_t(f) % kBones;
            const float t = f - std::floor(f);
            // The strengths are left unnormalised and add up to about 1.35.
            contributions.push_back({{b, 1.0f - t}, {(b + 1) % kBones, t + 0.05f}, {0x80000000u | b, 0.3f}});
        }
    }
};

WeightFixture& Weights()
{
    static WeightFixture fixture;
    return fixture;
}

void BM_ComputeSkinWeightsTwoPasses(benchmark::State& state)
{
    WeightFixture& w = Weights();
    const cSkinMesh& mesh = Torus();
    std::vector<SkinVertexWeights> out(mesh.mPositions.size());
    // Answers from the fixture by position index, which works because the lists were made from
    // this same mesh. The copy of the list is part of the measured time.
    const SkinContributionSource source = [&w](int32_t i, const float*, std::vector<SkinBlobContribution>& found) {
        found = w.contributions[size_t(i)];
    };
    for (auto _ : state)
    {
        ComputeSkinWeights(out.data(), w.joints, w.bones, nullptr, source, mesh, {}, 2, 0.0f);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(out.size()));
}

// The reference: only the sum of the contributions per bone.
void BM_SumContributionsPerBone(benchmark::State& state)
{
    WeightFixture& w = Weights();
    // One row of 20 sums per position, 200,000 floats in all; bone 7 of position 3 is at 3 * 20 +
    // 7 = 67.
    std::vector<float> sums(w.bones.size() * w.contributions.size());
    for (auto _ : state)
    {
        // The sums are added to, so they have to be cleared for each iteration, and that cost is
        // timed as well.
        std::fill(sums.begin(), sums.end(), 0.0f);
        // Masking off the top bit folds a joint's strength into the bone of the same number, and
        // the remainder keeps the index within the row. For column 13 that leaves about 0.7 on
        // bone 2 and 0.65 on bone 3.
        for (size_t i = 0; i < w.contributions.size(); ++i)
            for (const SkinBlobContribution& c : w.contributions[i])
                sums[i * w.bones.size() + (c.first & 0x7FFFFFFFu) % w.bones.size()] += c.second;
        benchmark::DoNotOptimize(sums.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(w.contributions.size()));
}

BENCHMARK(BM_GrowCharts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PackCharts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildTangentFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildChartVertexLists)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextureAtlasSameTriangles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ComputeSkinWeightsTwoPasses)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SumContributionsPerBone)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
