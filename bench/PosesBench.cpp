// Poses and skinning side by side with references doing the same work:
// - CPU skinning of 100,000 vertices (four float weights with 16-bit indices, and four
//   byte weights with byte indices) against a plain Eigen loop of the same maths;
// - a 64-bone skin palette against the platform's skeleton evaluator on the same pose;
// - the blender's update of four channels of 64 bones against the platform's BlendPoses
//   applied three times per bone (the blender's figure also holds the channels' own key
//   interpolation, which the reference does not do).

#include "graphics/core/maths/Matrix.h"
#include "graphics/world/AnimationBlender.h"
#include "graphics/world/CpuSkinning.h"
#include "graphics/world/PoseMaths.h"
#include "graphics/world/SkinPalette.h"
#include "platform/src/animation/Animation.h"
#include "platform/src/animation/KeyframeScheme.h"
#include "platform/src/animation/PoseBlend.h"
#include "platform/src/animation/SkeletonEvaluator.h"

#include <Eigen/Core>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace {

constexpr uint32_t kVertices = 100000;
constexpr uint32_t kBones = 64;

// Twelve floats per bone, three rows of four. The fixed seed gives the same palette on each run.
std::vector<float> RandomPalette()
{
    std::mt19937 rng(1);
    std::uniform_real_distribution<float> u(-1, 1);
    std::vector<float> p(12 * kBones);
    for (float& f : p)
        f = u(rng);
    return p;
}

// Input and output for the four skinning benchmarks. Indices and weights are stored in two
// encodings of the same values, so the byte and float variants do equal work on equal data.
struct SkinData
{
    SkinData()
    {
        std::mt19937 rng(2);
        std::uniform_real_distribution<float> u(-1, 1);
        palette = RandomPalette();
        positions.resize(3 * kVertices);
        normals.resize(3 * kVertices);
        for (float& f : positions)
            f = u(rng);
        for (float& f : normals)
            f = u(rng);
        outPositions.resize(3 * kVertices);
        outNormals.resize(3 * kVertices);
        shortIndices.resize(4 * kVertices);
        floatWeights.resize(4 * kVertices);
        byteIndices.resize(4 * kVertices);
        byteWeights.resize(4 * kVertices);
        for (uint32_t i = 0; i < 4 * kVertices; ++i) {
            const uint32_t bone = rng() % kBones;
            // An index names a bone's first palette row, not the bone: bone 5 gives 15, and 15 * 4
            // floats is offset 60, which is 12 * 5. The largest, 3 * 63 = 189, still fits a byte.
            shortIndices[i] = uint16_t(3 * bone);
            byteIndices[i] = uint8_t(3 * (bone % 64));
            // Weights run from 0 to 63, so four of them add up to at most 252 and stay below 255.
            // They are not normalised to a sum of one.
            byteWeights[i] = uint8_t(rng() % 64);
            // The same division as in the byte branch of the Eigen reference, so both encodings
            // blend with identical weights.
            floatWeights[i] = byteWeights[i] / 255.0f;
        }
    }
    // Describes a tightly packed stream: size is the bytes per vertex and serves as the stride
    // too. The count is vertices, not vector elements. The view points into the vector, which must
    // not be resized while it is in use.
    template <typename T>
    static StreamView View(std::vector<T>& v, uint16_t size)
    {
        StreamView s;
        s.count = kVertices;
        s.data = reinterpret_cast<uint8_t*>(v.data());
        s.elementSize = size;
        s.stride = size;
        return s;
    }
    SkinStreams Streams(bool bytes)
    {
        SkinStreams s;
        // Four indices per vertex take 4 bytes or 8, and four weights take 4 bytes or 16.
        s.indices = bytes ? View(byteIndices, 4) : View(shortIndices, 8);
        s.weights = bytes ? View(byteWeights, 4) : View(floatWeights, 16);
        s.positionIn = View(positions, 12);
        s.positionOut = View(outPositions, 12);
        s.normalIn = View(normals, 12);
        s.normalOut = View(outNormals, 12);
        return s;
    }

