/*
 * Registers the game's shader data and turns the values into shader constants. A table gives each
 * id its size and an upload function, or null where nothing is sent from here. An upload reads the
 * current value or falls back on a default, derives further numbers from the camera, time, device
 * or properties where needed, and ends in Send. The timing block and the last numbers of 714 live
 * on between uploads until ResetGameShaderDataState puts them back.
 */
#include "graphics/renderers/shaderdata/GameShaderData.h"

#include "app/kernel/DirectPropertyList.h"
#include "app/kernel/PropertyList.h"
#include "compat/d3d9/d3d9.h"
#include "graphics/core/maths/Matrix.h"
#include "graphics/world/GeometryHelpers.h"
#include "graphics/core/system/ShaderData.h"
#include "graphics/core/system/ShaderHelpers.h"
#include "platform/src/graphics/core/device/target/dx9/DriverLink.h"
#include "platform/src/graphics/core/device/target/dx9/tzgdrvgraph.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace GameShaderData {

namespace {

using tz::graphics::Driver;

constexpr uint32_t kTimeId = 584;
constexpr uint32_t kTargetSizeId = 516;
constexpr float kByte = 0.003921569f; // 1/255, the float 0x3b808081
constexpr float kTimeFactor = 0.01f;

// Null while the id has no value, so callers test the pointer before reading through it.
const float* Value(uint32_t id)
{
    return static_cast<const float*>(GetShaderData(id));
}

void Send(const float* data, uint32_t first, uint32_t count, uint32_t vertex)
{
    GraphicsCore::SetShaderConstants(data, first, count, vertex);
}

// count registers from bytes bytes of data, zeros after them (null data: zeros only).
void SendBounded(const void* data, uint32_t bytes, uint32_t first, uint32_t count, uint32_t vertex)
{
    if (count == 0)
        return;
    // A register is four floats. The buffer is sized by the count asked for and the copy by the
    // smaller of the two sizes, so 16 bytes sent to two registers give one of data and one of
    // zeros, and a long value is cut off.
    std::vector<float> registers(size_t(count) * 4, 0.0f);
    if (data)
        std::memcpy(registers.data(), data, std::min<size_t>(bytes, registers.size() * sizeof(float)));
    Send(registers.data(), first, count, vertex);
}

// The value (its payload bytes from offset on) or, while unset, the default.
void SendValueOrDefault(uint32_t id, uint32_t size, uint32_t offset, const float* fallback, uint32_t fallbackBytes,
                        uint32_t first, uint32_t count, uint32_t vertex)
{
    // The offset skips leading bytes that are not sent: 676 has 92 bytes and offset 16, which
    // leaves 76 bytes or 19 floats. An offset at or past the size sends zeros. With neither value
    // nor default nothing is sent, and the registers keep what they held.
    if (const auto* value = static_cast<const uint8_t*>(GetShaderData(id)))
        SendBounded(value + offset, size > offset ? size - offset : 0, first, count, vertex);
    else if (fallback)
        SendBounded(fallback, fallbackBytes, first, count, vertex);
}

// Fixed, when not zero, replaces the count asked for: 682 sends one register whatever the caller
// wants. Default is a template argument, so the arrays below need static storage.
template <uint32_t Id, uint32_t Size, uint32_t Offset, const float* Default, uint32_t DefaultFloats,
          uint32_t Fixed = 0>
void UploadPlain(uint32_t first, uint32_t count, uint32_t vertex)
{
    SendValueOrDefault(Id, Size, Offset, Default, DefaultFloats * 4, first, Fixed ? Fixed : count, vertex);
}

// ---- Defaults ---------------------------------------------------------------------------

constexpr float k676[19] = {0.61f, 0, -0.92f, 1, 40, -0.0001f, 0, 0, 0, 0, 0, 0, 240, 0, 0, 0, 0, 0, 0};
constexpr float k677[4] = {0.25f, 0, 0.25f, 0};
constexpr float k678[8] = {0.5f, 0, 1, 1, 10, 80, 1, 0};
// Sixteen floats, matching the 80-byte value less its 16-byte offset.
constexpr float k680[16] = {1, 1, 1, 1, 10, -225, 0, 0, 1, 1, 0.5f, 0, 0.05f, 0.05f, 0, 0};
constexpr float k681[16] = {0, 0, 0, 0, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0};
constexpr float k682[4] = {kByte, 0, 0.5f, 1};
constexpr float k684[4] = {0, 0, 0, 1};
constexpr float k687[8] = {1, 1, 1, 1, 0, 0, 0, 0};
constexpr float k689[4] = {1, 0.85f, 0, 0};
// Shared by several ids; DefaultFloats limits how much of it each of them reads.
constexpr float kZeros[16] = {};
constexpr float k696[4] = {0, 0, 1, 0};
// Four corners as (x, y, 0, 1), in the same order as kCorners.
constexpr float k705[16] = {-1, -1, 0, 1, -1, 1, 0, 1, 1, -1, 0, 1, 1, 1, 0, 1};
constexpr float k707[8] = {0.4f, 0.2f, 0, 0, 0.7f, 3, 5, 0};
constexpr float k715[4] = {0, 1, 1, 0};
constexpr float k716[28] = {1, 1, 1, 1, 0, 0, 0, 0, 1, 1, 1, 1, 0, 0, 0, 0, 1, 1, 1, 1, 0, 0, 0, 0, 1, 1, 1, 1};
constexpr float k717[4] = {1, 1, 1, 1};
constexpr float k729[16] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
constexpr float k732[4] = {kByte, 1, 0.125f, 0};

// 64 identity 3 x 4 bone matrices.
const float* BoneDefault()
{
    static float bones[64 * 12];
    // The array is static, so the pointer stays good after the return. It is filled on the first
    // call; its 64 x 12 floats are the 3072 bytes that Upload720 names.
    static bool made = false;
    if (!made)
    {
        for (int b = 0; b < 64; ++b)
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 4; ++c)
                    bones[b * 12 + r * 4 + c] = r == c ? 1.0f : 0.0f;
        made = true;
    }
    return bones;
}

