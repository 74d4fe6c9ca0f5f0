#include "tools/make_default_data/SamplePartModels.h"

#include "graphics/core/materials/DefaultMaterials.h"
#include "graphics/core/textures/GameModel.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <iterator>
#include <map>
#include <tuple>

namespace {

constexpr float kPi = 3.14159265358979f;
// The material every part model's geometry names: the default set's "GenericStatic" (depth
// tested and written, not blended, both faces; FNV-1 of its lower-case name). A geometry that
// names no material is skipped by the model instance's draw, so a part model without one shows
// nowhere (a palette swatch stays its window's fill).
constexpr uint32_t kPartMaterialId = 0x7FFCCF62u;
// The material of the deform handles' knob and the spine end handles' arrow: the default
// set's "EditorHandle", lit, which draws each lit in the colour its handle's display state
// gives its model.
constexpr uint32_t kKnobMaterialId = 0xFF81C964u;

struct Vector
{
    float x, y, z;
};

Vector operator-(Vector a, Vector b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vector operator+(Vector a, Vector b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vector operator*(Vector a, float s) { return {a.x * s, a.y * s, a.z * s}; }
float Dot(Vector a, Vector b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vector Cross(Vector a, Vector b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
Vector Unit(Vector a, Vector fallback)
{
    const float length = std::sqrt(Dot(a, a));
    return length > 1e-8f ? a * (1.0f / length) : fallback;
}

struct Vertex
{
    Vector position;
    Vector normal;
    float u, v;
    Vector around; // the direction of growing u
};

// A shape under construction, in the part's axes.
struct Shape
{
    std::vector<Vertex> vertices;
    std::vector<uint16_t> indices;

    // A closed surface of rings + 1 rings of segments + 1 vertices (the first and last of a
    // ring meet, with u 0 and 1), from the back (t = 0) to the front (t = 1) along y, each
    // ring turning from +x towards +z: ring(t, cos a, sin a) places a vertex.
    template <class Ring>
    void Lathe(int rings, int segments, Ring ring)
    {
        const int first = int(vertices.size());
        for (int r = 0; r <= rings; ++r)
            for (int s = 0; s <= segments; ++s) {
                const float t = float(r) / float(rings), a = 2.0f * kPi * float(s) / float(segments);
                vertices.push_back({ring(t, std::cos(a), std::sin(a)), {0, 0, 0}, float(s) / float(segments), t,
                                    {-std::sin(a), 0, std::cos(a)}});
            }
        auto at = [&](int r, int s) { return uint16_t(first + r * (segments + 1) + s); };
        for (int r = 0; r < rings; ++r)
            for (int s = 0; s < segments; ++s) {
                // a, d, c and a, c, b run counter-clockwise seen from outside; the poles'
                // empty triangles are left out.
                const uint16_t a = at(r, s), b = at(r, s + 1), c = at(r + 1, s + 1), d = at(r + 1, s);
                if (r > 0)
                    indices.insert(indices.end(), {a, c, b});
                if (r + 1 < rings)
                    indices.insert(indices.end(), {a, d, c});
            }
    }

    // An ellipsoid of the centre and radii, its points below floorZ moved up onto it.
    void Ellipsoid(Vector centre, Vector radii, int rings, int segments, float floorZ = -FLT_MAX)
    {
        Lathe(rings, segments, [&](float t, float c, float s) {
            const float polar = kPi * t, across = std::sin(polar);
            Vector p{centre.x + radii.x * across * c, centre.y - radii.y * std::cos(polar),
                     centre.z + radii.z * across * s};
            p.z = std::max(p.z, floorZ);
            return p;
        });
    }

    // Smooth normals: the triangles' area-weighted normals summed over every vertex at a
    // place (the seams and poles share theirs); tangents along u, square to the normal.
    void Finish()
    {
        std::map<std::tuple<float, float, float>, Vector> sums;
        auto place = [](const Vertex& v) { return std::make_tuple(v.position.x, v.position.y, v.position.z); };
        for (size_t i = 0; i + 2 < indices.size(); i += 3) {
            const Vector a = vertices[indices[i]].position, b = vertices[indices[i + 1]].position,
                         c = vertices[indices[i + 2]].position;
            const Vector n = Cross(b - a, c - a);
            for (size_t k = 0; k < 3; ++k) {
                Vector& sum = sums[place(vertices[indices[i + k]])];
                sum = sum + n;
            }
        }
        for (Vertex& v : vertices) {
            v.normal = Unit(sums[place(v)], {0, 0, 1});
            v.around = Unit(v.around - v.normal * Dot(v.around, v.normal), Unit(Cross({0, 1, 0}, v.normal), {1, 0, 0}));
        }
    }
};

void Word(std::vector<uint8_t>& out, uint32_t w)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(w >> (8 * i)));
}
void BigWord(std::vector<uint8_t>& out, uint32_t w)
{
    for (int i = 3; i >= 0; --i)
        out.push_back(uint8_t(w >> (8 * i)));
}
void Float(std::vector<uint8_t>& out, float f)
{
    uint32_t w;
    std::memcpy(&w, &f, 4);
    Word(out, w);
}

// A geometry's material object, as the record stores it: its entry count, then each entry's
// id and its payload.
struct MaterialObject
{
    std::vector<std::pair<uint32_t, std::vector<float>>> mEntries;
};

// The record: version 9, no dependencies, one geometry, the bounds and half the box's
// diagonal, one index buffer, one declaration, one vertex buffer, the geometry, its material,
// its material object when it has one (none: no material informations), no pairs or
// attachments, no arena.
std::vector<uint8_t> Record(const Shape& shape, uint32_t material, const MaterialObject* object)
{
    Vector low{FLT_MAX, FLT_MAX, FLT_MAX}, high{-FLT_MAX, -FLT_MAX, -FLT_MAX};
    for (const Vertex& v : shape.vertices) {
        low = {std::min(low.x, v.position.x), std::min(low.y, v.position.y), std::min(low.z, v.position.z)};
        high = {std::max(high.x, v.position.x), std::max(high.y, v.position.y), std::max(high.z, v.position.z)};
    }
    std::vector<uint8_t> out;
    Word(out, 9);
    BigWord(out, 0);
    Word(out, 1);
    for (float f : {low.x, low.y, low.z, high.x, high.y, high.z})
        Float(out, f);
    Float(out, 0.5f * std::sqrt(Dot(high - low, high - low)));
    // Index buffer: a triangle list (4), 16 bits.
    Word(out, 1);
    Word(out, 4);
    Word(out, uint32_t(shape.indices.size()));
    Word(out, 16);
    Word(out, uint32_t(shape.indices.size() * 2));
    for (uint16_t i : shape.indices)
        out.insert(out.end(), {uint8_t(i), uint8_t(i >> 8)});
    // Declaration: position, normal, texture coordinate and tangent (kinds 0, 2, 6 and 19),
    // each right after the one before, usages from their kinds.
    Word(out, 1);
    Word(out, 4);
    const uint8_t float3 = 2, float2 = 1;
    for (const auto& [type, kind] : {std::pair{float3, 0u}, {float3, 2u}, {float2, 6u}, {float3, 19u}}) {
        out.insert(out.end(), {0, 0, 0xFF, 0xFF, type, 0, 0xFF, 0xFF});
        Word(out, kind);
    }
    Word(out, 1);
    Word(out, 0);
    Word(out, uint32_t(shape.vertices.size()));
    Word(out, uint32_t(shape.vertices.size() * 44));
    for (const Vertex& v : shape.vertices)
        for (float f : {v.position.x, v.position.y, v.position.z, v.normal.x, v.normal.y, v.normal.z, v.u, v.v,
                        v.around.x, v.around.y, v.around.z})
            Float(out, f);
    Word(out, 0);          // geometry 0: index buffer 0, vertex buffer 0
    Word(out, 0);
    Word(out, material);   // the default set's material the geometry draws with
    BigWord(out, 0);       // no material references
    if (object) {
        Word(out, 1);      // one material information, present
        BigWord(out, 1);
        Word(out, uint32_t(object->mEntries.size()));
        for (const auto& [id, payload] : object->mEntries) {
            Word(out, id);
            for (float f : payload)
                Float(out, f);
        }
    } else {
        Word(out, 0);      // no material informations
    }
    Word(out, 0);          // pairs
    Word(out, 0);          // attachments
    Word(out, 0);          // no arena: instance, type none, group
    Word(out, 0xFFFFFFFF);
    Word(out, 0);
    return out;
}

cSamplePartModel Model(const char* name, uint32_t instance, uint32_t group, Shape& shape,
                       uint32_t material = kPartMaterialId, const MaterialObject* object = nullptr)
{
    shape.Finish();
    return {name, instance, group, kGameModelResourceType, Record(shape, material, object)};
}

// A building part's material object: its bake colours (530), the part's colour and its shade.
MaterialObject BakeColours(const sSampleBakeColours& colours)
{
    MaterialObject object;
    object.mEntries.push_back({kSampleBakeColoursId, std::vector<float>(colours.mColour, colours.mColour + 4)});
    object.mEntries.back().second.insert(object.mEntries.back().second.end(), colours.mShade, colours.mShade + 4);
    return object;
}

// The id of the default set's plain-colour material of the name; 0, with the error, when the
// set has none of that name.
uint32_t PlainColour(const char* name, std::string& error)
{
    for (const Materials::cPlainColourMaterial& material : Materials::DefaultPlainColourMaterials())
        if (std::strcmp(material.mName, name) == 0)
            return material.mId;
    error = std::string("the default material set has no plain-colour material ") + name;
    return 0;
}

// The render states of the default set's "GenericStatic", which the compiled models name:
// depth tested, not blended, both faces (Direct3D states 7, 27 and 22; cull mode 1 is none).
constexpr std::pair<uint32_t, uint32_t> kPartMaterialStates[] = {{7, 1}, {27, 0}, {22, 1}};

// The shape's triangles and vertices as a morphable model's, in the part material's states,
// with no target yet.
cMorphModelSource MorphSource(const Shape& shape)
{
    cMorphModelSource source;
    source.mIndices = shape.indices;
    source.mRenderStates.assign(std::begin(kPartMaterialStates), std::end(kPartMaterialStates));
    for (const Vertex& v : shape.vertices)
        source.mVertices.push_back({{v.position.x, v.position.y, v.position.z},
                                    {v.normal.x, v.normal.y, v.normal.z},
                                    {v.around.x, v.around.y, v.around.z},
                                    v.u,
                                    v.v});
    return source;
}

// The shape as a morphable model whose one target widens it along x by the share: a vertex at
// x moves by share x; a normal (x, y, z) becomes the unit (x / s, y, z) and a tangent the unit
// (s x, y, z), s = 1 + share, each target holding the change.
cMorphModelSource Widening(Shape& shape, float share)
{
    shape.Finish();
    cMorphModelSource source = MorphSource(shape);
    cMorphModelSource::Target target;
    const float s = 1.0f + share;
    for (const Vertex& v : shape.vertices) {
        const Vector normal = Unit({v.normal.x / s, v.normal.y, v.normal.z}, v.normal);
        const Vector tangent = Unit({v.around.x * s, v.around.y, v.around.z}, v.around);
        const Vector moved[3] = {{share * v.position.x, 0, 0}, normal - v.normal, tangent - v.around};
        target.mChanges.push_back({{moved[0].x, moved[0].y, moved[0].z},
                                   {moved[1].x, moved[1].y, moved[1].z},
                                   {moved[2].x, moved[2].y, moved[2].z},
                                   0,
                                   0});
    }
    source.mTargets.push_back(std::move(target));
    return source;
}

// Inside the body's box (x within 0.3, y within 0.45, z within 0.25) and well inside the skin
// that covers it: a vertebra, its round centrum along the spine (y), a transverse process on
// either side and a spinous process above.
Shape Body()
{
    Shape shape;
    shape.Ellipsoid({0, 0, 0}, {0.075f, 0.1f, 0.065f}, 10, 16);
    for (float side : {-1.0f, 1.0f})
        shape.Ellipsoid({side * 0.075f, 0, 0.01f}, {0.035f, 0.025f, 0.02f}, 6, 10);
    shape.Ellipsoid({0, -0.015f, 0.07f}, {0.02f, 0.03f, 0.04f}, 6, 10);
    return shape;
}

// Inside the head's box (x and z within 0.2, y from -0.15 to 0.3): a round head, a little
// longer than wide, and two eyes on its front.
Shape Head()
{
    Shape shape;
    shape.Ellipsoid({0, 0.06f, 0}, {0.17f, 0.2f, 0.16f}, 12, 18);
    for (float side : {-1.0f, 1.0f})
        shape.Ellipsoid({side * 0.075f, 0.2f, 0.08f}, {0.045f, 0.045f, 0.045f}, 6, 10);
    return shape;
}

// Inside the tail's box (x and z within 0.08, y from -0.6 to 0): thick at its root (y 0),
// thin at its tip, rounded at both ends.
Shape Tail()
{
    Shape shape;
    shape.Lathe(10, 12, [](float t, float c, float s) {
        const float end = std::sin(0.5f * kPi * std::min(1.0f, std::min(t * 4.0f, (1.0f - t) * 6.0f)));
        const float radius = (0.02f + 0.05f * t) * end;
        return Vector{radius * c, -0.6f + 0.6f * t, radius * s};
    });
    return shape;
}

// Inside the foot's box (x within 0.07, y from -0.07 to 0.13, z within 0.04): a flat-soled
// oval with its toes forward.
Shape Foot()
{
    Shape shape;
    shape.Ellipsoid({0, 0.03f, 0}, {0.07f, 0.1f, 0.04f}, 10, 14, -0.03f);
    return shape;
}

// The knob the editor shows on a part's deform handle, which the user presses and drags: a ball
// of radius 0.04 round its own middle (the handle places its middle on the knob's point).
Shape Knob()
{
    Shape shape;
    shape.Ellipsoid({0, 0, 0}, {kSampleKnobRadius, kSampleKnobRadius, kSampleKnobRadius}, 8, 12);
    return shape;
}

// The arrow of the spine's end handles: a cone from its tip at y = -length / 2 to its round
// base at y = +length / 2, the base closed by a flat disc; the first four fifths of the lathe
// make the cone's side, the last fifth the disc.
Shape EndArrow()
{
    Shape shape;
    shape.Lathe(10, 16, [](float t, float c, float s) {
        constexpr float side = 0.8f;
        const float half = 0.5f * kSampleEndArrowLength;
        const float y = t < side ? -half + kSampleEndArrowLength * t / side : half;
        const float radius = kSampleEndArrowRadius * (t < side ? t / side : (1.0f - t) / (1.0f - side));
        return Vector{radius * c, y, radius * s};
    });
    return shape;
}

// The rotation ring: a torus round the y axis, its middle line of the base radius, 32 places
// round the middle line (the first and last meet) by 8 round the tube; normals point out of the
// tube, tangents along the middle line.
constexpr int kRingPlaces = 32;
constexpr int kTubePlaces = 8;

Shape Ring()
{
    Shape shape;
    for (int r = 0; r <= kRingPlaces; ++r) {
        const float a = 2.0f * kPi * float(r) / float(kRingPlaces);
        const Vector out{std::cos(a), 0, std::sin(a)};
        for (int k = 0; k <= kTubePlaces; ++k) {
            const float b = 2.0f * kPi * float(k) / float(kTubePlaces);
            const Vector normal = out * std::cos(b) + Vector{0, std::sin(b), 0};
            shape.vertices.push_back({out * kSampleRingRadius + normal * kSampleRingTube, normal,
                                      float(r) / float(kRingPlaces), float(k) / float(kTubePlaces),
                                      {-std::sin(a), 0, std::cos(a)}});
        }
    }
    auto at = [](int r, int k) { return uint16_t(r * (kTubePlaces + 1) + k); };
    for (int r = 0; r < kRingPlaces; ++r)
        for (int k = 0; k < kTubePlaces; ++k) {
            const uint16_t a = at(r, k), b = at(r + 1, k), c = at(r + 1, k + 1), d = at(r, k + 1);
            shape.indices.insert(shape.indices.end(), {a, c, b, a, d, c});
        }
    return shape;
}

// The ring as a morphable model whose one target changes nothing.
cMorphModelSource RingWithChannel(const Shape& shape)
{
    cMorphModelSource source = MorphSource(shape);
    cMorphModelSource::Target target;
    target.mChanges.resize(source.mVertices.size());
    source.mTargets.push_back(std::move(target));
    return source;
}

} // namespace

cMorphModelSource SampleRotationRingMorphModel()
{
    return RingWithChannel(Ring());
}

cMorphModelSource SampleHeadMorphModel()
{
    Shape head = Head();
    return Widening(head, kSampleHeadWidening);
}

std::vector<cSamplePartModel> SamplePartModels(std::string& error)
{
    Shape body = Body(), tail = Tail(), foot = Foot(), knob = Knob(), arrow = EndArrow();
    cSamplePartModel head{"head", 0x7B1C0002u, 0x40616000u, kObjectArenaType, {}};
    if (!WriteMorphModelImage(SampleHeadMorphModel(), head.mRecord, error))
        return {};
    cSamplePartModel ring{"rotationring", kSampleRotationRing, 0x40606000u, kObjectArenaType, {}};
    if (!WriteMorphModelImage(SampleRotationRingMorphModel(), ring.mRecord, error))
        return {};
    // The sample building's parts: the vertebra's and the head's shapes, each drawn in a
    // plain colour of its own.
    Shape walls = Body(), roof = Head(), door = Body(), chimney = Body();
    const uint32_t wallsMaterial = PlainColour("SampleBuildingWalls", error);
    const uint32_t roofMaterial = PlainColour("SampleBuildingRoof", error);
    const uint32_t doorMaterial = PlainColour("SampleBuildingDoor", error);
    const uint32_t chimneyMaterial = PlainColour("SampleBuildingChimney", error);
    if (!wallsMaterial || !roofMaterial || !doorMaterial || !chimneyMaterial)
        return {};
    const MaterialObject wallsObject = BakeColours(kSampleWallsBakeColours),
                         roofObject = BakeColours(kSampleRoofBakeColours),
                         doorObject = BakeColours(kSampleDoorBakeColours),
                         chimneyObject = BakeColours(kSampleChimneyBakeColours);
    return {Model("body", 0x7B1C0001u, 0x40606000u, body),
            std::move(head),
            Model("tail", 0x7B1C0003u, 0x40626000u, tail),
            Model("foot", 0x7B1C0005u, 0x40646000u, foot),
            Model("walls", kSampleBuildingWalls, 0x40606000u, walls, wallsMaterial, &wallsObject),
            Model("roof", kSampleBuildingRoof, 0x40616000u, roof, roofMaterial, &roofObject),
            Model("door", kSampleBuildingDoor, 0x40606000u, door, doorMaterial, &doorObject),
            Model("chimney", kSampleBuildingChimney, 0x40606000u, chimney, chimneyMaterial, &chimneyObject),
            Model("knob", kSampleKnob, 0x40606000u, knob, kKnobMaterialId),
            Model("endarrow", kSampleEndArrow, 0x40606000u, arrow, kKnobMaterialId),
            std::move(ring)};
}