    std::vector<float> palette, positions, normals, outPositions, outNormals, floatWeights;
    std::vector<uint16_t> shortIndices;
    std::vector<uint8_t> byteIndices, byteWeights;
};

// Built on the first call, which each benchmark makes before its timed loop. The output arrays are
// shared and simply overwritten by the next benchmark.
SkinData& Data()
{
    static SkinData d;
    return d;
}

void BM_SkinFloatWeights(benchmark::State& state)
{
    SkinData& d = Data();
    const SkinStreams s = d.Streams(false);
    for (auto _ : state) {
        // The palette length is given in rows, 3 * 64 = 192, the same unit as the indices.
        SkinVerticesShort(s, 4, {d.palette.data(), 3 * kBones}, true);
        benchmark::DoNotOptimize(d.outPositions.data());
    }
    // Makes the reported rate vertices per second instead of passes.
    state.SetItemsProcessed(state.iterations() * kVertices);
}

void BM_SkinByteWeights(benchmark::State& state)
{
    SkinData& d = Data();
    const SkinStreams s = d.Streams(true);
    for (auto _ : state) {
        SkinVerticesByte4(s, 4, {d.palette.data(), 3 * kBones}, true);
        benchmark::DoNotOptimize(d.outPositions.data());
    }
    state.SetItemsProcessed(state.iterations() * kVertices);
}

// The reference: the same blend, transform, correction and renormalisation with Eigen.
template <bool kBytes>
void BM_SkinEigenReference(benchmark::State& state)
{
    // The encoding is a template argument, so the choice inside the inner loop is settled at
    // compile time.
    SkinData& d = Data();
    using Rows = Eigen::Matrix<float, 3, 4, Eigen::RowMajor>;
    for (auto _ : state) {
        for (uint32_t v = 0; v < kVertices; ++v) {
            Rows m = Rows::Zero();
            for (int j = 0; j < 4; ++j) {
                const uint32_t index = kBytes ? d.byteIndices[4 * v + j] : d.shortIndices[4 * v + j];
                const float w = kBytes ? d.byteWeights[4 * v + j] / 255.0f : d.floatWeights[4 * v + j];
                // The index counts rows of four floats, hence the factor 4 to reach the bone's 3x4
                // matrix.
                m += w * Eigen::Map<const Rows>(d.palette.data() + 4 * index);
            }
            const Eigen::Vector3f p = Eigen::Map<const Eigen::Vector3f>(&d.positions[3 * v]);
            Eigen::Map<Eigen::Vector3f>(&d.outPositions[3 * v]) = m.leftCols<3>() * p + m.col(3);
            // Takes the reciprocal squared length of each column to undo scale in the normal. With
            // a uniform scale of 2 the squared length is 4 and the factor 0.25, so a normal
            // doubled by the matrix ends at half length before it is renormalised.
            const Eigen::Vector3f g = m.leftCols<3>().colwise().squaredNorm().cwiseInverse().transpose();
            Eigen::Vector3f n = (m.leftCols<3>() * Eigen::Map<const Eigen::Vector3f>(&d.normals[3 * v])).cwiseProduct(g);
            // The small term avoids dividing by zero: a zero normal stays zero.
            n /= std::sqrt(n.squaredNorm() + 1e-8f);
            Eigen::Map<Eigen::Vector3f>(&d.outNormals[3 * v]) = n;
        }
        benchmark::DoNotOptimize(d.outPositions.data());
    }
    state.SetItemsProcessed(state.iterations() * kVertices);
}

