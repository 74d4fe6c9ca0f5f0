/*
 * Maps shader-data ids to handlers and computes many of the built-in shader constants from the
 * driver's current state. InitShaderData clears and fills the table, so it must run before other
 * registrations, which it would erase. An upload function reads the current matrices, lights or
 * parameters, builds its values in a local array or takes a cached matrix, and sends them through
 * UploadFloatConstants to vertex or pixel registers. Object-space values depend on the inverse and
 * normal matrices in gDerived, which are computed on demand and dropped when the world matrix or
 * its kind changes.
 */
#include "platform/src/graphics/core/device/target/dx9/ShaderDataTable.h"

#include "platform/src/graphics/core/device/target/dx9/BuiltinShaderData.h"
#include "platform/src/graphics/core/device/target/dx9/DriverLink.h"
#include "platform/src/graphics/core/device/target/dx9/InvertTransformMatrix.h"
#include "platform/src/graphics/core/device/target/dx9/Light.h"
#include "platform/src/graphics/core/device/target/dx9/ShaderPipeline.h"
#include "platform/src/graphics/core/device/target/dx9/tzgdrvgraph.h"
#include "platform/src/core/ArenaContext.h"
#include "platform/src/core/NameTable.h"

#include "compat/d3d9/d3d9.h"

#include <cmath>
#include <cstring>

