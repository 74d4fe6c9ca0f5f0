// Moving a whole creature side by side with a reference doing the same arithmetic:
// - MoveTo of the root of a 200-part creature (every part attached below it, the right side's
//   parts twinned on the left, a few asymmetric parts on the left side that the move carries
//   by hand) with mirroring on;
// - a plain loop applying the same rotation and translation to 200 positions and orientations.

#include "editor/model/EditorModel.h"
#include "editor/parts/EditorRigblock.h"

#include "graphics/core/maths/Matrix.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

constexpr int kPairs = 95;
constexpr int kAsymmetric = 9; // 1 root + 2 x 95 + 9 = 200 parts

// Fills the four entries that turn x and y and leaves the others as the default constructor set
// them. The rows are the images of the axes, for vectors multiplied from the left: x goes to (cos,
// sin, 0). The reference loop multiplies in the same order.
Matrix3 AboutZ(float angle)
{
    Matrix3 m;
    m.m[0] = std::cos(angle);
    m.m[1] = std::sin(angle);
    m.m[3] = -std::sin(angle);
    m.m[4] = std::cos(angle);
    return m;
}

// Builds the 200-part tree and owns it: the parts list and the model each hold a reference until
// the destructor.
struct Creature
{
    Creature()
    {
        model = new cEditorModel;
        model->AddRef();
        std::mt19937 rng(5);
        std::uniform_real_distribution<float> u(0.1f, 1.0f);
        root = Make();
        root->mSide = 0;
        // Equal indices in the two lists are twins. Index 0 is the shared root in both, so pair i
        // ends up at index i + 1.
        std::vector<cEditorRigblock*> right{root};
        std::vector<cEditorRigblock*> left{root};
        for (int i = 0; i < kPairs; ++i)
        {
            cEditorRigblock* r = Make();
            cEditorRigblock* l = Make();
            // Pairs 0 and 1 hang from the root, pairs 2 and 3 from pair 0. The lists hold i + 1
            // entries at this point, so i / 2 is always in range.
            const size_t parent = static_cast<size_t>(i) / 2;
            right[parent]->AddChild(r);
            left[parent]->AddChild(l);
            r->ApplyPosition(u(rng), u(rng), u(rng));
            // The left part copies the position the right one actually has, with x negated, so the
            // two begin as exact mirror images.
            l->ApplyPosition(-r->mPosition[0], r->mPosition[1], r->mPosition[2]);
            r->SetTwin(l);
            right.push_back(r);
            left.push_back(l);
        }
        for (int i = 0; i < kAsymmetric; ++i)
        {
            cEditorRigblock* odd = Make();
            odd->SetFlag(cEditorRigblock::kFlagAsymmetric, true);
            // Picks the left parts at indices 1, 11 and so on up to 81, within the list's 96
            // entries and never the root.
            left[static_cast<size_t>(1 + 10 * i)]->AddChild(odd);
            odd->ApplyPosition(-u(rng), u(rng), u(rng));
        }
        model->SetMirrorEdits(1);
    }
    ~Creature()
    {
        // All parts are shut down before the first one is released, because they refer to each
        // other as parent, child and twin. The model goes last, since every part was given a
        // pointer to it.
        for (cEditorRigblock* part : parts)
            part->Shutdown();
        for (cEditorRigblock* part : parts)
            part->Release();
        model->Release();
    }
    // Needs the model to exist already. The reference taken here is the one the destructor gives
    // back through the parts list.
    cEditorRigblock* Make()
    {
        auto* part = new cEditorRigblock;
        part->AddRef();
        part->SetModel(model);
        parts.push_back(part);
        return part;
    }
    cEditorModel* model = nullptr;
    cEditorRigblock* root = nullptr;
    std::vector<cEditorRigblock*> parts;
};

void BM_MoveCreatureRoot(benchmark::State& state)
{
    Creature creature;
    int step = 0;
    for (auto _ : state)
    {
        // The three remainders repeat together only after 7 * 5 * 11 = 385 steps, so the root
        // keeps getting new targets. Step 8 gives (0, 0.01, 0.06) and an angle of 0.8. The x stays
        // 0, which keeps the root on the mirror plane.
        const float to[3] = {0, 0.01f * static_cast<float>(step % 7), 0.02f * static_cast<float>(step % 5)};
        creature.root->MoveTo(to, AboutZ(0.1f * static_cast<float>(step % 11)), false);
        ++step;
        benchmark::DoNotOptimize(creature.parts.back()->mPosition);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(creature.parts.size()));
}
BENCHMARK(BM_MoveCreatureRoot);

void BM_ReferenceRigidLoop(benchmark::State& state)
{
    struct Pose
    {
        float p[3];
        Matrix3 m;
    };
    std::vector<Pose> poses(200);
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> u(-1, 1);
    for (Pose& pose : poses)
        for (float& c : pose.p)
            c = u(rng);
    int step = 0;
    for (auto _ : state)
    {
        const Matrix3 r = AboutZ(0.1f * static_cast<float>(step % 11));
        const float to[3] = {0, 0.01f * static_cast<float>(step % 7), 0.02f * static_cast<float>(step % 5)};
        for (Pose& pose : poses)
        {
            // All three results need the old x, y and z, so they are collected in q first; writing
            // into pose.p directly would mix new coordinates into the later sums.
            float q[3];
            for (int i = 0; i < 3; ++i)
                q[i] = to[i] + pose.p[0] * r.m[i] + pose.p[1] * r.m[3 + i] + pose.p[2] * r.m[6 + i];
            for (int i = 0; i < 3; ++i)
                pose.p[i] = q[i];
            // The poses carry over from one iteration to the next, so the work cannot be moved out
            // of the loop.
            pose.m *= r;
        }
        ++step;
        benchmark::DoNotOptimize(poses.back().p);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(poses.size()));
}
BENCHMARK(BM_ReferenceRigidLoop);

} // namespace

BENCHMARK_MAIN();