// One 64-bone pose with the inputs of both palette builders. Each benchmark has its own instance,
// but the fixed seed makes the poses equal.
struct PaletteData
{
    PaletteData()
    {
        std::mt19937 rng(3);
        std::uniform_real_distribution<float> u(-1, 1);
        entries.resize(8 * kBones);
        for (uint32_t i = 0; i < kBones; ++i) {
            float q[4] = {u(rng), u(rng), u(rng), u(rng)};
            const float l = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
            // An entry is eight floats, or 32 bytes: four normalised here, three random ones after
            // them, and a last one left at the zero that resize wrote.
            for (int k = 0; k < 4; ++k)
                entries[8 * i + k] = q[k] / l;
            for (int k = 0; k < 3; ++k)
                entries[8 * i + 4 + k] = u(rng);
            // Bones come in groups of eight: the first gets 2, the last gets 1 and those between
            // get 0.
            hierarchy.push_back(i % 8 == 7 ? 1u : (i % 8 == 0 ? 2u : 0u));
            ids.push_back(i);
        }
        // Bone 63 got 1 in the loop, as 63 % 8 is 7; the final bone is given 3 instead.
        hierarchy.back() = 3;
        bind.resize(kBones);
        platformBind.resize(kBones);
        for (auto& m : platformBind)
            m = tz::collision::Matrix4::Identity();
        palette.resize(12 * kBones);
        // The pose and skeleton hold raw pointers into the vectors, so they are set only once the
        // vectors have their final size.
        pose = {tz::anim::MakeLayout(1, 3), 32, kBones, reinterpret_cast<uint8_t*>(entries.data())};
        skeleton = {hierarchy.data(), ids.data(), kBones};
    }
    std::vector<float> entries, palette;
    std::vector<uint32_t> hierarchy, ids;
    std::vector<Matrix4> bind;
    std::vector<tz::collision::Matrix4> platformBind;
    PoseBuffer pose;
    SkeletonData skeleton;
};

void BM_Palette64(benchmark::State& state)
{
    static PaletteData d;
    // Runs before the timed loop, which fetches the context on every pass.
    InitSkinPaletteContext();
    for (auto _ : state) {
        BuildSkinPalette(d.bind.data(), d.skeleton, d.pose, d.palette.data(), GetSkinPaletteContext(), nullptr);
        benchmark::DoNotOptimize(d.palette.data());
    }
}

void BM_PlatformPalette64(benchmark::State& state)
{
    static PaletteData d;
    for (auto _ : state) {
        tz::anim::EvaluatePalette(reinterpret_cast<const uint8_t*>(d.entries.data()), 32, kBones, d.hierarchy.data(),
                                  d.platformBind.data(), d.palette.data());
        benchmark::DoNotOptimize(d.palette.data());
    }
}