namespace tz::graphics {
namespace {

ShaderDataEntry gTable[kShaderDataCount];
// Stand-by entry handed out for ids outside the table, so callers of GetShaderDataEntry need no
// null check.
ShaderDataEntry gScratch;

constexpr float kMaxFloat = 3.4028235e38f;
constexpr float kInvSqrt3 = 0.57735026f;

// The derived matrices together with a copy of the world matrix and kind they came from. The two
// valid flags are separate because the normal matrix is often not needed when the inverse is.
struct Derived
{
    bool inverseValid = false;
    bool normalValid = false;
    float world[16];
    uint32_t kind = 0;
    float inverse[16];
    float normal[16];
};
Derived gDerived;

const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Forgets the caches when the world matrix or its kind is not the one they were made from.
void CheckWorld()
{
    const float* w = link::WorldMatrix();
    const uint32_t kind = link::WorldKind();
    // Comparing contents rather than a pointer also catches a matrix that was changed in place.
    if (kind != gDerived.kind || std::memcmp(w, gDerived.world, sizeof gDerived.world) != 0)
    {
        std::memcpy(gDerived.world, w, sizeof gDerived.world);
        gDerived.kind = kind;
        gDerived.inverseValid = false;
        gDerived.normalValid = false;
    }
}

// Relies on the kind flag alone; the matrix elements are not examined, so whoever sets the matrix
// must keep the kind truthful.
bool WorldIsIdentity() { return (link::WorldKind() & kMatrixIdentity) != 0; }

float RecipSqrt(float x)
{
    float y = 1.0f / std::sqrt(x);
    for (int i = 0; i < 2; ++i)
        y = y * (1.5f - 0.5f * x * y * y);
    return y;
}

float Dot3(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void Cross3(const float* a, const float* b, float* c)
{
    // The result is built locally so that c may be the same vector as a or b.
    const float r[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    std::memcpy(c, r, sizeof r);
}

// Returns the length the vector had before: (3, 0, 4) has sq = 25 and inv = 0.2, so the result is
// 5. A zero vector is left unchanged and gives 0; the negated comparison sends NaN the same way.
float Normalise(float* v)
{
    const float sq = Dot3(v, v);
    if (!(sq > 0.0f))
        return 0.0f;
    const float inv = RecipSqrt(sq);
    v[0] *= inv;
    v[1] *= inv;
    v[2] *= inv;
    return sq * inv;
}

// Makes the upper 3x3 rows unit length and mutually perpendicular, leaving the fourth column and
// the translation row alone. One row is rebuilt from the other two, then a second is corrected
// against it, so row s alone keeps its direction.
void Orthonormalise(float* m)
{
    float* rows[3] = {m, m + 4, m + 8};
    float len[3];
    for (int i = 0; i < 3; ++i)
        len[i] = Normalise(rows[i]);
    // A row without length has no usable direction, so the first such row is the one to rebuild.
    int r = -1;
    for (int i = 0; i < 3 && r < 0; ++i)
        if (!(len[i] > 0.0f))
            r = i;
    if (r < 0)
    {
        // Otherwise the two rows closest to perpendicular are kept and the third is rebuilt. With
        // dPQ = 0.1, dPS = 0.3 and dQS = 0.2, rows 0 and 1 are the best pair and r becomes 2.
        const float dPQ = std::fabs(Dot3(rows[0], rows[1]));
        const float dPS = std::fabs(Dot3(rows[0], rows[2]));
        const float dQS = std::fabs(Dot3(rows[1], rows[2]));
        if (dQS < dPS)
            r = dQS < dPQ ? 0 : 2;
        else
            r = dPS < dPQ ? 1 : 2;
    }
    // Taking s and p in cyclic order after r makes the cross products yield a right-handed set.
    // For r = 2 they are rows 0 and 1.
    const int s = (r + 1) % 3;
    const int p = (r + 2) % 3;
    Cross3(rows[s], rows[p], rows[r]);
    Normalise(rows[r]);
    Cross3(rows[r], rows[s], rows[p]);
    Normalise(rows[p]);
}

// Samples a single diagonal direction, so uneven scaling gives one blended figure: a uniform scale
// of 2 returns 0.5, while scales 1, 1 and 4 give a length of sqrt(6) and return about 0.41. A
// collapsed matrix returns kMaxFloat instead of dividing by zero.
float ScaleOf(const float* m)
{
    // 1 / length(u x M3x3), u = (1, 1, 1) / sqrt(3).
    float v[3];
    for (int j = 0; j < 3; ++j)
        v[j] = kInvSqrt3 * (m[0 * 4 + j] + m[1 * 4 + j] + m[2 * 4 + j]);
    const float len = std::sqrt(Dot3(v, v));
    return len > 0.0f ? 1.0f / len : kMaxFloat;
}

// Types 0 and 4 carry no position and types 1 and 3 no direction, so type 2 passes both tests. A
// null light fails both, which lets callers pass the result of GetFirstLight unchecked.
bool LightHasPosition(const Light* l) { return l && l->type != 0 && l->type != 4; }
bool LightHasDirection(const Light* l) { return l && l->type != 1 && l->type != 3; }

void UploadOne(uint32_t first, const float* v, uint32_t vertex) { UploadFloatConstants(first, v, 1, vertex); }

// Handlers for items whose data needs no conversion when stored or loaded; NoFixup returns 1 and
// NoUnfix hands the context back unchanged.
core::ArenaContext* NoUnfix(void*, core::ArenaContext* context) { return context; }
void NoRefix(void*, uint32_t, core::ArenaContext*) {}
int NoFixup(void*, core::ArenaContext*) { return 1; }

} // namespace

ShaderDataEntry* GetShaderDataEntry(uint32_t id)
{
    if (id < kShaderDataCount)
        return &gTable[id];
    // Reset at each call, so nothing written to the entry by an earlier caller survives, and two
    // out-of-range lookups share the same storage.
    gScratch = ShaderDataEntry{};
    return &gScratch;
}

void RegisterShaderData(uint32_t id, ShaderDataUnfixFn unfix, ShaderDataRefixFn refix, ShaderDataFixupFn fixup,
                        ShaderDataUploadFn upload)
{
    if (id >= kShaderDataCount)
        return;
    // Registering an id again replaces its handlers and zeroes value and the flags, so those must
    // be set after this call.
    ShaderDataEntry& e = gTable[id];
    e.id = uint16_t(id);
    e.unfix = unfix;
    e.refix = refix;
    e.fixup = fixup;
    e.upload = upload;
    e.value = 0;
    e.flagA = 0;
    e.flagB = 0;
}

Pipeline* InitShaderData()
{
    std::memset(static_cast<void*>(gTable), 0, sizeof gTable);
    // Id 3 gets no upload function of its own; its data is read by UploadLightFlags.
    RegisterShaderData(3, NoUnfix, NoRefix, NoFixup, nullptr);
    RegisterShaderData(4, UnfixBonePalette, RefixBonePalette, FixupBonePalette, UploadBonePalette);
    RegisterShaderData(5, NoUnfix, NoRefix, NoFixup, UploadFade);
    struct Item
    {
        uint32_t id;
        ShaderDataUploadFn upload;
    };
    static const Item kItems[] = {
        {6, UploadWorldViewProjectionT}, {7, UploadWorldViewT}, {8, UploadWorldT}, {9, UploadWorldViewProjection},
        {10, UploadWorldView}, {11, UploadWorld}, {12, UploadViewProjectionT}, {13, UploadCameraFrameT},
        {14, UploadViewT}, {15, UploadViewProjection}, {16, UploadCameraFrame}, {17, UploadView},
        {18, UploadProjectionT}, {19, UploadProjection}, {20, UploadLightPositionObject},
        {21, UploadLightPosition}, {22, UploadLightPositionView}, {23, UploadLightDirectionObject},
        {24, UploadLightDirection}, {25, UploadLightDirectionView}, {26, UploadLightRangeObject},
        {27, UploadLightRange}, {28, UploadLightRangeView}, {29, UploadLightColour},
        {30, UploadCameraPositionObject}, {31, UploadCameraPosition}, {32, UploadCameraAxisObject},
        {33, UploadCameraAxis}, {34, UploadColour}, {35, UploadVector}, {36, UploadVectorX},
        {37, UploadFogParameters}, {38, UploadViewportHeight}, {39, UploadSeconds}, {40, UploadSecondFraction},
        {41, UploadInverseWorld}, {42, UploadInverseWorldTransposed}, {43, UploadLightFlags},
        {44, UploadBooleanCount},
    };
    // Ids 6 to 44 are computed from driver state at upload time, so they need no handlers for
    // stored data.
    for (const Item& item : kItems)
        RegisterShaderData(item.id, nullptr, nullptr, nullptr, item.upload);
    return GetDefaultPipeline();
}

// Turns an id from loaded data into one valid in this run. Ids below the named range are fixed and
// pass through, as do ids beyond the table. A named id is translated through its index: if index 5
// remaps to 9, the result is kFirstNamedShaderData + 9. A missing context, an unknown name or an
// index beyond the table gives 0.
uint32_t MapShaderDataId(uint32_t storedId, core::ArenaContext* context)
{
    if (storedId < kFirstNamedShaderData || storedId >= kShaderDataCount)
        return storedId;
    if (!context)
        return 0;
    const uint16_t index =
        core::NameTable::Remap(context->currentNames, context->nameAdder, uint16_t(storedId - kFirstNamedShaderData));
    const uint32_t id = kFirstNamedShaderData + index;
    return index != core::NameTable::kNoIndex && id < kShaderDataCount ? id : 0;
}

// count is in registers of four floats, so data must hold 4 * count values. Without a device the
// call does nothing.
void UploadFloatConstants(uint32_t first, const float* data, uint32_t count, uint32_t vertex)
{
    IDirect3DDevice9* device = link::Device();
    if (!device || count == 0)
        return;
    if (vertex)
        device->SetVertexShaderConstantF(first, data, count);
    else
        device->SetPixelShaderConstantF(first, data, count);
}

// Derived matrices.

void ForgetDerivedMatrices()
{
    // Clearing the flags forces a rebuild at the next request, even if the world matrix still
    // equals the saved copy.
    gDerived.inverseValid = false;
    gDerived.normalValid = false;
}

// The result points at the shared cache or the constant identity. Its contents can change at a
// later request made after the world matrix has changed, so copy it if it must last.
const float* GetInverseWorldMatrix()
{
    CheckWorld();
    if (WorldIsIdentity())
        return kIdentity;
    if (!gDerived.inverseValid)
    {
        InvertTransformMatrix(gDerived.inverse, gDerived.world, gDerived.kind);
        gDerived.inverseValid = true;
    }
    return gDerived.inverse;
}

// Gives the rotation for directions going from world to object space. A rigid matrix has no scale,
// so its inverse serves directly; otherwise the general inverse is orthonormalised to strip scale
// and shear.
const float* GetNormalMatrix()
{
    CheckWorld();
    if (WorldIsIdentity())
        return kIdentity;
    if (!gDerived.normalValid)
    {
        if ((gDerived.kind & 3) == kMatrixRigid)
            InvertRigid(gDerived.normal, gDerived.world);
        else
        {
            // The nested call checks the world again, but CheckWorld has just brought the cache up
            // to date, so nothing is discarded midway.
            std::memcpy(gDerived.normal, GetInverseWorldMatrix(), sizeof gDerived.normal);
            Orthonormalise(gDerived.normal);
        }
        gDerived.normalValid = true;
    }
    return gDerived.normal;
}

float GetWorldScale()
{
    const uint32_t kind = link::WorldKind();
    if ((kind & kMatrixIdentity) || (kind & 3) == kMatrixRigid)
        return 1.0f;
    // Measuring the inverse yields the scale of the world matrix itself: a uniform world scale of
    // 2 makes the inverse 0.5, and ScaleOf returns 2.
    return ScaleOf(GetInverseWorldMatrix());
}

// Multiplies the point as a row vector with an implied w of 1, so the translation row is added.
// Three floats are written, and out may be the same array as p because the result is collected in
// r first.
void TransformToObjectSpace(float* out, const float* p)
{
    if (WorldIsIdentity())
    {
        std::memmove(out, p, 3 * sizeof(float));
        return;
    }
    const float* m = GetInverseWorldMatrix();
    float r[3];
    for (int j = 0; j < 3; ++j)
        r[j] = p[0] * m[0 * 4 + j] + p[1] * m[1 * 4 + j] + p[2] * m[2 * 4 + j] + m[12 + j];
    std::memcpy(out, r, sizeof r);
}

void RotateToObjectSpace(float* out, const float* d)
{
    if (WorldIsIdentity())
    {
        std::memmove(out, d, 3 * sizeof(float));
        return;
    }
    // No translation is added, as a direction has no place, and the normal matrix keeps a unit
    // direction at unit length under a scaled world.
    const float* m = GetNormalMatrix();
    float r[3];
    for (int j = 0; j < 3; ++j)
        r[j] = d[0] * m[0 * 4 + j] + d[1] * m[1 * 4 + j] + d[2] * m[2 * 4 + j];
    std::memcpy(out, r, sizeof r);
}

// Slots may have gaps; the lowest occupied one decides which light the single-light uploads
// describe.
const Light* GetFirstLight()
{
    for (uint32_t slot = 0; slot < 8; ++slot)
        if (const void* l = link::LightSlot(slot))
            return static_cast<const Light*>(l);
    return nullptr;
}

// Uploads.

void UploadLightPositionObject(uint32_t first, uint32_t, uint32_t vertex)
{
    const Light* l = GetFirstLight();
    float v[4] = {0, 0, 0, 0};
    if (LightHasPosition(l))
    {
        // Copies four floats so that v[3] keeps the light's own fourth component; the transform
        // then overwrites the first three.
        std::memcpy(v, l->position, sizeof v);
        TransformToObjectSpace(v, l->position);
    }
    UploadOne(first, v, vertex);
}

void UploadLightPositionView(uint32_t first, uint32_t, uint32_t vertex)
{
    const Light* l = GetFirstLight();
    float v[4] = {0, 0, 0, 0};
    if (LightHasPosition(l))
    {
        const float* V = link::ViewMatrix();
        // The position counts as having w = 1, so the view's translation row is added, and running
        // j to 3 fills v[3] from the matrix's fourth column.
        for (int j = 0; j < 4; ++j)
            v[j] = l->position[0] * V[0 * 4 + j] + l->position[1] * V[1 * 4 + j] + l->position[2] * V[2 * 4 + j] +
                   V[12 + j];
    }
    UploadOne(first, v, vertex);
}

void UploadLightDirectionObject(uint32_t first, uint32_t, uint32_t vertex)
{
    const Light* l = GetFirstLight();
    float v[4] = {0, 0, 0, 0};
    if (LightHasDirection(l))
    {
        std::memcpy(v, l->direction, sizeof v);
        RotateToObjectSpace(v, l->direction);
    }
    UploadOne(first, v, vertex);
}

void UploadLightDirectionView(uint32_t first, uint32_t, uint32_t vertex)
{
    const Light* l = GetFirstLight();
    float v[4] = {0, 0, 0, 0};
    if (LightHasDirection(l))
    {
        const float* V = link::ViewMatrix();
        // The translation row is left out because a direction must not shift with the camera.
        for (int j = 0; j < 4; ++j)
            v[j] = l->direction[0] * V[0 * 4 + j] + l->direction[1] * V[1 * 4 + j] + l->direction[2] * V[2 * 4 + j];
    }
    UploadOne(first, v, vertex);
}

void UploadLightRangeObject(uint32_t first, uint32_t, uint32_t vertex)
{
    const Light* l = GetFirstLight();
    // Without a light that has a position, the range stays at the largest float and so sets no
    // practical limit.
    float v[4] = {kMaxFloat, 0, 0, 1};
    if (LightHasPosition(l))
        v[0] = l->range * GetWorldScale();
    UploadOne(first, v, vertex);
}

void UploadLightRangeView(uint32_t first, uint32_t, uint32_t vertex)
{
    const Light* l = GetFirstLight();
    float v[4] = {kMaxFloat, 0, 0, 1};
    if (LightHasPosition(l))
        v[0] = l->range * ScaleOf(link::ViewMatrix());
    UploadOne(first, v, vertex);
}

void UploadCameraPositionObject(uint32_t first, uint32_t, uint32_t vertex)
{
    const float* frame = link::CameraFrame();
    float v[4] = {0, 0, 0, 1};
    // Elements 12 to 14 of the frame are its translation row, the camera's position. Without a
    // frame the origin is uploaded.
    if (frame)
        TransformToObjectSpace(v, frame + 12);
    v[3] = 1.0f;
    UploadOne(first, v, vertex);
}

void UploadCameraAxisObject(uint32_t first, uint32_t, uint32_t vertex)
{
    const float* frame = link::CameraFrame();
    float v[4] = {0, 0, 0, 1};
    // Elements 8 to 10 are the third row of the frame, rotated without translation.
    if (frame)
        RotateToObjectSpace(v, frame + 8);
    v[3] = 1.0f;
    UploadOne(first, v, vertex);
}

void UploadFogParameters(uint32_t first, uint32_t, uint32_t vertex)
{
    const CurrentFixedFunction& ff = Driver().shadow.ff;
    const float Y = ff.valueY;
    const float Z = ff.valueZ;
    float v[4] = {0, 0, 0, 1};
    const uint32_t w = ff.valueW;
    // For valueW 3 the two numbers form a line that is 1 at Y and 0 at Z. With Y = 10 and Z = 110
    // they are -0.01 and 1.1, so distance 10 gives 1 and distance 110 gives 0. Values other than
    // 1, 2 and 3 upload (0, 0, 0, 1).
    if (w == 3)
    {
        v[0] = -1.0f / (Z - Y);
        v[1] = Z / (Z - Y);
    }
    else if (w == 1 || w == 2)
        v[0] = float(double(Y) * 1.4426950216293335);
    UploadOne(first, v, vertex);
}

void UploadInverseWorld(uint32_t first, uint32_t count, uint32_t vertex)
{
    // The matrix fills four registers, so a larger count is cut to 4 to avoid reading past it; a
    // smaller one sends the leading rows.
    UploadFloatConstants(first, GetInverseWorldMatrix(), count < 4 ? count : 4, vertex);
}

void UploadInverseWorldTransposed(uint32_t first, uint32_t count, uint32_t vertex)
{
    const float* m = GetInverseWorldMatrix();
    float t[16];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            t[i * 4 + j] = m[j * 4 + i];
    // After transposing, the translation sits in the fourth component of the first three
    // registers, so a count of 3 still carries the whole transform. The last row is set outright
    // instead of being taken from the inverse.
    t[12] = t[13] = t[14] = 0.0f;
    t[15] = 1.0f;
    UploadFloatConstants(first, t, count < 4 ? count : 4, vertex);
}

void UploadLightFlags(uint32_t first, uint32_t count, uint32_t)
{
    if (count == 0)
        return;
    // The item's first four bytes hold the number of flags to switch on; without data it stays 0
    // and the registers are cleared.
    const void* data = link::ShaderDataPointers()[3];
    uint32_t n = 0;
    if (data)
        std::memcpy(&n, data, 4);
    float v[256][4] = {};
    if (count > 256)
        count = 256;
    // With count = 4 and n = 2 the first components become 1, 1, 0, 0. The remaining registers are
    // sent as zeros so that flags from an earlier draw do not linger.
    for (uint32_t i = 0; i < count && i < n; ++i)
        v[i][0] = 1.0f;
    // These go to the vertex shader whatever the caller passed as the third argument.
    UploadFloatConstants(first, &v[0][0], count, 1);
}

} // namespace tz::graphics
