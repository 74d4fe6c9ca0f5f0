// Posing a 64-node chain with a translation, a rotation and a scale track per node: the
// game model animation's evaluation against a plain Eigen loop of the same maths (key search,
// interpolation, local and world matrices, palette).

#include "graphics/renderers/models/Animation.h"
#include "graphics/renderers/models/tests/AnimationTestSupport.h"

#include <Eigen/Geometry>
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

// Both benchmarks build their input from the same generated tracks: one packs them into a model
// description and evaluates an animation made from it, the other walks them directly with Eigen.
// Both advance and wrap time in the same way, so they sample the same sequence of moments. Node j
// hangs from node j - 1, so going through the nodes in index order poses a parent before its
// child.
constexpr int kNodes = 64;
constexpr int kKeys = 16;

struct Tracks
{
    std::vector<float> times;
    std::vector<Eigen::Vector3f> translations, scales;
    std::vector<Eigen::Quaternionf> rotations;
};

Tracks MakeTracks(int node)
{
    Tracks t;
    for (int k = 0; k < kKeys; ++k) {
        // Keys fall at 0, 4, ... 60, so the last one lands exactly on the clip length, 4 * (kKeys
        // - 1).
        t.times.push_back(float(4 * k));
        t.translations.emplace_back(0.1f * float(k), 1.0f, 0.01f * float(node));
        t.scales.emplace_back(1.0f, 1.0f + 0.01f * float(k), 1.0f);
        // AngleAxisf needs a unit axis, hence normalized(). Neighbouring keys are 0.2 radians
        // apart about one axis.
        t.rotations.emplace_back(Eigen::AngleAxisf(0.2f * float(k + node), Eigen::Vector3f(0.3f, 0.9f, 0.1f).normalized()));
    }
    return t;
}

AnimModelDesc MakeDesc(const std::vector<Tracks>& all)
{
    AnimModelDesc desc;
    desc.clips = {{"walk", 1, float(4 * (kKeys - 1)), {}}};
    for (int j = 0; j < kNodes; ++j) {
        // The root has parent -1. The y offset of -j is the value the Eigen benchmark puts in its
        // inverse bind matrix.
        desc.nodes.push_back(AnimNode(j == 0 ? -1 : j - 1, 0, -float(j), 0));
        const Tracks& t = all[size_t(j)];
        AnimTrackDesc tr{j, Animation::kTranslation, t.times, {}}, rot{j, Animation::kRotation, t.times, {}},
            sc{j, Animation::kScale, t.times, {}};
        for (int k = 0; k < kKeys; ++k) {
            for (int c = 0; c < 3; ++c) {
                tr.values.push_back(t.translations[size_t(k)][c]);
                sc.values.push_back(t.scales[size_t(k)][c]);
            }
            const Eigen::Quaternionf& q = t.rotations[size_t(k)];
            // Components are named one by one to fix the order x, y, z, w; Eigen's own four-float
            // constructor takes w first. Sixteen keys give 64 floats here, against 48 for a
            // translation or scale track.
            rot.values.insert(rot.values.end(), {q.x(), q.y(), q.z(), q.w()});
        }
        desc.clips[0].tracks.insert(desc.clips[0].tracks.end(), {tr, rot, sc});
    }
    return desc;
}

std::vector<Tracks> AllTracks()
{
    std::vector<Tracks> all;
    for (int j = 0; j < kNodes; ++j)
        all.push_back(MakeTracks(j));
    return all;
}

void BM_AnimationEvaluate(benchmark::State& state)
{
    const std::vector<Tracks> all = AllTracks();
    cGameModelAsset* asset = MakeAnimatedAsset(MakeDesc(all));
    auto* anim = new Animation(asset);
    // This reference is dropped after the loop, before the one on the asset the animation was
    // built from.
    anim->AddRef();
    float time = 0.0f;
    for (auto _ : state) {
        anim->mTime = time;
        anim->Evaluate();
        benchmark::DoNotOptimize(anim->GetPalette());
        // Time is in seconds and peaks at about 1.913, which is frame 57.4 at 30 frames a second,
        // so sampling stays short of the last key at 60.
        time = time > 1.9f ? 0.0f : time + 0.013f;
    }
    anim->Release();
    asset->Release();
}
BENCHMARK(BM_AnimationEvaluate);

void BM_EigenReference(benchmark::State& state)
{
    const std::vector<Tracks> all = AllTracks();
    std::vector<Eigen::Matrix4f> world(kNodes), palette(kNodes), inverseBind(kNodes);
    std::vector<Eigen::Vector3f> scale(kNodes);
    for (int j = 0; j < kNodes; ++j) {
        inverseBind[size_t(j)].setIdentity();
        inverseBind[size_t(j)](1, 3) = -float(j);
    }
    float time = 0.0f;
    for (auto _ : state) {
        const float frame = time * 30.0f;
        for (int j = 0; j < kNodes; ++j) {
            const Tracks& t = all[size_t(j)];
            const auto it = std::upper_bound(t.times.begin(), t.times.end(), frame);
            // upper_bound gives the first key after the frame, so one less is the key at or before
            // it. The upper limit of kKeys - 2 keeps k + 1 a valid index even for a frame at or
            // past the last key.
            const int k = std::max(0, std::min(int(it - t.times.begin()) - 1, kKeys - 2));
            // Frame 10 lies between keys 2 and 3, at 8 and 12, so k = 2 and w = (10 - 8) / 4 =
            // 0.5.
            const float w = std::clamp((frame - t.times[size_t(k)]) / (t.times[size_t(k + 1)] - t.times[size_t(k)]), 0.0f, 1.0f);
            const Eigen::Vector3f tr = t.translations[size_t(k)] + (t.translations[size_t(k + 1)] - t.translations[size_t(k)]) * w;
            scale[size_t(j)] = t.scales[size_t(k)] + (t.scales[size_t(k + 1)] - t.scales[size_t(k)]) * w;
            const Eigen::Quaternionf q = t.rotations[size_t(k)].slerp(w, t.rotations[size_t(k + 1)]);
            Eigen::Matrix3f local = q.toRotationMatrix() * scale[size_t(j)].asDiagonal();
            Eigen::Matrix4f m = Eigen::Matrix4f::Identity();
            if (j == 0) {
                m.topLeftCorner<3, 3>() = local;
                m.topRightCorner<3, 1>() = tr;
            } else {
                const Eigen::Matrix4f& p = world[size_t(j - 1)];
                // The parent's matrix ends in its own scale, so multiplying by the inverse removes
                // that scale from the child's axes. The child's translation below uses the
                // parent's matrix unchanged and is still scaled. No scale component may be zero;
                // the tracks keep them between 1 and 1.15.
                const Eigen::Vector3f inv = scale[size_t(j - 1)].cwiseInverse();
                m.topLeftCorner<3, 3>() = p.topLeftCorner<3, 3>() * inv.asDiagonal() * local;
                m.topRightCorner<3, 1>() = p.topLeftCorner<3, 3>() * tr + p.topRightCorner<3, 1>();
            }
            world[size_t(j)] = m;
            palette[size_t(j)] = m * inverseBind[size_t(j)];
        }
        benchmark::DoNotOptimize(palette.data());
        time = time > 1.9f ? 0.0f : time + 0.013f;
    }
}
BENCHMARK(BM_EigenReference);

} // namespace

BENCHMARK_MAIN();
