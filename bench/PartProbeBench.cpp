// ProbeCreature over a 60-part creature (a body with six limbs of nine joints and their feet),
// against the same spheres, columns and planes probed in a plain loop over a prepared list.

#include "bake/probe/CreatureProbe.h"
#include "bake/probe/PartProbe.h"

#include "editor/model/EditorModel.h"
#include "editor/parts/EditorRigblock.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// Builds one creature and times two ways of casting the same ray at it. Make holds one reference
// to each part in mParts, and the parts hang from the body, the one block added to the model
// directly. One benchmark hands the model to ProbeCreature; the other copies the joints' spheres
// out of mParts first and feeds them to a cPartProbe. Building the creature stays outside the
// measured loop in both.
struct Creature
{
    cEditorModel* mModel = new cEditorModel;
    std::vector<cEditorRigblock*> mParts;

    Creature()
    {
        mModel->AddRef();
        cEditorRigblock* body = Make({cEditorRigblock::kFlagBody});
        body->mPosition[2] = 1.0f;
        mModel->AddRigblock(body);
        for (int limb = 0; limb < 6; ++limb)
        {
            cEditorRigblock* parent = body;
            for (int k = 0; k < 9; ++k)
            {
                cEditorRigblock* joint = Make({11});
                joint->mPosition[0] = 0.3f * float(limb - 3);
                joint->mPosition[1] = 0.15f * float(k);
                // Joint k = 8 ends at y = 1.2 and z = 0.2, still above the plane at z = 0.1 in the
                // plain loop.
                joint->mPosition[2] = 1.0f - 0.1f * float(k);
                joint->mEndVector[1] = -1.0f; // a sweep one unit long: ten spheres
                parent->AddChild(joint);
                parent = joint;
            }
            // The last limb gets no foot, which makes 1 + 6 x 9 + 5 = 60 parts and leaves a joint,
            // not a foot, at the back of mParts for BM_ProbeCreature to pass as moved.
            if (limb < 5)
                parent->AddChild(Make({}));
        }
    }
    ~Creature()
    {
        // Two passes, so that each part is shut down while the references in mParts still keep all
        // the others alive.
        for (cEditorRigblock* part : mParts)
            part->Shutdown();
        for (cEditorRigblock* part : mParts)
            part->Release();
        mModel->Release();
    }
    cEditorRigblock* Make(std::initializer_list<int> bits)
    {
        auto* part = new cEditorRigblock;
        part->AddRef();
        part->SetModel(mModel);
        for (int bit : bits)
            part->SetFlag(bit, true);
        mParts.push_back(part);
        return part;
    }
};

const float kOrigin[3] = {2.0f, 0.5f, 0.8f};
const float kDirection[3] = {-1.0f, 0.05f, 0.02f};

void BM_ProbeCreature(benchmark::State& state)
{
    Creature creature;
    cEditorRigblock* moved = creature.mParts.back();
    float hit[3];
    for (auto _ : state)
        benchmark::DoNotOptimize(ProbeCreature(creature.mModel, moved, kOrigin, kDirection, hit));
    state.counters["parts"] = double(creature.mParts.size());
}
BENCHMARK(BM_ProbeCreature);

// The same shapes laid out once: each joint's ten swept spheres, the floor plane.
void BM_PlainShapeLoop(benchmark::State& state)
{
    Creature creature;
    struct Sphere
    {
        float c[3];
        float r;
    };
    std::vector<Sphere> spheres;
    for (const cEditorRigblock* part : creature.mParts)
    {
        if (!part->HasFlag(11))
            continue;
        // Centres lie 0.1 to 1.0 below the joint along y, matching the end vector; 54 joints give
        // 540 spheres.
        for (int i = 1; i <= 10; ++i)
            spheres.push_back({{part->mPosition[0], part->mPosition[1] - 0.1f * float(i), part->mPosition[2]}, 0.0f});
    }
    const float ground[3] = {0, 0, 0.1f}, up[3] = {0, 0, 1};
    for (auto _ : state)
    {
        // A new probe each time round, so no hit carries over from the previous pass.
        cPartProbe probe(kOrigin, kDirection);
        for (const Sphere& s : spheres)
            probe.ProbeSphere(s.c, s.r);
        probe.ProbePlane(ground, up, false);
        benchmark::DoNotOptimize(probe.HasHit());
    }
    state.counters["spheres"] = double(spheres.size());
}
BENCHMARK(BM_PlainShapeLoop);

} // namespace

BENCHMARK_MAIN();