// ---- Derived values -----------------------------------------------------------------------

Matrix4 Load(const D3DMATRIX& m)
{
    Matrix4 r;
    // The sixteen floats are copied as they stand, without transposing, so a translation is found
    // in elements 12 to 14.
    std::memcpy(r.m, &m.m[0][0], sizeof r.m);
    return r;
}

// (x, y, z, 1) times m (row vector), divided by w.
void TransformDivide(const Matrix4& m, float x, float y, float z, float out[3])
{
    float r[4];
    for (int c = 0; c < 4; ++c)
        r[c] = x * m.m[c] + y * m.m[4 + c] + z * m.m[8 + c] + m.m[12 + c];
    // A w of 0 is replaced by 1, which leaves the point undivided instead of infinite.
    const float w = r[3] != 0.0f ? r[3] : 1.0f;
    out[0] = r[0] / w;
    out[1] = r[1] / w;
    out[2] = r[2] / w;
}

// Clip-space corners: bottom left, top left, bottom right, top right. The corner uploads fill
// their registers in this order.
constexpr float kCorners[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};

// The inverse of m; false when m is singular (the inversion then gives all zeros).
bool Invert(Matrix4& out, const Matrix4& m)
{
    InvertMatrix4(out, m);
    return std::any_of(std::begin(out.m), std::end(out.m), [](float v) { return v != 0.0f; });
}

// Takes the four clip corners at depth z back through the inverse projection into view space.
// Direct3D depth is 0 on the near plane and 1 on the far plane, the two values used by the callers
// below. A singular projection sends zeros, and four registers go out whatever count was asked
// for.
void UploadFrustumCorners(float z, uint32_t first, uint32_t vertex)
{
    float registers[16] = {};
    Matrix4 inverse;
    if (Invert(inverse, Load(Driver().camera.projection)))
        for (int i = 0; i < 4; ++i)
        {
            TransformDivide(inverse, kCorners[i][0], kCorners[i][1], z, registers + 4 * i);
            registers[4 * i + 3] = 1.0f;
        }
    Send(registers, first, 4, vertex);
}

