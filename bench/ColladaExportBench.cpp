// The COLLADA document of a 50,000-vertex creature on 60 joints (two influences a vertex, one
// material) beside one snprintf a value of the same numbers into a string; both end in one
// file of the temporary folder.
#include "bake/export/collada/ColladaExporter.h"

#include "Core/AxlKernel/io/FileStream.h"
#include "Core/AxlKernel/tests/ScratchDirectory.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

namespace {

using namespace BakeExport;

constexpr int32_t kVertices = 50000;
constexpr int32_t kJoints = 60;

cColladaExporter MakeCreature()
{
    cColladaExporter e;
    e.mName = u"bench";
    e.mTimeStamp.SetFields(2026, 1, 1, 0, 0, 0);
    std::mt19937 random(7);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    for (int32_t v = 0; v < kVertices; ++v)
    {
        e.mPositions.push_back({value(random), value(random), value(random)});
        e.mNormals.push_back({value(random), value(random), value(random)});
        e.mTexCoords.push_back({value(random), value(random)});
        e.mTangents.push_back({value(random), value(random), value(random)});
        e.mBitangents.push_back({value(random), value(random), value(random)});
        const int16_t joint = int16_t(v % kJoints);
        e.mInfluenceJoints.push_back({joint, int16_t((joint + 1) % kJoints), -1, -1});
        e.mInfluenceWeights.push_back({0.75f, 0.25f, 0, 0});
    }
    for (int32_t j = 0; j < kJoints; ++j)
    {
        e.mJointNames.push_back("part");
        e.mJointParents.push_back(j - 1);
        Matrix4 m;
        m.m[12] = value(random), m.m[13] = value(random), m.m[14] = value(random);
        e.mJointWorld.push_back(m);
        e.mJointLocal.push_back(m);
    }
    e.ComputeJointMatrices();
    ColladaMaterial body;
    body.mDiffuseImage = body.mNormalImage = body.mSpecularImage = 0;
    for (int32_t t = 0; t + 2 < kVertices; t += 3)
        for (int32_t k = 0; k < 3; ++k)
        {
            body.mPositionIndices.push_back(t + k);
            body.mNormalIndices.push_back(t + k);
            body.mTexCoordIndices.push_back(t + k);
        }
    e.mMaterials.push_back(body);
    e.mDiffuseCount = e.mNormalCount = e.mSpecularCount = 1;
    return e;
}

const cColladaExporter& TheCreature()
{
    static const cColladaExporter creature = MakeCreature();
    return creature;
}

std::string DocumentPath()
{
    return Zo::Test::ProcessScratchDirectory() / "qm-collada-bench.dae";
}

void BM_ColladaWriteDocument(benchmark::State& state)
{
    const cColladaExporter& e = TheCreature();
    const std::string path = DocumentPath();
    for (auto _ : state)
    {
        auto* stream = new Zo::IO::FileStream(path.c_str());
        stream->AddRef();
        stream->Open(Zo::IO::kAccessFlagWrite, Zo::IO::kDispositionCreateAlways);
        benchmark::DoNotOptimize(e.WriteDocument(stream));
        stream->Close();
        stream->Release();
    }
}

// The reference: every number of the document printed alone with snprintf and appended to a
// string, which is then written to the file.
void AppendFloat(std::string& out, float value)
{
    char piece[32];
    const int n = std::snprintf(piece, sizeof piece, "%f ", double(value));
    out.append(piece, size_t(n));
}

void AppendInt(std::string& out, int32_t value)
{
    char piece[16];
    const int n = std::snprintf(piece, sizeof piece, "%d ", value);
    out.append(piece, size_t(n));
}

void BM_SnprintfEachValue(benchmark::State& state)
{
    const cColladaExporter& e = TheCreature();
    const std::string path = DocumentPath();
    for (auto _ : state)
    {
        std::string text;
        for (const auto* list : {&e.mPositions, &e.mNormals, &e.mTangents, &e.mBitangents})
            for (const auto& v : *list)
                for (float f : v)
                    AppendFloat(text, f);
        for (const auto& v : e.mTexCoords)
            for (float f : v)
                AppendFloat(text, f);
        for (const auto& m : e.mInverseBind)
            for (float f : m.m)
                AppendFloat(text, f);
        for (const auto& w : e.mInfluenceWeights)
            for (float f : w)
                AppendFloat(text, f);
        for (size_t r = 0; r < e.mInfluenceJoints.size(); ++r)
            for (size_t k = 0; k < 4 && e.mInfluenceJoints[r][k] != -1; ++k)
            {
                AppendInt(text, e.mInfluenceJoints[r][k]);
                AppendInt(text, int32_t(4 * r + k));
            }
        const ColladaMaterial& m = e.mMaterials[0];
        for (size_t c = 0; c < m.mPositionIndices.size(); ++c)
        {
            AppendInt(text, m.mPositionIndices[c]);
            AppendInt(text, m.mNormalIndices[c]);
            AppendInt(text, m.mTexCoordIndices[c]);
        }
        for (const auto& l : e.mJointLocal)
            for (float f : l.m)
                AppendFloat(text, f);
        FILE* file = std::fopen(path.c_str(), "wb");
        if (file)
        {
            std::fwrite(text.data(), 1, text.size(), file);
            std::fclose(file);
        }
        benchmark::DoNotOptimize(text.data());
    }
}

BENCHMARK(BM_ColladaWriteDocument)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SnprintfEachValue)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
BENCHMARK_MAIN();
