// One frame of the spine world under a drag (four fixed steps, the velocity softening, the
// parts and limb chains brought along) against the same bodies and hinges stepped four times
// directly in Box2D.

#include "editor/model/EditorModel.h"
#include "editor/parts/EditorRigblock.h"
#include "editor/tools/spine/SpinePhysicsWorld.h"

#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <cmath>
#include <vector>

namespace {

// Both benchmarks use the same count and size, so their chains match in length and scale.
constexpr int kVertebrae = 20;
constexpr float kSize = 0.5f;

// A ray from x = 5 straight along -x. It crosses the plane x = 0 exactly at (y, z), so the caller
// picks the drag point directly.
void RayAt(float y, float z, float o[3], float d[3])
{
    o[0] = 5, o[1] = y, o[2] = z;
    d[0] = -1, d[1] = 0, d[2] = 0;
}

void BM_SpineWorldUpdate(benchmark::State& state)
{
    auto* model = new cEditorModel;
    model->AddRef();
    model->SetBoundsWidth(4.0f);
    cSpinePhysicsWorld* world = CreateSpinePhysicsWorld();
    world->AddRef();
    // Ignores the float it is handed and gives each part the same size, to match the equal circles
    // of the direct version.
    world->SetVertebraLoader([](cEditorModel* m, float) {
        auto* part = new cEditorRigblock;
        part->SetModel(m);
        part->SetFlag(cEditorRigblock::kFlagBody, true);
        part->mScale = kSize;
        return part;
    });
    world->InitFromModel(model, 0, kVertebrae);
    cEditorRigblock* middle = world->GetHead();
    // Ten steps from the head reach index 10, counting from 0, the same index the direct version
    // drags.
    for (int i = 0; i < kVertebrae / 2; ++i)
        middle = cEditorRigblock::FindFlaggedChild(middle);
    float o[3], d[3];
    // Aimed at the part's own y and z, so the drag starts where the part already is.
    RayAt(middle->mPosition[1], middle->mPosition[2], o, d);
    world->BeginDrag(middle, o, d);
    float t = 0;
    for (auto _ : state)
    {
        // The target moves on a little in each iteration and stays within 1.5 of zero on both
        // axes. The direct version follows the same path.
        t += 0.04f;
        RayAt(1.5f * std::cos(t), 1.5f * std::sin(t * 1.3f), o, d);
        world->Drag(middle, o, d);
        world->Update(40, model); // clamped to 1/30 s: four steps
    }
    world->EndDrag(middle, o, d);
    world->Clear();
    world->Release();
    model->Release();
}
BENCHMARK(BM_SpineWorldUpdate);

void BM_Box2DStepsDirectly(benchmark::State& state)
{
    b2World world(b2Vec2(0, 0));
    world.SetContinuousPhysics(true);
    b2BodyDef groundDef;
    b2Body* ground = world.CreateBody(&groundDef);
    // Neighbours are 3w apart and each anchor lies 1.5w from its body's centre, so the two anchors
    // of a hinge coincide at the start: 0.0558 + 0.0558 = 0.1117.
    const float w = 0.0372222f, L = 1.5f * w, spacing = 3.0f * w;
    // About 0.168, more than the spacing, so neighbouring circles overlap; a Box2D joint by
    // default turns off collision between the two bodies it connects.
    const float radius = kSize * 0.22453699f + w * 1.5f;
    std::vector<b2Body*> bodies;
    float mass = 0;
    for (int i = 0; i < kVertebrae; ++i)
    {
        b2BodyDef def;
        def.type = b2_dynamicBody;
        // Centres the chain on x = 0: the first body is at -9.5 spacings and the last at +9.5.
        def.position.Set(spacing / 2 - kVertebrae * spacing / 2 + float(i) * spacing, 4.0f / 3.0f);
        def.linearDamping = 240.0f;
        def.angularDamping = 60.0f;
        // A sleeping body would be skipped by the solver and make the step look cheaper.
        def.allowSleep = false;
        b2Body* body = world.CreateBody(&def);
        b2CircleShape circle;
        circle.m_radius = radius;
        circle.m_p.Set(0, -0.15993178f * kSize);
        b2FixtureDef fixture;
        fixture.shape = &circle;
        fixture.density = 1.0f;
        fixture.friction = 0.5f;
        body->CreateFixture(&fixture);
        // Read after CreateFixture, since the mass comes from the fixture's density and area. The
        // sum scales the drag's maximum force.
        mass += body->GetMass();
        if (!bodies.empty())
        {
            b2RevoluteJointDef hinge;
            hinge.bodyA = bodies.back();
            hinge.bodyB = body;
            hinge.localAnchorA.Set(L, w - 0.025f);
            hinge.localAnchorB.Set(-L, w - 0.025f);
            hinge.enableLimit = true;
            hinge.lowerAngle = -0.5f;
            hinge.upperAngle = 0.4f;
            world.CreateJoint(&hinge);
        }
        bodies.push_back(body);
    }
    b2MouseJointDef drag;
    drag.bodyA = ground;
    drag.bodyB = bodies[kVertebrae / 2];
    // Starts at the body's own position, so the joint does not pull until the target moves.
    drag.target = drag.bodyB->GetPosition();
    drag.maxForce = 100.0f * mass;
    // Turns 5 Hz and a damping ratio of 0.7 into stiffness and damping; the ground is static and
    // has no mass, so the dragged body's mass is used.
    b2LinearStiffness(drag.stiffness, drag.damping, 5.0f, 0.7f, drag.bodyA, drag.bodyB);
    auto* joint = static_cast<b2MouseJoint*>(world.CreateJoint(&drag));
    float t = 0;
    for (auto _ : state)
    {
        t += 0.04f;
        joint->SetTarget(b2Vec2(1.5f * std::cos(t), 1.5f * std::sin(t * 1.3f)));
        // Four steps of 1/120 s make the 1/30 s that one Update covers above.
        for (int step = 0; step < 4; ++step)
            world.Step(1.0f / 120.0f, 10, 10);
    }
}
BENCHMARK(BM_Box2DStepsDirectly);

} // namespace

BENCHMARK_MAIN();