void Upload672(uint32_t first, uint32_t, uint32_t vertex)
{
    UploadFrustumCorners(0.0f, first, vertex);
}

void Upload673(uint32_t first, uint32_t, uint32_t vertex)
{
    UploadFrustumCorners(1.0f, first, vertex);
}

// Sends the rays from the camera to the far plane's corners in world space: each corner less the
// camera position, which is the translation row of the inverse view matrix. If either matrix is
// singular, the registers are zeros.
void Upload706(uint32_t first, uint32_t, uint32_t vertex)
{
    float registers[16] = {};
    Matrix4 inverseViewProjection, inverseView;
    if (Invert(inverseViewProjection, Load(Driver().camera.viewProjection)) &&
        Invert(inverseView, Load(Driver().camera.view)))
        for (int i = 0; i < 4; ++i)
        {
            float p[3];
            TransformDivide(inverseViewProjection, kCorners[i][0], kCorners[i][1], 1.0f, p);
            for (int c = 0; c < 3; ++c)
                registers[4 * i + c] = p[c] - inverseView.m[12 + c];
            registers[4 * i + 3] = 1.0f;
        }
    Send(registers, first, 4, vertex);
}

void Upload674(uint32_t first, uint32_t count, uint32_t vertex)
{
    const float* light = Value(674);
    if (!light)
        return;
    float registers[16];
    // The change below is made on a copy, so the stored light keeps its lengths and a second
    // upload starts from the same numbers.
    std::memcpy(registers, light, sizeof registers);
    // The light type as a float: 2 is a spot light (any other value, NaN included, is not).
    if (registers[3] >= 2.0f && registers[3] < 3.0f)
    {
        // A spot light's cone radii at distance length become cosines of the cone's half angles,
        // adjacent over hypotenuse. Length 4 and radius 3 give 4 / 5 = 0.8. A zero hypotenuse
        // gives 0 instead of a division by zero.
        const float length = registers[7], radius = registers[11], inner = registers[15];
        const float outer = std::sqrt(length * length + radius * radius);
        const float innerLength = std::sqrt(length * length + inner * inner);
        registers[11] = outer > 0.0f ? length / outer : 0.0f;
        registers[15] = innerLength > 0.0f ? length / innerLength : 0.0f;
    }
    SendBounded(registers, sizeof registers, first, count, vertex);
}

void Upload675(uint32_t first, uint32_t count, uint32_t vertex)
{
    SendValueOrDefault(675, 320, 0, nullptr, 0, first, count, vertex);
}

void Upload685(uint32_t first, uint32_t count, uint32_t vertex)
{
    // The shadow matrix: its value is the shared 16-float block, four registers at most.
    SendValueOrDefault(685, 64, 0, nullptr, 0, first, count, vertex);
}

void Upload687(uint32_t first, uint32_t count, uint32_t vertex)
{
    // A set 716 takes precedence: its bytes 64 to 111, three registers, go out in place of 687.
    // Only without it do the value of 687 and then the default count.
    if (const auto* material = static_cast<const uint8_t*>(GetShaderData(716)))
        SendBounded(material + 64, 112 - 64, first, count, vertex);
    else
        SendValueOrDefault(687, 32, 0, k687, sizeof k687, first, count, vertex);
}

// Kept from one upload to the next: entry 0 is the latest time step, 1 the step before it, 2 their
// ratio, 3 the time and 4 the previous time.
float gTiming[8] = {};

