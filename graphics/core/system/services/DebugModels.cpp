/*
 * Generates a fixed set of simple models through an IMeshBuilder and gives each a resource key
 * from Table. Build walks the table, picks a shape by entry index, converts the builder's content
 * into a new cGameModel and caches it if a resource manager is given. Each shape function starts
 * with Reset and ends with Finish, so one builder serves them all in turn. Faces refer to
 * positions, normals and texture coordinates by the order in which they were added, counted from 0
 * after Reset, so moving an Add call changes what the faces mean. The creator slot stands apart:
 * Build takes its builder as an argument and does not read it.
 */
#include "graphics/core/system/services/DebugModels.h"

#include "app/resources/ResourceManager.h"
#include "graphics/core/textures/GameModel.h"
#include "graphics/mesh/IMeshBuilder.h"

#include <atomic>
#include <cmath>
#include <cstdlib>

namespace {

constexpr float kTwoPi = 6.2831855f;
constexpr uint32_t kFaceKind = 9;
constexpr uint32_t kNullFaceKind = 4;
constexpr uint32_t kAll = IMeshBuilder::kPosition | IMeshBuilder::kNormal | IMeshBuilder::kTexCoord;
constexpr uint32_t kPositionTexCoord = IMeshBuilder::kPosition | IMeshBuilder::kTexCoord;
constexpr uint32_t kPositionNormal = IMeshBuilder::kPosition | IMeshBuilder::kNormal;

// Atomic, so registering and looking up need no lock; null until a creator is registered.
std::atomic<MeshBuilderCreator> gMeshBuilderCreator{nullptr};

// One corner index serves every attribute named in mask, so those attributes must have been added
// in matching order. The face normal has an index of its own.
void Face(IMeshBuilder& builder, uint32_t normal, uint32_t mask, std::initializer_list<uint32_t> corners)
{
    builder.BeginFace(kFaceKind);
    builder.SetFaceNormal(normal);
    for (uint32_t corner : corners)
        builder.AddCorner(mask, corner);
    builder.EndFace();
}

void PositionFace(IMeshBuilder& builder, uint32_t normal, std::initializer_list<uint32_t> corners)
{
    builder.BeginFace(kFaceKind);
    builder.SetFaceNormal(normal);
    for (uint32_t corner : corners)
        builder.AddPositionCorner(corner);
    builder.EndFace();
}

} // namespace

MeshBuilderCreator RegisterMeshBuilderCreator(MeshBuilderCreator creator)
{
    // Returns the creator that was replaced, which lets a caller put it back later; passing null
    // empties the slot.
    return gMeshBuilderCreator.exchange(creator);
}

MeshBuilderCreator FindMeshBuilderCreator()
{
    return gMeshBuilderCreator.load();
}

