// Creature-part geometry side by side with references doing the same work:
// - the model-space box of a part tree (200 parts, each box moved by its part's scale, rotation
//   and position and united with its children's) against Eigen's AlignedBox over the eight
//   transformed corners of each box;
// - mirroring an orientation across x = 0 against Eigen's S M S with S = diag(-1, 1, 1) (the
//   editor rebuilds an orthonormal basis from two rows, the reference only multiplies);
// - the walk of a deep chain for a flagged ancestor against a plain pointer loop.

#include "editor/model/EditorModel.h"
#include "editor/model/MirrorOrientation.h"
#include "editor/parts/EditorRigblock.h"

#include "graphics/core/maths/Matrix.h"

#include <Eigen/Geometry>
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

constexpr int kParts = 200;

struct PartTree
{
    PartTree()
    {
        std::mt19937 rng(3);
        std::uniform_real_distribution<float> u(-1, 1);
        for (int i = 0; i < kParts; ++i)
        {
            auto* part = new cEditorRigblock;
            part->AddRef();
            part->ApplyPosition(u(rng), u(rng), u(rng));
            Matrix3 rotation;
            const float axis[3] = {0, 0, 1};
            Matrix3FromAngleAxis(rotation, axis, u(rng) * 3.0f);
            part->SetTransform(rotation);
            part->mScale = 1.0f + 0.5f * u(rng);
            if (i > 0)
                parts[static_cast<size_t>((i - 1) / 3)]->AddChild(part);
            parts.push_back(part);
        }
    }
    ~PartTree()
    {
        for (cEditorRigblock* part : parts)
            part->Shutdown();
        for (cEditorRigblock* part : parts)
            part->Release();
    }
    std::vector<cEditorRigblock*> parts;
};

// Every part without block data has the box +-0.1.
Eigen::AlignedBox3f ReferenceBox(const cEditorRigblock* part)
{
    Eigen::Matrix3f rotation;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            rotation(r, c) = part->mOrientation.m[3 * r + c];
    const Eigen::Vector3f position(part->mPosition[0], part->mPosition[1], part->mPosition[2]);
    Eigen::AlignedBox3f local(Eigen::Vector3f::Constant(-0.1f), Eigen::Vector3f::Constant(0.1f));
    Eigen::AlignedBox3f out;
    for (int k = 0; k < 8; ++k)
    {
        const Eigen::Vector3f corner = local.corner(static_cast<Eigen::AlignedBox3f::CornerType>(k));
        out.extend((corner.transpose() * part->mScale * rotation).transpose() + position);
    }
    for (const cEditorRigblock* child : part->GetChildren())
        out.extend(ReferenceBox(child));
    return out;
}

void BM_TreeBoxEditor(benchmark::State& state)
{
    PartTree tree;
    for (auto _ : state)
        benchmark::DoNotOptimize(tree.parts[0]->GetBoundingBox(0, false, true));
    state.SetItemsProcessed(state.iterations() * kParts);
}
BENCHMARK(BM_TreeBoxEditor);

void BM_TreeBoxEigen(benchmark::State& state)
{
    PartTree tree;
    for (auto _ : state)
        benchmark::DoNotOptimize(ReferenceBox(tree.parts[0]));
    state.SetItemsProcessed(state.iterations() * kParts);
}
BENCHMARK(BM_TreeBoxEigen);

Matrix3 SomeRotation()
{
    Matrix3 m;
    const float axis[3] = {0.48f, 0.6f, 0.64f};
    return Matrix3FromAngleAxis(m, axis, 0.7f);
}

void BM_MirrorEditor(benchmark::State& state)
{
    Matrix3 m = SomeRotation();
    for (auto _ : state)
    {
        MirrorOrientation(m, m);
        benchmark::DoNotOptimize(m);
    }
}
BENCHMARK(BM_MirrorEditor);

void BM_MirrorEigen(benchmark::State& state)
{
    const Matrix3 source = SomeRotation();
    Eigen::Matrix3f m;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m(r, c) = source.m[3 * r + c];
    const Eigen::DiagonalMatrix<float, 3> s(-1.0f, 1.0f, 1.0f);
    for (auto _ : state)
    {
        m = s * m * s;
        benchmark::DoNotOptimize(m);
    }
}
BENCHMARK(BM_MirrorEigen);

struct Chain
{
    Chain()
    {
        for (int i = 0; i < 100; ++i)
        {
            auto* part = new cEditorRigblock;
            part->AddRef();
            if (!parts.empty())
                parts.back()->AddChild(part);
            parts.push_back(part);
        }
    }
    ~Chain()
    {
        for (cEditorRigblock* part : parts)
            part->Shutdown();
        for (cEditorRigblock* part : parts)
            part->Release();
    }
    std::vector<cEditorRigblock*> parts;
};

void BM_AncestorWalkEditor(benchmark::State& state)
{
    Chain chain;
    for (auto _ : state)
        benchmark::DoNotOptimize(chain.parts.back()->SelfOrAncestorHasFlags());
}
BENCHMARK(BM_AncestorWalkEditor);

void BM_AncestorWalkPlain(benchmark::State& state)
{
    Chain chain;
    for (auto _ : state)
    {
        bool found = false;
        for (const cEditorRigblock* walk = chain.parts.back(); walk; walk = walk->GetParent())
            if ((walk->mFlags[0] & 0x180u) != 0 || (walk->mFlags[1] & 0x8u) != 0)
            {
                found = true;
                break;
            }
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_AncestorWalkPlain);

} // namespace

BENCHMARK_MAIN();