void Upload679(uint32_t first, uint32_t count, uint32_t vertex)
{
    if (const float* time = Value(kTimeId))
    {
        // The old time and step have to be read before the block is overwritten. Uploads at 1.0,
        // 1.5 and 1.75 s give, on the third, a step of 0.25, a step before it of 0.5 and a ratio
        // of 0.5. A previous step that is not positive gives ratio 0.
        const float t = time[0], previous = gTiming[3], delta = gTiming[0];
        const float block[8] = {t - previous, delta, delta > 0.0f ? (t - previous) / delta : 0.0f, t,
                                previous,     time[1], std::sin(t),  std::cos(t)};
        std::memcpy(gTiming, block, sizeof gTiming);
    }
    // Without a time value the last block goes out again, zeros at the start.
    SendBounded(gTiming, sizeof gTiming, first, count, vertex);
}

void Upload688(uint32_t first, uint32_t count, uint32_t vertex)
{
    const float* time = Value(kTimeId);
    if (!time)
        return;
    // At 100 s t is 1, so the angles are 5, 3 and 1 radians about x, y and z.
    const float t = time[0] * kTimeFactor;
    Matrix4 rotation;
    MakeEulerRotation(rotation, 5.0f * t, 3.0f * t, t);
    SendBounded(rotation.m, sizeof rotation.m, first, count, vertex);
}

void Upload691(uint32_t first, uint32_t count, uint32_t vertex)
{
    SendValueOrDefault(691, 16, 0, kZeros, 16, first, count, vertex);
}

void Upload693(uint32_t first, uint32_t count, uint32_t vertex)
{
    const float* m = Value(681);
    const float* v = Value(684);
    // Stands unless both 681 and 684 are set; their table defaults play no part, since Value gives
    // null for an unset id. Otherwise each entry is one row of the matrix times the vector.
    float result[4] = {1, 1, 0, 16};
    if (m && v)
        for (int r = 0; r < 4; ++r)
            result[r] = m[4 * r] * v[0] + m[4 * r + 1] * v[1] + m[4 * r + 2] * v[2] + m[4 * r + 3] * v[3];
    SendBounded(result, sizeof result, first, count, vertex);
}

void Upload698(uint32_t first, uint32_t, uint32_t vertex)
{
    const float* v = Value(kTargetSizeId);
    if (!v)
        return;
    // A scale and offset from clip x and y to texture coordinates, with y negated because texture
    // rows run downwards. The offset is one half plus half of v[2] or v[3]: 0.01 there gives
    // 0.505.
    const float result[4] = {0.5f, -0.5f, (v[2] + 1.0f) / 2.0f, (v[3] + 1.0f) / 2.0f};
    Send(result, first, 1, vertex);
}

void Upload708(uint32_t first, uint32_t, uint32_t vertex)
{
    const float* wave = Value(677);
    const float* time = Value(kTimeId);
    const float* world = tz::graphics::link::WorldMatrix();
    // All three inputs are needed. The default of 677 is not used here, so while it is unset the
    // registers keep their contents.
    if (!wave || !time || !world)
        return;
    // The phase is the product of the world matrix's x and y translation, so objects in different
    // places can sway out of step. A wave[2] of 0.25 gives e = 0.0125.
    const float e = 0.05f * wave[2], t = time[0], phi = world[12] * world[13];
    const float w = std::sin(t + phi);
    const float result[8] = {e, e * e, phi, w, 5.0f * std::sin(phi + 1.5f * t), 0.5f * e * e, std::sin(w),
                             std::sin(3.0f * w)};
    Send(result, first, 2, vertex);
}

// Holds the last numbers sent. Only the first two entries change, and they go out again when
// neither the value nor a property supplies new ones.
float g714[4] = {1, 0, 0, 0};

void Upload714(uint32_t first, uint32_t, uint32_t vertex)
{
    if (const float* value = Value(714))
    {
        g714[0] = value[0];
        g714[1] = value[1];
    }
    else
    {
        float property = 0;
        // Each property is taken on its own: one that is not found leaves its entry as it was.
        if (cPropertyList::GetFloat(&AppPropertyList(), 0x41E0F30Du, property))
            g714[0] = property;
        if (cPropertyList::GetFloat(&AppPropertyList(), 0x22B32684u, property))
            g714[1] = property;
    }
    Send(g714, first, 1, vertex);
}

