/*
 * Builds an unindexed triangle list for a sphere and computes normals for indexed triangle lists.
 * BuildGeodesicSphere takes the icosahedron's corners, cuts each flat face into rows by linear
 * interpolation and pushes every point onto the unit sphere only at the end, in Emit, which also
 * advances the output pointer. The two normal functions form a separate path: ComputeFaceNormals
 * must run first, because ComputeVertexNormals reads its output by triangle number, so both need
 * the same index list.
 */
#include "graphics/renderers/common/GeodesicSphere.h"

#include <cmath>
#include <cstring>

namespace GameRender {

namespace {

struct cVec
{
    float x, y, z;
};

// a (1 - t) + b t, exact at both ends, so that a corner shared by faces comes out the same.
cVec Lerp(const cVec& a, const cVec& b, float t)
{
    if (t == 0.0f)
        return a;
    if (t == 1.0f)
        return b;
    const float s = 1.0f - t;
    return {a.x * s + b.x * t, a.y * s + b.y * t, a.z * s + b.z * t};
}

// Normalises v and moves the caller's pointer on by one vertex, so the order of calls is the order
// of vertices in the list. A zero vector is written as it stands, which avoids a division by zero.
void Emit(float*& out, cVec v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (length > 0.0f)
        v = {v.x / length, v.y / length, v.z / length};
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
    out += 3;
}

// The twelve vertices: the poles, an upper ring at 18° + 72°k and a lower one at 54° + 72°k.
void Icosahedron(cVec (&v)[12])
{
    const double pi = 3.14159265358979323846;
    // z² + r² = 1/5 + 4/5 = 1, so both rings lie on the unit sphere, at heights of about 0.4472
    // and -0.4472.
    const double z = 1.0 / std::sqrt(5.0), r = 2.0 / std::sqrt(5.0);
    v[0] = {0, 0, 1};
    v[1] = {0, 0, -1};
    for (int k = 0; k < 5; ++k)
    {
        const double upper = (18.0 + 72.0 * k) * pi / 180.0, lower = (54.0 + 72.0 * k) * pi / 180.0;
        // The upper ring fills v[2] to v[6] and the lower one v[7] to v[11]; kFaces relies on
        // these positions.
        v[2 + k] = {float(r * std::cos(upper)), float(r * std::sin(upper)), float(z)};
        v[7 + k] = {float(r * std::cos(lower)), float(r * std::sin(lower)), float(-z)};
    }
}

// Faces counter-clockwise from outside; the first is the north pole, upper 4 (-0.5257,
// -0.7236) and upper 0 (0.5257, -0.7236) around 270°.
constexpr uint8_t kFaces[20][3] = {
    // around the north pole: (pole, upper k, upper k+1) turned to start as the table wants
    {0, 5, 6}, {0, 6, 2}, {0, 2, 3}, {0, 3, 4}, {0, 4, 5},
    // the band
    {5, 10, 6}, {6, 10, 11}, {6, 11, 2}, {2, 11, 7}, {2, 7, 3}, {3, 7, 8}, {3, 8, 4}, {4, 8, 9}, {4, 9, 5},
    {5, 9, 10},
    // around the south pole
    {1, 11, 10}, {1, 7, 11}, {1, 8, 7}, {1, 9, 8}, {1, 10, 9},
};

float Dot(const float* a, const float* b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

} // namespace

uint32_t GeodesicVertexCount(uint32_t level)
{
    // Each level cuts a triangle into four, hence two more bits of shift: level 1 gives 60 << 2 =
    // 240. The limit of 8 must stay the same as in BuildGeodesicSphere, which writes nothing above
    // it.
    return level > 8 ? 0 : 60u << (2 * level);
}

void BuildGeodesicSphere(float* out, uint32_t level)
{
    if (!out || level > 8)
        return;
    cVec v[12];
    Icosahedron(v);
    const uint32_t b = 1u << level;
    for (const auto& face : kFaces)
    {
        const cVec v0 = v[face[0]], v1 = v[face[1]], v2 = v[face[2]];
        // Both edges start at v1, so t = 0 is the apex v1 and t = 1 reaches v0 on the left and v2
        // on the right. Rows widen from v1 towards the opposite edge.
        auto left = [&](float t) { return Lerp(v1, v0, t); };
        auto right = [&](float t) { return Lerp(v1, v2, t); };
        for (uint32_t i = 0; i < b; ++i)
        {
            const cVec topLeft = left(float(i) / float(b)), topRight = right(float(i) / float(b));
            const cVec bottomLeft = left(float(i + 1) / float(b)), bottomRight = right(float(i + 1) / float(b));
            // The top of row 0 is the single point v1; interpolating there would divide 0 by 0.
            auto top = [&](uint32_t j) { return i == 0 ? v1 : Lerp(topLeft, topRight, float(j) / float(i)); };
            auto bottom = [&](uint32_t j) { return Lerp(bottomLeft, bottomRight, float(j) / float(i + 1)); };
            // Row i holds i pairs of triangles and one more to close it, 2i + 1 in all. At level 1
            // a face has 1 + 3 = 4 triangles, and twenty faces give the 240 vertices counted
            // above.
            for (uint32_t j = 1; j <= i; ++j)
            {
                Emit(out, bottom(j - 1));
                Emit(out, top(j - 1));
                Emit(out, bottom(j));
                Emit(out, top(j));
                Emit(out, bottom(j));
                Emit(out, top(j - 1));
            }
            Emit(out, bottom(i));
            Emit(out, top(i));
            Emit(out, bottom(i + 1));
        }
    }
}

void ComputeFaceNormals(float* out, const float* positions, uint32_t stride, const uint16_t* indices,
                        uint32_t indexCount)
{
    // One or two indices left over at the end make no triangle and are ignored. No vertex count is
    // passed, so positions must cover each index named.
    for (uint32_t t = 0; t + 2 < indexCount; t += 3)
    {
        const float* a = positions + size_t(indices[t]) * stride;
        const float* b = positions + size_t(indices[t + 1]) * stride;
        const float* c = positions + size_t(indices[t + 2]) * stride;
        const float e1[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
        const float e2[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
        const float n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                            e1[0] * e2[1] - e1[1] * e2[0]};
        // The added 0.001 keeps the root above zero, but it also shortens the normals of small
        // triangles: |n| = 100 gives almost exactly 1, |n| = 0.01 only about 0.30.
        const float scale = 1.0f / std::sqrt(Dot(n, n) + 0.001f);
        float* o = out + size_t(t / 3) * 3;
        o[0] = n[0] * scale;
        o[1] = n[1] * scale;
        o[2] = n[2] * scale;
    }
}

void ComputeVertexNormals(float* out, const float* faceNormals, const float* positions, uint32_t stride,
                          uint32_t vertexCount, const uint16_t* indices, uint32_t indexCount)
{
    // The loop below adds to out, so it has to start from zero. A vertex that no triangle uses
    // keeps a zero normal.
    std::memset(out, 0, size_t(vertexCount) * 3 * sizeof(float));
    for (uint32_t t = 0; t + 2 < indexCount; t += 3)
    {
        const float* n = faceNormals + size_t(t / 3) * 3;
        for (int corner = 0; corner < 3; ++corner)
        {
            const uint16_t i = indices[t + corner];
            const uint16_t j = indices[t + (corner + 1) % 3];
            const uint16_t k = indices[t + (corner + 2) % 3];
            // i, j and k are the same three indices at each corner, only rotated, so one index out
            // of range drops the whole triangle.
            if (i >= vertexCount || j >= vertexCount || k >= vertexCount)
                continue;
            const float* p = positions + size_t(i) * stride;
            const float* q = positions + size_t(j) * stride;
            const float* r = positions + size_t(k) * stride;
            float e1[3] = {q[0] - p[0], q[1] - p[1], q[2] - p[2]};
            float e2[3] = {r[0] - p[0], r[1] - p[1], r[2] - p[2]};
            const float s1 = 1.0f / std::sqrt(Dot(e1, e1) + 0.001f), s2 = 1.0f / std::sqrt(Dot(e2, e2) + 0.001f);
            for (int c = 0; c < 3; ++c)
            {
                e1[c] *= s1;
                e2[c] *= s2;
            }
            float cosine = Dot(e1, e2);
            // Rounding can carry the cosine slightly past 1 or -1, where acos returns NaN, and
            // that would spread through the vertex's whole sum.
            cosine = cosine < -1.0f ? -1.0f : cosine > 1.0f ? 1.0f : cosine;
            const float angle = std::acos(cosine);
            float* o = out + size_t(i) * 3;
            o[0] += angle * n[0];
            o[1] += angle * n[1];
            o[2] += angle * n[2];
        }
    }
    for (uint32_t v = 0; v < vertexCount; ++v)
    {
        float* o = out + size_t(v) * 3;
        const float scale = 1.0f / std::sqrt(Dot(o, o) + 0.001f);
        o[0] *= scale;
        o[1] *= scale;
        o[2] *= scale;
    }
}

} // namespace GameRender