// Four held animations of 64 bones in one buffer beside the blender's channels.
struct BlendData
{
    // One zero-filled buffer of 1 MiB backs everything, so animation fields that Make does not
    // write read as zero.
    BlendData() : bytes(1 << 20, 0)
    {
        // The scheme list is global. It is reset and given the generic scheme, the one Make writes
        // into its animations, before the blender exists.
        tz::anim::ClearKeyframeSchemes();
        tz::anim::RegisterKeyframeScheme(tz::anim::GetGenericScheme());
        // Rounds up to a multiple of 16: an address ending in 0x08 becomes the next one ending in
        // 0x10.
        base = reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(bytes.data()) + 15) & ~uintptr_t(15));
        std::mt19937 rng(4);
        std::uniform_real_distribution<float> u(-1, 1);
        for (int a = 0; a < 4; ++a)
            anims[a] = Make(rng, u);
        // The size query must get the same bone count, layout and channel count as Create, or the
        // block would not match the blender.
        blender = AnimationBlender::Create(kBones, tz::anim::MakeLayout(1, 3), 4, nullptr, nullptr,
                                           Take(AnimationBlender::GetChannelMemorySize(kBones, tz::anim::MakeLayout(1, 3), 4)));
        // Weights are 0.25, 0.5, 0.75 and 1, so all four channels take a non-zero weight.
        for (int a = 0; a < 4; ++a)
            blender->SetChannelWeight(anims[a], 0.25f + 0.25f * float(a));
    }
    // Hands out consecutive blocks and never takes one back. Sizes round up to 16 to keep the next
    // block aligned: 100 bytes advance used by 112. The sum of all requests must stay within the
    // buffer.
    void* Take(size_t n)
    {
        void* p = base + used;
        used += (n + 15) & ~size_t(15);
        return p;
    }
    tz::anim::Animation* Make(std::mt19937& rng, std::uniform_real_distribution<float>& u)
    {
        // The block holds 48 header bytes, 64 records of 12 bytes, then the keys. 48 + 768 = 816
        // is already a multiple of 16, and two 32-byte keys per bone bring the total to 4912.
        const uint32_t keysAt = (48 + 12 * kBones + 15) & ~15u, keySize = 32;
        const uint32_t total = keysAt + 2 * keySize * kBones;
        auto* block = static_cast<uint8_t*>(Take(total));
        auto* a = reinterpret_cast<tz::anim::Animation*>(block);
        a->duration = 1;
        a->channelCount = kBones;
        a->size = total;
        a->channelStride = 12;
        a->scheme = tz::anim::kGenericScheme;
        a->records.SetOffset(48);
        a->data.SetOffset(keysAt);
        for (uint32_t c = 0; c < kBones; ++c) {
            uint32_t* r = reinterpret_cast<uint32_t*>(block + 48 + 12 * c);
            // Key offsets count from the start of the block: bone 2 starts at 816 + 2 * 64 = 944.
            r[0] = keysAt + 2 * keySize * c;
            r[1] = keySize;
            r[2] = tz::anim::MakeLayout(1, 3);
            for (int k = 0; k < 2; ++k) {
                // The last float is 0 for the first key and 1 for the second, which spans the
                // duration of 1. Only the first four floats are normalised.
                float key[8] = {u(rng), u(rng), u(rng), u(rng), u(rng), u(rng), u(rng), float(k)};
                const float l = std::sqrt(key[0] * key[0] + key[1] * key[1] + key[2] * key[2] + key[3] * key[3]);
                for (int q = 0; q < 4; ++q)
                    key[q] /= l;
                std::memcpy(block + r[0] + keySize * k, key, sizeof key);
            }
        }
        return a;
    }
    // Declared before the blender so that it is destroyed after it, since the blender lives in
    // this memory.
    std::vector<uint8_t> bytes;
    uint8_t* base;
    size_t used = 0;
    tz::anim::Animation* anims[4];
    std::unique_ptr<AnimationBlender> blender;
};

void BM_Blend4x64(benchmark::State& state)
{
    static BlendData d;
    float t = 0.25f;
    for (auto _ : state) {
        d.blender->SetChannelsTime(t);
        // Alternates between two times so that no pass asks for the one just set. Both values are
        // exact in binary, which makes the equality test reliable.
        t = t == 0.25f ? 0.75f : 0.25f;
        d.blender->Update();
        benchmark::DoNotOptimize(d.blender->Pose().entries);
    }
}

void BM_PlatformBlendPoses3x64(benchmark::State& state)
{
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> u(-1, 1);
    // Four poses of 64 * 8 floats lie end to end: bone 5 of pose 2 starts at 2 * 512 + 40 = 1064.
    std::vector<float> poses(4 * 8 * kBones), out(8 * kBones);
    for (float& f : poses)
        f = u(rng);
    const uint32_t layout = tz::anim::MakeLayout(1, 3);
    for (auto _ : state) {
        for (uint32_t b = 0; b < kBones; ++b) {
            float* o = out.data() + 8 * b;
            // Starting again from pose 0 keeps results from building up across passes.
            std::memcpy(o, poses.data() + 8 * b, 32);
            // Blends poses 1 to 3 in turn into o, which is both an input and the output, so each
            // call works on the result of the one before.
            for (int c = 1; c < 4; ++c)
                tz::anim::BlendPoses(o, layout, o, layout, poses.data() + 8 * kBones * c + 8 * b, layout, 0.5f,
                                     nullptr);
        }
        benchmark::DoNotOptimize(out.data());
    }
}

} // namespace

// Each skinning benchmark is registered next to its Eigen reference, so the figures to compare are
// printed together.
BENCHMARK(BM_SkinFloatWeights)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SkinEigenReference<false>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SkinByteWeights)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SkinEigenReference<true>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Palette64);
BENCHMARK(BM_PlatformPalette64);
BENCHMARK(BM_Blend4x64);
BENCHMARK(BM_PlatformBlendPoses3x64);

BENCHMARK_MAIN();