void SendSize(uint32_t width, uint32_t height, uint32_t first, uint32_t count, uint32_t vertex)
{
    float size[4] = {};
    // Sends width, height and their reciprocals: 1280 x 720 gives 1/1280 = 0.00078125 as the third
    // entry. With either side 0 all four are 0, which avoids dividing by zero.
    if (width && height)
    {
        size[0] = float(width);
        size[1] = float(height);
        size[2] = 1.0f / size[0];
        size[3] = 1.0f / size[1];
    }
    SendBounded(size, sizeof size, first, count, vertex);
}

void Upload718(uint32_t first, uint32_t count, uint32_t vertex)
{
    D3DSURFACE_DESC desc{};
    IDirect3DSurface9* target = nullptr;
    if (IDirect3DDevice9* device = Driver().device; device && device->GetRenderTarget(0, &target) == D3D_OK && target)
    {
        // A failed call may have left the description half written, so it is cleared and the size
        // goes out as zeros.
        if (target->GetDesc(&desc) != D3D_OK)
            desc = {};
        // GetRenderTarget added a reference, which has to be given back on success and failure of
        // GetDesc alike.
        target->Release();
    }
    SendSize(desc.Width, desc.Height, first, count, vertex);
}

void Upload735(uint32_t first, uint32_t count, uint32_t vertex)
{
    D3DSURFACE_DESC desc{};
    IDirect3DBaseTexture9* bound = nullptr;
    if (IDirect3DDevice9* device = Driver().device; device && device->GetTexture(13, &bound) == D3D_OK && bound)
    {
        // GetTexture returns the base interface. A cube or volume texture is no IDirect3DTexture9,
        // so the cast gives null and the size stays zero. The reference is released through bound,
        // after the last use of texture.
        auto* texture = dynamic_cast<IDirect3DTexture9*>(bound);
        if (!texture || texture->GetLevelDesc(0, &desc) != D3D_OK)
            desc = {};
        bound->Release();
    }
    SendSize(desc.Width, desc.Height, first, count, vertex);
}

void Upload720(uint32_t first, uint32_t count, uint32_t vertex)
{
    SendValueOrDefault(720, 3072, 0, BoneDefault(), 3072, first, count, vertex);
}

void Upload724(uint32_t first, uint32_t count, uint32_t vertex)
{
    const float* value = Value(724);
    // The value counts only while a time value is set as well; otherwise the register is zero.
    const float result[4] = {value && Value(kTimeId) ? value[0] : 0.0f, 0, 0, 0};
    SendBounded(result, sizeof result, first, count, vertex);
}

// One registration. A null mUpload marks an id that is known with its size but has no upload
// function here.
struct cRow
{
    uint32_t mId;
    uint32_t mSize;
    tz::graphics::ShaderDataUploadFn mUpload;
};