namespace DebugModels {

void Box(IMeshBuilder& builder, const float (&p)[3], const float (&q)[3])
{
    builder.Reset();
    // Bits 0, 1 and 2 of k choose q over p for x, y and z: corner 5 (binary 101) is q[0], p[1],
    // q[2].
    for (uint32_t k = 0; k < 8; ++k)
        builder.AddPosition((k & 1) ? q[0] : p[0], (k & 2) ? q[1] : p[1], (k & 4) ? q[2] : p[2]);
    builder.AddNormal(1, 0, 0);
    builder.AddNormal(-1, 0, 0);
    builder.AddNormal(0, 1, 0);
    builder.AddNormal(0, -1, 0);
    builder.AddNormal(0, 0, 1);
    builder.AddNormal(0, 0, -1);
    builder.SelectGroup(0);
    // Normal indices follow the six AddNormal calls. Corners run counter-clockwise seen from
    // outside as long as p is below q on each axis: 1, 3, 7, 5 all have bit 0 set and turn about
    // +X.
    PositionFace(builder, 0, {1, 3, 7, 5});
    PositionFace(builder, 1, {2, 0, 4, 6});
    PositionFace(builder, 2, {3, 2, 6, 7});
    PositionFace(builder, 3, {0, 1, 5, 4});
    PositionFace(builder, 4, {4, 5, 7, 6});
    PositionFace(builder, 5, {2, 3, 1, 0});
    builder.Finish();
}

void NullTriangle(IMeshBuilder& builder)
{
    builder.Reset();
    builder.SelectGroup(0);
    builder.AddPosition(0, 0, 0);
    builder.AddNormal(0, 0, 1);
    builder.AddTexCoord(0, 0, 0);
    builder.BeginFace(kNullFaceKind);
    // All three corners use the one vertex, so the model has a well-formed face that covers no
    // area.
    for (int i = 0; i < 3; ++i)
        builder.AddCorner(kAll, 0);
    builder.EndFace();
    builder.Finish();
}

void Sphere(IMeshBuilder& builder, float r, uint32_t n)
{
    builder.Reset();
    // n must be even and at least 4: theta reaches pi at i = n / 2, which closes the lower pole.
    // For n = 10 that makes 5 bands from 6 rings of 11 vertices, 66 in all.
    const uint32_t rings = n / 2;
    for (uint32_t i = 0; i <= rings; ++i) {
        const float theta = (float(i) / float(n)) * kTwoPi;
        // The column j = n repeats the positions of j = 0 with texture coordinate 1 instead of 0,
        // so the texture does not run backwards across the seam.
        for (uint32_t j = 0; j <= n; ++j) {
            const float phi = kTwoPi * (float(j) / float(n));
            const float x = std::sin(theta) * std::cos(phi), y = std::sin(theta) * std::sin(phi), z = std::cos(theta);
            builder.AddPosition(r * x, r * y, r * z);
            builder.AddNormal(x, y, z);
            builder.AddTexCoord(float(j) / float(n), 2.0f * float(i) / float(n), 0);
        }
    }
    builder.SelectGroup(0);
    for (uint32_t b = 0; b < rings; ++b) {
        const uint32_t c = b * (n + 1);
        for (uint32_t j = 0; j < n; ++j) {
            builder.BeginFace(kFaceKind);
            builder.AddCorner(kAll, c + j);
            builder.AddCorner(kAll, c + j + n + 1);
            // The first and last bands touch a pole, where neighbouring vertices coincide, so one
            // corner is left out and the face is a triangle. With n = 10, band 1 and j = 0 give
            // the quad 11, 22, 23, 12.
            if (b + 1 != rings)
                builder.AddCorner(kAll, c + j + n + 2);
            if (b != 0)
                builder.AddCorner(kAll, c + j + 1);
            builder.EndFace();
        }
    }
    builder.Finish();
}

void Quad(IMeshBuilder& builder, const float (&a)[3], const float (&b)[3])
{
    builder.Reset();
    builder.AddPosition(a[0], a[1], a[2]);
    builder.AddPosition(b[0], a[1], a[2]);
    builder.AddPosition(b[0], b[1], b[2]);
    builder.AddPosition(a[0], b[1], b[2]);
    // The normal is one of two axes, not computed from the corners: +Y when the z extent is the
    // larger, +Z otherwise and on a tie. Corners (-1, -1, 0) and (1, 1, 0) give +Z.
    if (std::fabs(b[2] - a[2]) > std::fabs(b[1] - a[1]))
        builder.AddNormal(0, 1, 0);
    else
        builder.AddNormal(0, 0, 1);
    builder.AddTexCoord(0, 1, 0);
    builder.AddTexCoord(1, 1, 0);
    builder.AddTexCoord(1, 0, 0);
    builder.AddTexCoord(0, 0, 0);
    builder.SelectGroup(0);
    // Normals are left out of the mask because only one exists: corner indices 1 to 3 would point
    // past it. The face normal supplies it instead.
    Face(builder, 0, kPositionTexCoord, {0, 1, 2, 3});
    builder.Finish();
}

void Cylinder(IMeshBuilder& builder, float a, float b, uint32_t n, uint32_t m, float s, bool g)
{
    builder.Reset();
    if (!g)
        builder.SelectGroup(0);
    // One bone more than m, because the weights below go to bones 1 to m; bone 0 gets none here.
    if (m > 0)
        builder.SetBoneCount(m + 1);
    float alpha = 0.0f;
    const float step = kTwoPi / float(n);
    for (uint32_t k = 0; k < n; ++k, alpha += step) {
        for (uint32_t j = 0; j < n; ++j) {
            // n counts both the columns around the axis and the vertices along each column, and it
            // must be at least 2 for this division. Vertex j of column k has index k * n + j, and
            // z runs from -a * b to a * b.
            const float t = float(j) / float(n - 1);
            const uint32_t vertex = builder.AddPosition(std::cos(alpha) * a, std::sin(alpha) * a, (2 * t - 1) * b * a);
            builder.AddNormal(std::cos(alpha), std::sin(alpha), 0);
            builder.AddTexCoord(float(k) / float(n), t, 0);
            for (uint32_t bone = 1; bone <= m; ++bone) {
                // A tent-shaped weight that falls to 0 at a distance of s / 2 from its bone, so s
                // must not be 0. With m = 2 and s = 2 the weights are 1 - t and t: at t = 1/3 bone
                // 1 gets 2/3 and bone 2 gets 1/3.
                const float w = 1.0f - std::fabs(float(m - 1) * t - float(bone - 1)) / (s / 2.0f);
                if (w > 0)
                    builder.AddBoneWeight(bone, vertex, w);
            }
        }
    }
    // These follow the n * n side normals, so their indices are n * n and n * n + 1, as the two
    // end faces expect.
    builder.AddNormal(0, 0, 1);
    builder.AddNormal(0, 0, -1);
    if (g)
        builder.SelectGroup(0);
    builder.BeginFace(kFaceKind);
    builder.SetFaceNormal(n * n);
    for (uint32_t k = 0; k < n; ++k)
        builder.AddCorner(kPositionTexCoord, n - 1 + k * n);
    builder.EndFace();
    if (g)
        builder.SelectGroup(1);
    builder.BeginFace(kFaceKind);
    builder.SetFaceNormal(n * n + 1);
    // Walks the columns backwards so that this end faces -Z, opposite to the other one. For n = 10
    // the corners are 90, 80, down to 0, against 9, 19, up to 99 above.
    for (uint32_t k = 0; k < n; ++k)
        builder.AddCorner(kPositionTexCoord, (n - 1) * n - k * n);
    builder.EndFace();
    for (uint32_t k = 0; k < n; ++k) {
        // The last column joins back to column 0, as no closing column was added.
        const uint32_t first = k * n, next = (k + 1 == n) ? 0 : (k + 1) * n;
        if (g)
            builder.SelectGroup(2 + 4 * k / n);
        // The multiplication comes first, which spreads the sides over groups 2 to 5. For n = 10,
        // k = 0 to 2 give 2, 3 and 4 give 3, 5 to 7 give 4, and 8 and 9 give 5.
        for (uint32_t r = 0; r + 1 < n; ++r) {
            builder.BeginFace(kFaceKind);
            builder.AddCorner(kAll, next + r);
            builder.AddCorner(kAll, next + r + 1);
            builder.AddCorner(kAll, first + r + 1);
            builder.AddCorner(kAll, first + r);
            builder.EndFace();
        }
    }
    builder.Finish();
}

void Cone(IMeshBuilder& builder, float a, float b, bool c, uint32_t n)
{
    builder.Reset();
    builder.SelectGroup(0);
    for (uint32_t k = 0; k < n; ++k) {
        const float alpha = float(k) * kTwoPi / float(n);
        for (uint32_t i = 0; i < n; ++i) {
            // Runs from 0 at the apex (z = b) to 1 at the base (z = -b), so n must be at least 2.
            // The apex is stored once per column, which lets each column keep its own normal
            // there.
            const float f = float(i) / float(n - 1);
            builder.AddPosition(std::cos(alpha) * f * a, std::sin(alpha) * f * a, (1 - 2 * f) * b);
            builder.AddNormal(std::cos(alpha), std::sin(alpha), a / b);
        }
    }
    if (c) {
        builder.AddNormal(0, 0, -1);
        builder.BeginFace(kFaceKind);
        builder.SetFaceNormal(n * n);
        // Takes the base vertex of each column in reverse order, so the face looks towards -Z. For
        // n = 10 the corners are 99, 89, down to 9.
        for (uint32_t k = 0; k < n; ++k)
            builder.AddPositionCorner(n * n - 1 - k * n);
        builder.EndFace();
    }
    for (uint32_t k = 0; k < n; ++k) {
        const uint32_t first = k * n, next = (k + 1 == n) ? 0 : (k + 1) * n;
        for (uint32_t r = 0; r + 1 < n; ++r) {
            builder.BeginFace(kFaceKind);
            // Texture coordinates are absent from the mask because this shape adds none. In the
            // band r = 0 both apex corners share one position, so those quads look like triangles.
            builder.AddCorner(kPositionNormal, first + r);
            builder.AddCorner(kPositionNormal, first + r + 1);
            builder.AddCorner(kPositionNormal, next + r + 1);
            builder.AddCorner(kPositionNormal, next + r);
            builder.EndFace();
        }
    }
    builder.Finish();
}

void Arrowhead(IMeshBuilder& builder, float x)
{
    builder.Reset();
    const float p[4][3] = {{0, 0.8f, 0}, {-0.35f, -0.4f, 0}, {0, 0, 0.4f}, {0.35f, -0.4f, 0}};
    for (const auto& v : p)
        builder.AddPosition(v[0] * x, v[1] * x, v[2] * x);
    const uint32_t faces[4][3] = {{0, 1, 2}, {0, 2, 3}, {3, 2, 1}, {3, 1, 0}};
    // Each face's own normal (the cross product of its edges), normalised.
    for (const auto& f : faces) {
        // Worked out from the unscaled points, so x has no influence on the normals. They are
        // added in face order, which is why face f can use normal f below.
        const float* a = p[f[0]];
        const float* b = p[f[1]];
        const float* c = p[f[2]];
        const float u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
        const float v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
        float nx = u[1] * v[2] - u[2] * v[1], ny = u[2] * v[0] - u[0] * v[2], nz = u[0] * v[1] - u[1] * v[0];
        const float length = std::sqrt(nx * nx + ny * ny + nz * nz);
        if (length > 0) {
            nx /= length;
            ny /= length;
            nz /= length;
        }
        builder.AddNormal(nx, ny, nz);
    }
    builder.SelectGroup(0);
    for (uint32_t f = 0; f < 4; ++f)
        PositionFace(builder, f, {faces[f][0], faces[f][1], faces[f][2]});
    builder.Finish();
}

void Axes(IMeshBuilder& builder, float x)
{
    builder.Reset();
    // Four points per axis: the second is the tip and the other three surround the origin.
    const float p[12][3] = {{0, 0, 0.1f}, {1, 0, 0}, {0, 0.1f, 0}, {0, -0.1f, 0},  //
                            {0, 0, 0.1f}, {0, 1, 0}, {0.1f, 0, 0}, {-0.1f, 0, 0},  //
                            {0, 0.1f, 0}, {0, 0, 1}, {0.1f, 0, 0}, {-0.1f, 0, 0}};
    for (const auto& v : p)
        builder.AddPosition(v[0] * x, v[1] * x, v[2] * x);
    for (uint32_t axis = 0; axis < 3; ++axis) {
        builder.SelectGroup(axis);
        const uint32_t triangles[3][3] = {{1, 0, 3}, {1, 2, 0}, {1, 3, 2}};
        for (const auto& t : triangles) {
            builder.BeginFace(kFaceKind);
            // The triangles use local corners 0 to 3, and 4 * axis is the base that moves them to
            // the axis in hand: for axis 2, corners 1, 0, 3 mean positions 9, 8, 11. Each axis has
            // its own group, so the three can be told apart.
            builder.AddPositionCorners(3, t, 4 * axis);
            builder.EndFace();
        }
    }
    builder.Finish();
}

const std::vector<Entry>& Table()
{
    // The order matters: Build chooses the shape and the sphere's segment count by position here,
    // not by name. Names repeat, and the instance value tells such entries apart. A new or moved
    // entry needs the matching change in Build.
    static const std::vector<Entry> table = {
        {"Models/Box", 0x1565205F},      {"Models/Null", 0x2EBCD6A6},     {"Models/Sphere", 0xCF571B4E},
        {"Models/Sphere", 0xCD672BCA},   {"Models/Quad", 0xF24B36E0},     {"Models/Box", 0x2099B900},
        {"Models/Cylinder", 0xC7862C87}, {"Models/Cone", 0xDDC5A098},     {"Models/Arrowhead", 0x7990C40A},
        {"Models/Axes", 0xAFA8492A},     {"Models/Sphere", 0xD622470C},   {"Models/Sphere", 0xD622470F},
        {"Models/Sphere", 0xD622470E},   {"Models/Sphere", 0xD6224709},   {"Models/Sphere", 0xD6224708},
    };
    return table;
}

uint32_t Build(IMeshBuilder& builder, ResourceManager* resources, std::vector<cGameModel*>& models)
{
    models.reserve(models.size() + 16);
    const float small[2][3] = {{-0.1f, -0.1f, -0.1f}, {0.1f, 0.1f, 0.1f}};
    const float unit[2][3] = {{-1, -1, -1}, {1, 1, 1}};
    const float quad[2][3] = {{-1, -1, 0}, {1, 1, 0}};
    // Read only for the entries that reach the default case, hence the zeros elsewhere. It needs a
    // value for each sphere in the table: entry 2 gets 10 segments, entry 14 gets 96.
    const uint32_t sphereSegments[] = {0, 0, 10, 64, 0, 0, 0, 0, 0, 0, 16, 32, 48, 64, 96};
    uint32_t built = 0;
    const std::vector<Entry>& table = Table();
    for (uint32_t i = 0; i < table.size(); ++i) {
        switch (i) {
        case 0: Box(builder, small[0], small[1]); break;
        case 1: NullTriangle(builder); break;
        case 4: Quad(builder, quad[0], quad[1]); break;
        case 5: Box(builder, unit[0], unit[1]); break;
        case 6: Cylinder(builder, 1, 1, 10, 2, 2, false); break;
        case 7: Cone(builder, 1, 1, true, 10); break;
        case 8: Arrowhead(builder, 1); break;
        case 9: Axes(builder, 1); break;
        default: Sphere(builder, 1, sphereSegments[i]); break;
        }
        auto* model = new cGameModel;
        // This reference belongs to the entry in models, so whoever holds the list has to release
        // it.
        model->AddRef();
        models.push_back(model);
        model->SetResourceKey({table[i].instance, kGameModelResourceType, kDebugModelGroup});
        // A model that fails to convert stays in models with its key set, but is neither cached
        // nor counted. The return value can therefore be lower than the number of models added.
        if (!builder.ConvertToModel(model, -1, 0))
            continue;
        if (resources)
            resources->CacheResource(model, true);
        ++built;
    }
    return built;
}

} // namespace DebugModels
