// The mesh file of a 50,000-vertex creature on a 61-joint skeleton (a star of 30 limbs) beside
// fprintf of the same lines in a plain loop.
#include "bake/export/Cal3DExporter.h"
#include "Core/AxlKernel/tests/ScratchDirectory.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace BakeExport;

constexpr int32_t kVertices = 50000;
constexpr int32_t kLimbs = 30;

// The arrays belong together by index: influences has one entry per vertex, transforms one per
// bone, and a bone's two numbers are indices into nodes.
struct Creature
{
    ExportSkinMesh mesh;
    std::vector<Skinner::SkinVertexWeights> influences;
    std::vector<Skinner::SkinJoint> nodes;
    std::vector<Skinner::SkinBone> bones;
    std::vector<Transform> transforms;
};

Creature MakeCreature()
{
    Creature c;
    // The fixed seed gives repeated runs of one build the same numbers to export.
    std::mt19937 random(5);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    c.nodes.resize(kLimbs + 1);
    for (int32_t i = 0; i < kLimbs; ++i)
    {
        // Node 0 is the hub and lists all 30 bones; node i + 1 lists only bone i, which joins the
        // two.
        c.nodes[0].mBones.push_back(i);
        c.nodes[size_t(i) + 1].mBones.push_back(i);
        c.nodes[size_t(i) + 1].mPosition[0] = value(random);
        c.bones.push_back({0, i + 1});
    }
    c.transforms.resize(kLimbs);
    ExportSkinPatch patch;
    for (int32_t v = 0; v < kVertices; ++v)
    {
        patch.mVertices.push_back({uint32_t(v), 0, uint32_t(v)});
        for (int k = 0; k < 3; ++k)
        {
            c.mesh.mPositions.push_back(value(random));
            c.mesh.mNormals.push_back(value(random));
        }
        c.mesh.mTexCoords.push_back(value(random));
        c.mesh.mTexCoords.push_back(value(random));
        // The second bone wraps round: vertex 59 gets bones 29 and 0. The weights 0.75 and 0.25
        // add up to 1, and the two spare slots have weight 0.
        const uint8_t bone = uint8_t(v % kLimbs);
        c.influences.push_back({{bone, uint8_t((bone + 1) % kLimbs), 0, 0}, {0.75f, 0.25f, 0, 0}});
    }
    // Triangles share no vertices. The last t is 49,995, which makes 16,666 triangles and leaves
    // vertices 49,998 and 49,999 in none.
    for (int32_t t = 0; t + 2 < kVertices; t += 3)
        patch.mTriangles.insert(patch.mTriangles.end(), {uint32_t(t), uint32_t(t + 1), uint32_t(t + 2)});
    // This copy has to come before the patch is moved into mPatches, after which its list can no
    // longer be relied on.
    c.mesh.mTriangleIndices = patch.mTriangles;
    c.mesh.mVertexCount = kVertices;
    c.mesh.mPatches.push_back(std::move(patch));
    return c;
}

const Creature& TheCreature()
{
    // Built on the first call and then shared, so both benchmarks write the same creature; each
    // fetches it before its timed loop.
    static const Creature creature = MakeCreature();
    return creature;
}

std::string BasePath()
{
    return Zo::Test::ProcessScratchDirectory() / "qm-xmf-bench";
}

void BM_ExporterMeshFile(benchmark::State& state)
{
    const Creature& c = TheCreature();
    const std::string base = BasePath();
    cCal3DExporter exporter;
    // The skeleton is built once, outside the timing. The path is widened char by char, which
    // keeps ASCII paths intact.
    exporter.BuildSkeleton(std::u16string(base.begin(), base.end()), c.nodes.data(), c.nodes.size(), c.bones.data(),
                           c.transforms.data(), c.bones.size(), kLimbs, false);
    for (auto _ : state)
    {
        exporter.BeginMesh(1);
        exporter.WriteSkinnedSubmesh(c.mesh, c.influences.data(), c.influences.size());
        exporter.EndMesh();
    }
    std::remove((base + ".xmf").c_str());
    state.SetItemsProcessed(state.iterations() * kVertices);
}
// With a single iteration the reported time is that of one export, not an average over several.
BENCHMARK(BM_ExporterMeshFile)->Unit(benchmark::kMillisecond)->Iterations(1);

// The reference: the same numbers through fprintf, joints taken as the bone index plus one.
void BM_FprintfMeshFile(benchmark::State& state)
{
    const Creature& c = TheCreature();
    const std::string path = BasePath() + "-ref.xmf";
    for (auto _ : state)
    {
        // Binary mode keeps each \r\n as written, also on Windows, and opening with "w" empties
        // the file left by an earlier iteration.
        std::FILE* file = std::fopen(path.c_str(), "wb");
        if (!file)
        {
            // Returning here also passes over the removal and the item count, as nothing was
            // written.
            state.SkipWithError("cannot create the file");
            return;
        }
        std::fprintf(file, "<MESH VERSION=\"1000\" NUMSUBMESH=\"1\">\r\n");
        std::fprintf(file,
                     "\t<SUBMESH MATERIAL=\"0\" NUMVERTICES=\"%d\" NUMFACES=\"%d\" NUMLODSTEPS=\"0\" NUMSPRINGS=\"0\" "
                     "NUMTEXCOORDS=\"1\">\r\n",
                     kVertices, int(c.mesh.mTriangleIndices.size() / 3));
        for (int32_t v = 0; v < kVertices; ++v)
        {
            const float* p = &c.mesh.mPositions[3 * size_t(v)];
            const float* n = &c.mesh.mNormals[3 * size_t(v)];
            const float* t = &c.mesh.mTexCoords[2 * size_t(v)];
            const Skinner::SkinVertexWeights& w = c.influences[size_t(v)];
            std::fprintf(file, "\t\t<VERTEX ID=\"%d\" NUMINFLUENCES=\"2\">\r\n", v);
            std::fprintf(file, "\t\t\t<POS>%f %f %f</POS>\r\n", double(p[0]), double(p[1]), double(p[2]));
            std::fprintf(file, "\t\t\t<NORM>%f %f %f</NORM>\r\n", double(n[0]), double(n[1]), double(n[2]));
            // The second coordinate is flipped: 0.25 is written as 0.750000.
            std::fprintf(file, "\t\t\t<TEXCOORD>%f %f</TEXCOORD>\r\n", double(t[0]), double(1.0f - t[1]));
            // Only the first two of the four slots are written, matching NUMINFLUENCES above; the
            // other two have weight 0.
            for (int k = 0; k < 2; ++k)
                std::fprintf(file, "\t\t\t<INFLUENCE ID=\"%d\">%f</INFLUENCE>\r\n", w.mBones[k] + 1,
                             double(w.mWeights[k]));
            std::fprintf(file, "\t\t</VERTEX>\r\n");
        }
        const auto& tri = c.mesh.mTriangleIndices;
        for (size_t i = 0; i + 2 < tri.size(); i += 3)
            std::fprintf(file, "\t\t<FACE VERTEXID=\"%d %d %d\"/>\r\n", int(tri[i]), int(tri[i + 1]), int(tri[i + 2]));
        std::fprintf(file, "\t</SUBMESH>\r\n</MESH>\r\n");
        // Closing flushes what stdio still buffers, so that cost falls inside the timed loop too.
        std::fclose(file);
    }
    std::remove(path.c_str());
    state.SetItemsProcessed(state.iterations() * kVertices);
}
BENCHMARK(BM_FprintfMeshFile)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