// Rows are in id order, without 683 and 723. The UploadPlain rows state id and size twice; the two
// must agree, since the template's size bounds the read from the registered value.
const cRow kRows[] = {
    {672, 1, &Upload672},
    {673, 1, &Upload673},
    {674, 64, &Upload674},
    {675, 320, &Upload675},
    {676, 92, &UploadPlain<676, 92, 16, k676, 19>},
    {677, 16, &UploadPlain<677, 16, 0, k677, 4>},
    {678, 32, &UploadPlain<678, 32, 0, k678, 8>},
    {679, 32, &Upload679},
    {680, 80, &UploadPlain<680, 80, 16, k680, 16>},
    {681, 64, &UploadPlain<681, 64, 0, k681, 16>},
    {682, 16, &UploadPlain<682, 16, 0, k682, 4, 1>},
    {684, 16, &UploadPlain<684, 16, 0, k684, 4>},
    {685, 1, &Upload685},
    {686, 1, nullptr},
    {687, 32, &Upload687},
    {688, 64, &Upload688},
    {689, 16, &UploadPlain<689, 16, 0, k689, 4, 1>},
    {690, 16, nullptr},
    {691, 16, &Upload691},
    {692, 1, nullptr},
    {693, 16, &Upload693},
    {694, 1, nullptr},
    {695, 1, nullptr},
    {696, 16, &UploadPlain<696, 16, 0, k696, 4, 1>},
    {697, 16, &UploadPlain<697, 16, 0, kZeros, 4, 1>},
    {698, 16, &Upload698},
    {699, 1, nullptr},
    {700, 1, nullptr},
    {701, 1, nullptr},
    {702, 1, nullptr},
    {703, 1, nullptr},
    {704, 1, nullptr},
    {705, 64, &UploadPlain<705, 64, 0, k705, 16>},
    {706, 1, &Upload706},
    {707, 32, &UploadPlain<707, 32, 0, k707, 8, 2>},
    {708, 1, &Upload708},
    {709, 1, nullptr},
    {710, 1, nullptr},
    {711, 1, nullptr},
    {712, 64, &UploadPlain<712, 64, 0, kZeros, 16>},
    {713, 16, &UploadPlain<713, 16, 0, kZeros, 4>},
    {714, 16, &Upload714},
    {715, 16, &UploadPlain<715, 16, 0, k715, 4>},
    {716, 112, &UploadPlain<716, 112, 0, k716, 28>},
    {717, 16, &UploadPlain<717, 16, 0, k717, 4>},
    {718, 1, &Upload718},
    {719, 1, nullptr},
    {720, 3072, &Upload720},
    {721, 1, nullptr},
    {722, 1, nullptr},
    {724, 16, &Upload724},
    {725, 1, nullptr},
    {726, 16, nullptr},
    {727, 16, nullptr},
    {728, 16, nullptr},
    {729, 64, &UploadPlain<729, 64, 0, k729, 16>},
    {730, 24, nullptr},
    {731, 16, &UploadPlain<731, 16, 0, kZeros, 4>},
    {732, 16, &UploadPlain<732, 16, 0, k732, 4>},
    {733, 1, nullptr},
    {734, 1, nullptr},
    {735, 1, &Upload735},
    {736, 4, nullptr},
    {737, 4, nullptr},
    {738, 1, nullptr},
    {739, 1, nullptr},
    {740, 1, nullptr},
};
// A row added or removed needs the header's count changed with it, or the build stops here.
static_assert(std::size(kRows) == kRegisteredCount);

} // namespace

void RegisterGameShaderData()
{
    for (const cRow& row : kRows)
        RegisterShaderData(row.mId, row.mSize, row.mUpload, &kEmptyShaderDataHooks);
}

void MakeEulerRotation(Matrix4& out, float x, float y, float z)
{
    const float cx = std::cos(x), sx = std::sin(x), cy = std::cos(y), sy = std::sin(y), cz = std::cos(z),
                sz = std::sin(z);
    // Rows are for row vectors, turning about x, then y, then z. With z a quarter turn and the
    // others 0, the first row is (0, 1, 0, 0): the x axis goes to y.
    const float m[16] = {cy * cz,
                         cy * sz,
                         -sy,
                         0,
                         cz * sx * sy - sz * cx,
                         sz * sx * sy + cz * cx,
                         cy * sx,
                         0,
                         cz * cx * sy + sz * sx,
                         sz * cx * sy - cz * sx,
                         cy * cx,
                         0,
                         0,
                         0,
                         0,
                         1};
    std::memcpy(out.m, m, sizeof m);
}

void ScaleVector4ByFirst(float out[4], const float v[4], const float s[4])
{
    // The factor is read before the loop, so out may be the same array as s without the first
    // write changing it.
    const float f = s[0];
    for (int i = 0; i < 4; ++i)
        out[i] = v[i] * f;
}

// Restores the starting contents of both kept blocks, so the next timing upload measures from time
// 0. The bone default never changes once made and is left alone.
void ResetGameShaderDataState()
{
    std::fill(std::begin(gTiming), std::end(gTiming), 0.0f);
    g714[0] = 1;
    g714[1] = g714[2] = g714[3] = 0;
}

} // namespace GameShaderData
