#include "web/shared/WeldVertices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

using Vertices = std::vector<float>;
using Indices = std::vector<uint16_t>;

struct Welded
{
    Vertices vertices;
    uint32_t count;
    Indices indices;
};

Welded Weld(const char* format, Vertices vertices, uint32_t count, Indices indices)
{
    WeldVertices(format, vertices.data(), count, indices.data(), int32_t(indices.size()));
    return {vertices, count, indices};
}

TEST(WeldVertices, MergesEqualVerticesInFirstUseOrder)
{
    // A, B, A' (A' = A).
    const Welded w = Weld("F3", {1, 2, 3, 4, 5, 6, 1, 2, 3}, 3, {0, 1, 2, 2, 1, 0});
    EXPECT_EQ(w.count, 2u);
    EXPECT_EQ(w.indices, (Indices{0, 1, 0, 0, 1, 0}));
    EXPECT_EQ(Vertices(w.vertices.begin(), w.vertices.begin() + 6), (Vertices{1, 2, 3, 4, 5, 6}));
}

TEST(WeldVertices, DropsUnusedVerticesAndKeepsTheTail)
{
    // P, Q, R with indices (2, 0): R, P; the third slot keeps its old contents (R).
    const Welded w = Weld("F3", {1, 1, 1, 2, 2, 2, 3, 3, 3}, 3, {2, 0});
    EXPECT_EQ(w.count, 2u);
    EXPECT_EQ(w.indices, (Indices{0, 1}));
    EXPECT_EQ(w.vertices, (Vertices{3, 3, 3, 1, 1, 1, 3, 3, 3}));

    EXPECT_EQ(Weld("F3", {1, 1, 1}, 1, {}).count, 0u);
}

TEST(WeldVertices, WordsCompareByTheirLetter)
{
    // 'F' words: +0.0 equals -0.0. 'U' words: the bit patterns differ.
    EXPECT_EQ(Weld("F1", {0.0f, -0.0f}, 2, {0, 1}).count, 1u);
    EXPECT_EQ(Weld("U1", {0.0f, -0.0f}, 2, {0, 1}).count, 2u);
    // A mixed layout: the middle word differs as bits only.
    const Welded w = Weld("F1U1F1", {1, 0.0f, 2, 1, -0.0f, 2, 1, 0.0f, 2}, 3, {0, 1, 2});
    EXPECT_EQ(w.count, 2u);
    EXPECT_EQ(w.indices, (Indices{0, 1, 0}));
}

TEST(WeldVertices, SignedZerosMergeWhateverTheTableSize)
{
    // Filler vertices grow the bucket array to many sizes; the two zeros must still meet.
    for (int filler = 0; filler < 60; ++filler)
    {
        Vertices vertices;
        Indices indices;
        for (int i = 0; i < filler; ++i)
        {
            vertices.insert(vertices.end(), {float(i + 1), float(2 * i), 0.5f});
            indices.push_back(uint16_t(i));
        }
        vertices.insert(vertices.end(), {0.0f, 7.0f, 0.0f, -0.0f, 7.0f, -0.0f});
        indices.push_back(uint16_t(filler));
        indices.push_back(uint16_t(filler + 1));
        const Welded w = Weld("F3", vertices, uint32_t(filler + 2), indices);
        EXPECT_EQ(w.count, uint32_t(filler + 1)) << filler;
        EXPECT_EQ(w.indices.back(), uint16_t(filler)) << filler;
    }
}

TEST(WeldVertices, NaNVerticesNeverMergeButFitTheArray)
{
    const float nan = std::nanf("");
    // N, A, B: the repeated N keeps a second copy (room left by unused B).
    Welded w = Weld("F3", {nan, 0, 0, 1, 1, 1, 2, 2, 2}, 3, {0, 0, 1});
    EXPECT_EQ(w.count, 3u);
    EXPECT_EQ(w.indices, (Indices{0, 1, 2}));
    EXPECT_TRUE(std::isnan(w.vertices[3]));
    EXPECT_EQ(w.vertices[6], 1.0f);

    // N, A used as (0, 0, 1, 0): no room for copies in a two-vertex array, so the repeats
    // share the first copy instead of writing past the array.
    w = Weld("F3", {nan, 0, 0, 1, 1, 1}, 2, {0, 0, 1, 0});
    EXPECT_EQ(w.count, 2u);
    EXPECT_EQ(w.indices, (Indices{0, 0, 1, 0}));

    // A, N, B used as (0, 1, 1, 0, 1): one slot to spare (B's), so the first repeat of N gets
    // its own copy and the second shares N's first.
    w = Weld("F3", {1, 1, 1, nan, 0, 0, 2, 2, 2}, 3, {0, 1, 1, 0, 1});
    EXPECT_EQ(w.count, 3u);
    EXPECT_EQ(w.indices, (Indices{0, 1, 2, 0, 1}));
    EXPECT_EQ(w.vertices[0], 1.0f);
    EXPECT_TRUE(std::isnan(w.vertices[3]));
    EXPECT_TRUE(std::isnan(w.vertices[6]));
}

TEST(WeldVertices, ALongListWeldsWholeAcrossItsLength)
{
    // Vertex i is ((7 i) mod 101, a zero signed by i's parity, i mod 2 as bits) for 3,001 uses
    // in order: 7 is invertible modulo 101 and the third word alternates with period 2, so
    // the first 202 uses are distinct (7 i mod 101 and i mod 2 together repeat every 202) and
    // use i takes the slot i mod 202; the zeros merge whatever their sign.
    constexpr uint32_t kUses = 3001;
    Vertices vertices;
    Indices indices;
    for (uint32_t i = 0; i < kUses; ++i)
    {
        uint32_t bits = i % 2;
        float odd;
        std::memcpy(&odd, &bits, sizeof odd);
        vertices.insert(vertices.end(), {float((7 * i) % 101), (i / 2) % 2 ? -0.0f : 0.0f, odd});
        indices.push_back(uint16_t(i));
    }
    const Welded w = Weld("F2U1", vertices, kUses, indices);
    ASSERT_EQ(w.count, 202u);
    for (uint32_t i = 0; i < kUses; ++i)
        ASSERT_EQ(w.indices[i], uint16_t(i % 202)) << i;
    for (uint32_t j = 0; j < 202; ++j)
        ASSERT_EQ(w.vertices[3 * j], float((7 * j) % 101)) << j;
}

TEST(WeldVertices, CallsShareNothing)
{
    EXPECT_EQ(Weld("F3", {1, 1, 1, 2, 2, 2}, 2, {0, 1}).count, 2u);
    // (2, 2, 2) was given index 1 by the call before; here it is the first vertex.
    const Welded w = Weld("F3", {2, 2, 2}, 1, {0, 0});
    EXPECT_EQ(w.count, 1u);
    EXPECT_EQ(w.indices, (Indices{0, 0}));
}

TEST(WeldVertices, MalformedFormatsChangeNothing)
{
    for (const char* format : {"F", "F3U", "Fx", "3F"})
    {
        const Welded w = Weld(format, {1, 1, 1, 1, 1, 1}, 2, {1, 0});
        EXPECT_EQ(w.count, 2u) << format;
        EXPECT_EQ(w.indices, (Indices{1, 0})) << format;
    }
}

} // namespace
