/*
 * Fills shader constant registers from the shader-data table, the driver's matrices, lights,
 * textures and camera. RegisterEngineShaderData ties ids to sizes and upload routines; a routine
 * then gets a first register, a register count and a bank flag, gathers its value and passes
 * float4 registers to Send. An unset value is either skipped, which leaves the registers as they
 * were, or replaced by zeros or a default, depending on the id. Some routines read another id's
 * record or the bound declaration and textures, so those must be set before the upload.
 */
#include "graphics/world/EngineShaderData.h"

#include "graphics/core/maths/Matrix.h"
#include "graphics/lighting/ISphericalHarmonicsRotation.h"
#include "graphics/world/GeometryHelpers.h"
#include "graphics/core/system/ShaderData.h"
#include "platform/src/graphics/core/device/target/dx9/Camera.h"
#include "platform/src/graphics/core/device/target/dx9/DriverLink.h"
#include "platform/src/graphics/core/device/target/dx9/Raster.h"
#include "platform/src/graphics/core/device/target/dx9/ShaderDataTable.h"
#include "platform/src/graphics/core/device/target/dx9/VertexDeclaration.h"
#include "platform/src/graphics/core/device/target/dx9/tzgdrvgraph.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

using namespace tz::graphics;

namespace {

constexpr uint32_t kRun = 16; // registers per upload of long zero or scalar runs
// Used both as a bit number in a declaration's kindMask and as the key for FindElement.
constexpr int32_t kUsageBlendWeights = 15;

// Borrowed, not copied: the four floats must outlive their use here. While it is null, Upload543
// sends nothing.
const float* gScreenRecord = nullptr;
// Borrowed as well; while it is null, Upload596 sends nothing.
ISphericalHarmonicsRotation* gRotation = nullptr;

// The pointer stored for the id, null while unset.
const void* Value(uint32_t id) { return Driver().shaderData[id]; }

// Payloads are raw bytes, so the value is copied out instead of being read through a cast pointer.
// There is no bounds check; callers must know the offset lies inside the payload.
template <class T>
T Read(const void* base, size_t offset)
{
    T v;
    std::memcpy(&v, static_cast<const uint8_t*>(base) + offset, sizeof v);
    return v;
}

// The zeros handed out for unset values: grown to the largest count asked and kept.
const float* Zeros(uint32_t registers)
{
    static std::vector<float> zeros;
    // Growing may move the storage, so a returned pointer holds only until a larger request. Send
    // uses it at once.
    if (zeros.size() < size_t(registers) * 4)
        zeros.resize(size_t(registers) * 4);
    return zeros.data();
}

// Hands count float4 registers to the vertex (non-zero flag) or pixel bank; zeros when
// handed no data.
void Send(uint32_t first, const float* data, uint32_t count, uint32_t vertex)
{
    if (count == 0)
        return;
    UploadFloatConstants(first, data ? data : Zeros(count), count, vertex);
}

// Zeros in runs of at most 16 registers.
void SendZeroRuns(uint32_t first, uint32_t count, uint32_t vertex)
{
    // 40 registers go out as runs of 16, 16 and 8.
    for (uint32_t done = 0; done < count; done += kRun)
        Send(first + done, nullptr, std::min(kRun, count - done), vertex);
}

// count registers of the id's value from byte offset. Registers past the registered
// payload are zeros rather than bytes beyond the value.
void SendValue(uint32_t id, uint32_t offset, uint32_t first, uint32_t count, uint32_t vertex, bool zerosWhenUnset)
{
    const auto* value = static_cast<const uint8_t*>(Value(id));
    if (!value)
    {
        if (zerosWhenUnset)
            Send(first, nullptr, count, vertex);
        return;
    }
    // A size of 0 means the length is unknown, and the whole wanted range is read; the value must
    // then really be that long. For id 547, 164 bytes read from offset 4, 10 registers fit exactly
    // (4 + 160), while an eleventh is sent as zeros.
    const uint32_t size = GetShaderDataPayloadSize(id);
    const size_t wanted = size_t(count) * 16;
    if (size == 0 || size_t(size) >= offset + wanted)
    {
        std::vector<float> copy(size_t(count) * 4);
        std::memcpy(copy.data(), value + offset, wanted);
        Send(first, copy.data(), count, vertex);
        return;
    }
    std::vector<float> copy(size_t(count) * 4, 0.0f);
    // An offset at or past the end leaves all registers zero; the test also keeps size - offset
    // from wrapping.
    if (size > offset)
        std::memcpy(copy.data(), value + offset, size - offset);
    Send(first, copy.data(), count, vertex);
}

// These four return pointers to the driver's live matrices. The code below relies on the
// translation being in elements 12 to 14.
const float* World() { return link::WorldMatrix(); }
const float* View() { return &Driver().camera.view.m[0][0]; }
const float* Projection() { return &Driver().camera.projection.m[0][0]; }
const float* ViewProjection() { return &Driver().camera.viewProjection.m[0][0]; }

// Works on a copy, so changes such as those in Upload522 never reach the driver's matrix.
Matrix4 Load(const float* m)
{
    Matrix4 r;
    std::memcpy(r.m, m, sizeof r.m);
    return r;
}

// The order matters: Product(World(), View()) goes through the world matrix first, then the view.
Matrix4 Product(const float* a, const float* b)
{
    Matrix4 r;
    Matrix4::Multiply(r, Load(a), Load(b));
    return r;
}

// Register k receives column k.
void SendTransposed(uint32_t first, const Matrix4& m, uint32_t count, uint32_t vertex)
{
    // A count of 3 drops column 3, which is 0, 0, 0, 1 for an affine matrix. Counts above 4 are
    // cut because there are no more columns.
    Matrix4 t;
    Matrix4::Transpose(t, m);
    Send(first, t.m, std::min(count, 4u), vertex);
}

void SendInverse(uint32_t first, const Matrix4& m, uint32_t count, uint32_t vertex)
{
    Matrix4 inverse;
    SendTransposed(first, InvertMatrix4(inverse, m), count, vertex);
}

// The camera's eye position: the current camera's position row, else the translation of
// the inverse view matrix.
void EyePosition(float out[3])
{
    if (const float* frame = link::CameraFrame())
    {
        std::memcpy(out, frame + 12, 12);
        return;
    }
    Matrix4 inverse;
    InvertMatrix4(inverse, Load(View()));
    std::memcpy(out, inverse.m + 12, 12);
}

// Id 550's value when set, otherwise the world matrix's translation.
void ObjectPosition(float out[3])
{
    if (const void* p = Value(550))
        std::memcpy(out, p, 12);
    else
        std::memcpy(out, World() + 12, 12);
}

// The first float of id 584. Unset gives 0, which holds Upload559 at its first frame.
float TimeSeconds()
{
    const void* p = Value(584);
    return p ? Read<float>(p, 0) : 0.0f;
}

// ---- Routines ---------------------------------------------------------------------------

void UploadBoneCount(uint32_t first, uint32_t, uint32_t vertex) // 3
{
    // The limit depends on the bound vertex declaration, so that must be current before this runs.
    const float v[4] = {float(GetSkinInfluenceLimit()), 0, 1, 0};
    Send(first, v, 1, vertex);
}

void UploadScalarArray(uint32_t first, uint32_t count, uint32_t vertex) // 512
{
    const auto* array = static_cast<const ShaderScalarArray*>(Value(512));
    // A missing array counts as empty: the registers are still written, as zeros, so no old values
    // remain in them.
    const uint32_t elements = array && array->values ? array->count : 0;
    float block[kRun * 4];
    for (uint32_t done = 0; done < count; done += kRun)
    {
        // Each scalar takes the x of its own register. For 20 registers and 18 elements the first
        // run carries elements 0 to 15, the second elements 16 and 17 followed by two zero
        // registers.
        const uint32_t n = std::min(kRun, count - done);
        std::memset(block, 0, sizeof block);
        for (uint32_t i = 0; i < n; ++i)
            if (done + i < elements)
                block[4 * i] = array->values[done + i];
        Send(first + done, block, n, vertex);
    }
}

// Skips the first 4 bytes of the 20-byte value; the remaining 16 fill one register.
void UploadWords1To4(uint32_t first, uint32_t, uint32_t vertex) // 514
{
    SendValue(514, 4, first, 1, vertex, false);
}

void UploadTimeFraction(uint32_t first, uint32_t, uint32_t vertex) // 515
{
    const void* p = Value(515);
    if (!p)
        return;
    const float t = Read<float>(p, 0);
    // A time of 2.75 with the integer 3 gives 2.75, 3, 0, 0.75. Using floor keeps the fraction
    // non-negative: -0.25 also gives 0.75.
    const float v[4] = {t, float(Read<uint32_t>(p, 4)), 0, t - std::floor(t)};
    Send(first, v, 1, vertex);
}

// For ids that fill a single register whatever count the shader asks for.
void UploadOneRegister(uint32_t id, uint32_t first, uint32_t vertex, bool zerosWhenUnset)
{
    SendValue(id, 0, first, 1, vertex, zerosWhenUnset);
}

void Upload516(uint32_t first, uint32_t, uint32_t vertex) { UploadOneRegister(516, first, vertex, false); }

void Upload517(uint32_t first, uint32_t, uint32_t vertex)
{
    const void* p = Value(517);
    if (!p)
        return;
    // The first 16 bytes pass through unchanged. The fifth float is multiplied by the time from id
    // 584, so a rate of 0.5 at time 12 puts 6 in the second register's x; with no time set it is
    // 0.
    float v[8] = {};
    std::memcpy(v, p, 16);
    const void* scale = Value(584);
    v[4] = Read<float>(p, 16) * (scale ? Read<float>(scale, 0) : 0.0f);
    Send(first, v, 2, vertex);
}

// Honours the requested count. Id 584 has 16 bytes, so a request for 3 registers gets one from the
// value and two of zeros.
void UploadPlain(uint32_t id, uint32_t first, uint32_t count, uint32_t vertex)
{
    SendValue(id, 0, first, count, vertex, true);
}
void Upload518(uint32_t f, uint32_t c, uint32_t v) { UploadPlain(518, f, c, v); }
void Upload523(uint32_t f, uint32_t c, uint32_t v) { UploadPlain(523, f, c, v); }
void Upload542(uint32_t f, uint32_t c, uint32_t v) { UploadPlain(542, f, c, v); }
void Upload548(uint32_t f, uint32_t c, uint32_t v) { UploadPlain(548, f, c, v); }
void Upload550(uint32_t f, uint32_t c, uint32_t v) { UploadPlain(550, f, c, v); }
void Upload558First(uint32_t f, uint32_t c, uint32_t v) { UploadPlain(558, f, c, v); }
// Unlike Upload558First, sends one register regardless of the count.
void Upload558(uint32_t f, uint32_t, uint32_t v) { UploadOneRegister(558, f, v, true); }
void Upload584(uint32_t f, uint32_t c, uint32_t v) { UploadPlain(584, f, c, v); }
void Upload599(uint32_t f, uint32_t c, uint32_t v) { UploadPlain(599, f, c, v); }
void Upload544(uint32_t f, uint32_t, uint32_t v) { UploadOneRegister(544, f, v, true); }
// Starts after the record's first 4 bytes; Upload538 uses byte 1 of those as a register count.
void Upload537(uint32_t f, uint32_t c, uint32_t v) { SendValue(537, 4, f, c, v, false); }
void Upload587(uint32_t f, uint32_t c, uint32_t v) { SendValue(587, 0, f, c, v, false); }
void Upload594(uint32_t f, uint32_t c, uint32_t v) { SendValue(594, 0, f, c, v, false); }

void Upload522(uint32_t first, uint32_t, uint32_t vertex)
{
    const void* p = Value(522);
    if (!p)
        return;
    Matrix4 w = Load(World());
    // Forces the last column to 0, 0, 0, 1 so that other contents of those elements cannot enter
    // the product. Three registers then suffice.
    w[3] = w[7] = w[11] = 0;
    w[15] = 1;
    Matrix4 product;
    Matrix4::Multiply(product, w, Load(static_cast<const float*>(p)));
    Matrix4 t;
    Matrix4::Transpose(t, product);
    Send(first, t.m, 3, vertex);
}

void Upload524(uint32_t first, uint32_t, uint32_t vertex)
{
    // Unset gives ones instead of the zeros used by the plain ids.
    static const float kOnes[4] = {1, 1, 1, 1};
    const void* p = Value(524);
    Send(first, p ? static_cast<const float*>(p) : kOnes, 1, vertex);
}

void Upload527(uint32_t first, uint32_t, uint32_t vertex)
{
    const void* p = Value(527);
    if (!p)
        return;
    // The integer acts as a flag: any non-zero value becomes exactly 1.
    const float v[4] = {Read<float>(p, 0), Read<uint32_t>(p, 4) ? 1.0f : 0.0f, 0, 0};
    Send(first, v, 1, vertex);
}

void Upload528(uint32_t first, uint32_t, uint32_t vertex)
{
    const auto* p = static_cast<const uint8_t*>(Value(528));
    if (!p)
        return;
    float v[4];
    std::memcpy(v, p + 4, 12);
    // Bytes 1 to 3 act as a marker. When they match, w is read from the payload; otherwise it is
    // 1. Byte 0 is not tested.
    v[3] = (p[1] == 0x5C && p[2] == 0x44 && p[3] == 0x26) ? Read<float>(p, 16) : 1.0f;
    Send(first, v, 1, vertex);
}

// Writes two registers per light: the reversed direction, then three floats from byte 16 of the
// light with 1 in w. An odd count is rounded up for the buffer but not for the upload, so 5
// registers carry two whole lights and the first half of a third.
void UploadLights(uint32_t first, uint32_t count, uint32_t vertex, bool objectSpace)
{
    const uint32_t slots = (count + 1) / 2;
    std::vector<float> registers(size_t(slots) * 8, 0.0f);
    uint32_t used = 0;
    // Empty slots are skipped without leaving gaps: lights in slots 0 and 3 land in the first two
    // pairs. Pairs left over stay zero.
    for (uint32_t slot = 0; slot < 8 && used < slots; ++slot)
    {
        const void* light = link::LightSlot(slot);
        if (!light)
            continue;
        float direction[3];
        std::memcpy(direction, static_cast<const uint8_t*>(light) + 32, 12);
        // Rotates the local copy, so the light itself keeps its direction.
        if (objectSpace)
            RotateToObjectSpace(direction, direction);
        float* r = registers.data() + size_t(used) * 8;
        // Negated so that the vector points towards the light.
        r[0] = -direction[0];
        r[1] = -direction[1];
        r[2] = -direction[2];
        std::memcpy(r + 4, static_cast<const uint8_t*>(light) + 16, 12);
        r[7] = 1;
        ++used;
    }
    Send(first, registers.data(), std::min(count, slots * 2), vertex);
}
void Upload532(uint32_t f, uint32_t c, uint32_t v) { UploadLights(f, c, v, false); }
void Upload533(uint32_t f, uint32_t c, uint32_t v) { UploadLights(f, c, v, true); }

void Upload538(uint32_t first, uint32_t count, uint32_t vertex)
{
    const auto* p = static_cast<const uint8_t*>(Value(537)); // the lighting record
    uint32_t from = 0;
    if (p)
    {
        // Byte 1 says how many registers the record holds from byte 48. If it is 4 and the shader
        // wants 9, 4 come from the record and 5 are zeros; with no record all 9 are zeros.
        from = std::min<uint32_t>(p[1], count);
        Send(first, reinterpret_cast<const float*>(p + 48), from, vertex);
    }
    SendZeroRuns(first + from, count - from, vertex);
}

// The distance from the eye to the object in x, with 0, 0, 1 after it.
void Upload539(uint32_t first, uint32_t, uint32_t vertex)
{
    float eye[3], object[3];
    EyePosition(eye);
    ObjectPosition(object);
    const float d[3] = {object[0] - eye[0], object[1] - eye[1], object[2] - eye[2]};
    const float v[4] = {std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]), 0, 0, 1};
    Send(first, v, 1, vertex);
}

void Upload540(uint32_t first, uint32_t count, uint32_t vertex)
{
    // When the id is unset this fills one register, whatever the count; the others are left alone.
    static const float kDefault[4] = {10, 0, 0, 0};
    if (!Value(540))
    {
        Send(first, kDefault, 1, vertex);
        return;
    }
    SendValue(540, 0, first, count, vertex, false);
}

void Upload543(uint32_t first, uint32_t, uint32_t vertex)
{
    if (!gScreenRecord)
        return;
    const float* s = gScreenRecord;
    // A record of 1280, 720, 640, 360 gives 640, 360, 0.5, 0.5. A zero divisor gives a ratio of 0.
    const float v[4] = {s[2], s[3], s[0] != 0 ? s[2] / s[0] : 0, s[1] != 0 ? s[3] / s[1] : 0};
    Send(first, v, 1, vertex);
}

// A zero size gets a reciprocal of 0 instead of infinity: 256 x 128 gives 256, 128, 1/256, 1/128.
void SizeRegister(float* r, float width, float height)
{
    r[0] = width;
    r[1] = height;
    r[2] = width != 0 ? 1 / width : 0;
    r[3] = height != 0 ? 1 / height : 0;
}

// One register per texture stage, taken from the driver's record of bound textures, so binding
// must come before the upload. Empty stages and registers past the last stage are zeros.
void Upload545(uint32_t first, uint32_t count, uint32_t vertex)
{
    std::vector<float> registers(size_t(count) * 4, 0.0f);
    for (uint32_t stage = 0; stage < count && stage < kStageCount; ++stage)
        if (const Raster* r = Driver().shadow.textures[stage])
            SizeRegister(registers.data() + 4 * stage, r->width, r->height);
    Send(first, registers.data(), count, vertex);
}

// Register 0 describes the render target, 1 the viewport, 2 the clip planes and view angle. With
// no current camera they are zeros, and without a target register 0 is.
void Upload546(uint32_t first, uint32_t count, uint32_t vertex)
{
    float registers[12] = {};
    const Camera* camera = Driver().camera.current;
    if (camera)
    {
        if (const Raster* target = camera->targets[0])
            SizeRegister(registers, target->width, target->height);
        SizeRegister(registers + 4, float(camera->viewport.Width), float(camera->viewport.Height));
        registers[8] = camera->nearPlane;
        registers[9] = camera->farPlane;
        // Twice the arc tangent, in degrees: a scaleX of 1 gives 90.
        registers[10] = std::atan(camera->scaleX) * 360.0f / kPi;
        registers[11] = 1;
    }
    // A count of 0 still sends one register; counts above 3 are cut to what was built.
    Send(first, registers, count > 1 ? std::min(count, 3u) : 1u, vertex);
}

void Upload547(uint32_t first, uint32_t count, uint32_t vertex)
{
    if (!Value(547))
    {
        Send(first, nullptr, count, vertex);
        return;
    }
    SendValue(547, 4, first, count, vertex, true);
}

// Builds four factors from the record of id 548, the eye and the object. Without a camera frame
// the register is left as it was; with a camera but no record it becomes zero.
void Upload549(uint32_t first, uint32_t, uint32_t vertex)
{
    if (!link::CameraFrame())
        return;
    const auto* a = static_cast<const ShaderAtmosphere*>(Value(548));
    if (!a)
    {
        Send(first, nullptr, 1, vertex);
        return;
    }
    float eye[3], p[3];
    EyePosition(eye);
    ObjectPosition(p);
    const float d[3] = {p[0] - eye[0], p[1] - eye[1], p[2] - eye[2]};
    const float g = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    const float pp = p[0] * p[0] + p[1] * p[1] + p[2] * p[2];
    // With the sphere disabled h equals g, so the distance term below cancels and just the offset
    // remains.
    float h = g;
    if (a->sphereEnabled > 0)
    {
        // Follows the ray from the object to the eye and finds where it leaves a sphere centred on
        // the origin; h is that distance, held between 0 and g. For radius 10, object (6,0,0) and
        // eye (20,0,0): g = 14, e = 6, l = 36 - (36 - 100) = 100, h = 10 - 6 = 4, so 10 units lie
        // outside. A negative l means the ray misses the sphere and h is 0.
        const float e = g > 0 ? -(d[0] * p[0] + d[1] * p[1] + d[2] * p[2]) / g : 0;
        const float r = a->sphereRadius;
        const float l = e * e - (pp - r * r);
        h = l > 0 ? std::min(std::max(std::sqrt(l) - e, 0.0f), g) : 0;
    }
    // The small term avoids a division by zero for an object at the origin.
    const float s = 1.0f / std::sqrt(pp + 1e-8f);
    const float dn = (a->direction[0] * p[0] + a->direction[1] * p[1] + a->direction[2] * p[2]) * s;
    // Reaches 1 once dn is 0.05 or more, and 0 at -0.95.
    const float t = std::clamp(dn + 0.95f, 0.0f, 1.0f);
    // A ramp that meets 1 at the threshold: for 0.2, a dn of 0 gives 0.2 / 0.4 = 0.5. Its
    // numerator is held at 0.001 or more, so it does not reach 0 for a positive threshold.
    const float v = dn > a->threshold ? 1.0f : std::max(a->threshold + dn, 0.001f) / (2 * a->threshold);
    const float out[4] = {g - h + a->offset, a->value, v, t};
    Send(first, out, 1, vertex);
}

// Leads from clip space back to object space; Upload588 does the same from view space.
void Upload551(uint32_t f, uint32_t c, uint32_t v) { SendInverse(f, Product(World(), ViewProjection()), c, v); }
void Upload588(uint32_t f, uint32_t c, uint32_t v) { SendInverse(f, Product(World(), View()), c, v); }

// The value doubles as a cache and is written through the const_cast, so the id must point at
// writable memory. Whoever changes the source matrix has to set recompute again, or the old
// inverse keeps being sent.
void UploadLazyInverse(uint32_t id, const float* source, uint32_t first, uint32_t count, uint32_t vertex)
{
    auto* record = const_cast<ShaderLazyInverse*>(static_cast<const ShaderLazyInverse*>(Value(id)));
    if (!record)
        return;
    if (record->recompute)
    {
        record->recompute = 0;
        Matrix4 inverse, t;
        InvertMatrix4(inverse, Load(source));
        Matrix4::Transpose(t, inverse);
        // Stored already transposed, so later uploads can send it as it is.
        std::memcpy(record->matrix, t.m, sizeof record->matrix);
    }
    Send(first, record->matrix, std::min(count, 4u), vertex);
}
void Upload552(uint32_t f, uint32_t c, uint32_t v) { UploadLazyInverse(552, ViewProjection(), f, c, v); }
void Upload553(uint32_t f, uint32_t c, uint32_t v) { UploadLazyInverse(553, Projection(), f, c, v); }

// The value holds a frame count, a rate, a blend flag at byte 8, and from byte 12 frames of 68
// floats.
void Upload559(uint32_t first, uint32_t count, uint32_t vertex)
{
    const void* p = Value(559);
    if (!p)
        return;
    // A count of 0 has nothing to show; more frames than the value holds are cut.
    const uint32_t frames = std::min(Read<uint32_t>(p, 0), kMaxAnimatedFrames);
    if (frames == 0)
        return;
    const float f = Read<float>(p, 4) * TimeSeconds();
    // An infinite or NaN position cannot be turned into a frame index, so nothing is sent.
    if (!std::isfinite(f))
        return;
    const auto* data = static_cast<const uint8_t*>(p) + 12;
    // Wraps into 0 to frames - 1 in both directions: with 4 frames, 5 becomes 1 and -1 becomes 3.
    // The last modulo keeps the index below frames.
    auto frameIndex = [frames](double x) {
        const double m = std::fmod(x, double(frames));
        return uint32_t(m < 0 ? m + frames : m) % frames;
    };
    float frame[68];
    const double whole = std::floor(double(f));
    // Without blending the position snaps down to a whole frame, and up to 17 registers (68
    // floats) are available.
    if (!Read<uint32_t>(p, 8))
    {
        std::memcpy(frame, data + size_t(frameIndex(whole)) * sizeof frame, sizeof frame);
        Send(first, frame, std::min(count, 17u), vertex);
        return;
    }
    // Blending covers the first 64 floats of a frame, so at most 16 registers are sent. A position
    // of 2.25 mixes 0.75 of frame 2 with 0.25 of frame 3; with 4 frames, 3.5 mixes frame 3 with
    // frame 0, which closes the loop. On a whole position both indices agree and s is 0.
    float a[64], b[64];
    std::memcpy(a, data + size_t(frameIndex(whole)) * sizeof frame, sizeof a);
    std::memcpy(b, data + size_t(frameIndex(std::ceil(double(f)))) * sizeof frame, sizeof b);
    const float s = float(double(f) - whole);
    for (int i = 0; i < 64; ++i)
        frame[i] = a[i] * (1 - s) + b[i] * s;
    Send(first, frame, std::min(count, 16u), vertex);
}

void Upload561(uint32_t first, uint32_t, uint32_t vertex)
{
    const void* p = Value(561);
    if (!p)
        return;
    // The value has just 12 bytes, so w stays 0.
    float v[4] = {};
    std::memcpy(v, p, 12);
    Send(first, v, 1, vertex);
}

// Reads id 550 directly and, unlike ObjectPosition, does not fall back to the world matrix.
void Upload574(uint32_t first, uint32_t count, uint32_t vertex)
{
    const void* p = Value(550);
    if (!p)
        return;
    float x[3];
    std::memcpy(x, p, 12);
    // A translation by minus the position, one row per register: the dot product of row 0 with (p,
    // 1) is p.x - x[0].
    const float rows[12] = {1, 0, 0, -x[0], 0, 1, 0, -x[1], 0, 0, 1, -x[2]};
    Send(first, rows, std::min(count, 3u), vertex);
}

// For an id that has a payload but fills no registers, such as 582.
void UploadNothing(uint32_t, uint32_t, uint32_t) {}

// The inverse view matrix's row (2: viewing direction, 3: eye position) carried by the
// inverse of the world matrix.
void CameraRowInObjectSpace(int row, float out[4])
{
    Matrix4 inverseView, inverseWorld;
    InvertMatrix4(inverseView, Load(View()));
    InvertMatrix4(inverseWorld, Load(World()));
    const float* v = inverseView.m + 4 * row;
    // A row vector times the inverse world matrix. For an affine view matrix row 2 has w 0, so a
    // direction ignores the translation, while row 3 has w 1 and is moved by it.
    for (int j = 0; j < 4; ++j)
        out[j] = v[0] * inverseWorld[j] + v[1] * inverseWorld[4 + j] + v[2] * inverseWorld[8 + j] +
                 v[3] * inverseWorld[12 + j];
}

void Upload13(uint32_t f, uint32_t c, uint32_t v) { SendInverse(f, Load(View()), c, v); }
void Upload42(uint32_t f, uint32_t c, uint32_t v) { SendInverse(f, Load(World()), c, v); }

void Upload30(uint32_t first, uint32_t, uint32_t vertex)
{
    float p[4];
    CameraRowInObjectSpace(3, p);
    Send(first, p, 1, vertex);
}

void Upload31(uint32_t first, uint32_t, uint32_t vertex)
{
    Matrix4 inverseView;
    InvertMatrix4(inverseView, Load(View()));
    const float p[4] = {inverseView[12], inverseView[13], inverseView[14], 1};
    Send(first, p, 1, vertex);
}

void Upload32(uint32_t first, uint32_t, uint32_t vertex)
{
    float d[4];
    CameraRowInObjectSpace(2, d);
    const float lengthSquared = d[0] * d[0] + d[1] * d[1] + d[2] * d[2] + d[3] * d[3];
    // The inverse world matrix may scale, so the direction is brought back to unit length; a zero
    // vector stays zero.
    const float s = lengthSquared > 0 ? 1.0f / std::sqrt(lengthSquared) : 0.0f;
    for (float& x : d)
        x *= s;
    Send(first, d, 1, vertex);
}

void Upload33(uint32_t first, uint32_t, uint32_t vertex)
{
    const float* view = View();
    // Column 2 of the view matrix. For a view without scaling it equals row 2 of the inverse, so
    // no inversion is needed.
    const float v[4] = {view[2], view[6], view[10], 0};
    Send(first, v, 1, vertex);
}

void Upload596(uint32_t first, uint32_t, uint32_t vertex)
{
    const auto* record = static_cast<const uint8_t*>(Value(537));
    // The rotation needs four registers of coefficients, so a record with fewer is left out and
    // the registers keep their contents.
    if (!record || record[1] < 4 || !gRotation)
        return;
    const float* inverse = GetInverseWorldMatrix();
    // The upper 3x3 part of the inverse world matrix; translation plays no part in a rotation.
    const float m[9] = {inverse[0], inverse[1], inverse[2], inverse[4], inverse[5],
                        inverse[6], inverse[8], inverse[9], inverse[10]};
    void* rotation = gRotation->BuildRotation(m);
    if (!rotation)
        return;
    float in[16], out[16];
    std::memcpy(in, record + 48, sizeof in);
    gRotation->Rotate(rotation, in, out, 4);
    // Every successful BuildRotation has to be paired with this call, so a new early return must
    // not come between them.
    gRotation->ReleaseRotation(rotation);
    // The first four floats stay as rotated; the other twelve are scaled by two thirds, so 0.9
    // becomes 0.6.
    for (int i = 4; i < 16; ++i)
        out[i] *= 0.6666667f;
    Send(first, out, 4, vertex);
}

// ---- Registration -----------------------------------------------------------------------

constexpr uint32_t kNone = 0;

void Register(uint32_t id, uint32_t size, ShaderDataUploadFn upload, const ShaderDataHooks* hooks)
{
    RegisterShaderDataImmediately(id, size, upload, hooks);
}

} // namespace

// How many bones may influence a vertex: what the bound declaration has room for, lowered by id 3
// if that is set. Without blend weights the answer is 1 and id 3 is not consulted.
int32_t GetSkinInfluenceLimit()
{
    const VertexDeclaration* declaration = Driver().shadow.declaration;
    if (!declaration || !(declaration->kindMask & (1u << kUsageBlendWeights)))
        return 1;
    const int index = declaration->FindElement(kUsageBlendWeights);
    // The element's type code plus one is taken as its number of weights, so code 2 gives 3.
    const int32_t limit = index >= 0 ? int32_t(declaration->Elements()[index].type) + 1 : 1;
    const void* value = Value(3);
    // The value can lower the limit but not raise it: with room for 4, a value of 2 gives 2 and a
    // value of 8 gives 4.
    return value ? std::min(Read<int32_t>(value, 0), limit) : limit;
}

void SetShaderScreenRecord(const float* record) { gScreenRecord = record; }
const float* GetShaderScreenRecord() { return gScreenRecord; }

void SetSphericalHarmonicsRotation(ISphericalHarmonicsRotation* rotation) { gRotation = rotation; }

// The graphics core must already have registered ids 4, 6, 7, 8, 12, 14 and 18, because their
// entries are dereferenced here without a test.
void RegisterEngineShaderData()
{
    const ShaderDataHooks* empty = &kEmptyShaderDataHooks;
    // The graphics core's own skin-palette routine and hooks, and its matrix products.
    const ShaderDataEntry palette = *GetShaderDataEntry(4);
    const ShaderDataHooks paletteHooks{palette.unfix, palette.refix, palette.fixup};
    // Indexed by id. The core's routines are collected before these ids are registered again
    // below; slots not filled stay null.
    ShaderDataUploadFn standard[64] = {};
    for (uint32_t id : {6u, 7u, 8u, 12u, 14u, 18u})
        standard[id] = GetShaderDataEntry(id)->upload;
    standard[13] = Upload13;
    standard[42] = Upload42;
    standard[30] = Upload30;
    standard[31] = Upload31;
    standard[32] = Upload32;
    standard[33] = Upload33;

    // 1.
    Register(512, kNone, UploadScalarArray, empty);
    Register(4, kNone, palette.upload, &paletteHooks);
    Register(3, kNone, UploadBoneCount, empty);
    // A null routine means the value is kept for code that reads it, not uploaded: the draw
    // entries take the pass index from this one.
    Register(513, 8, nullptr, empty);
    Register(514, 20, UploadWords1To4, empty);
    Register(515, 8, UploadTimeFraction, empty);
    Register(516, 16, Upload516, empty);
    Register(517, 20, Upload517, empty);
    Register(518, 256, Upload518, empty);
    Register(519, kNone, nullptr, nullptr);
    Register(520, 8, nullptr, empty);
    Register(521, 4, nullptr, empty);
    Register(522, 64, Upload522, empty);
    Register(523, 64, Upload523, empty);
    Register(524, 16, Upload524, empty);
    Register(525, 132, nullptr, empty);
    Register(527, 8, Upload527, empty);
    Register(528, 20, Upload528, empty);
    // 2.
    Register(532, kNone, Upload532, nullptr);
    Register(533, kNone, Upload533, nullptr);
    Register(537, kNone, Upload537, nullptr);
    Register(538, kNone, Upload538, nullptr);
    Register(539, kNone, Upload539, nullptr);
    RegisterShaderData(540, 16, Upload540, empty); // queued: reaches the core after the rest
    Register(596, kNone, Upload596, nullptr);
    Register(542, 16, Upload542, empty);
    Register(543, kNone, Upload543, nullptr);
    Register(544, 16, Upload544, empty);
    Register(545, kNone, Upload545, nullptr);
    Register(546, kNone, Upload546, nullptr);
    Register(547, 164, Upload547, empty);
    Register(548, 152, Upload548, empty);
    Register(549, kNone, Upload549, nullptr);
    Register(550, 16, Upload550, empty);
    Register(574, kNone, Upload574, nullptr);
    Register(551, kNone, Upload551, nullptr);
    Register(552, kNone, Upload552, nullptr);
    Register(553, kNone, Upload553, nullptr);
    Register(588, kNone, Upload588, nullptr);
    // 3.
    for (uint32_t id : {8u, 7u, 6u, 14u, 12u, 13u, 18u, 42u, 30u, 31u, 32u, 33u})
        Register(id, kNone, standard[id], nullptr);
    Register(587, kNone, Upload587, nullptr);
    Register(594, kNone, Upload594, nullptr);
    // 4.
    Register(558, 16, Upload558First, empty);
    Register(559, kShaderAnimatedFramesSize, Upload559, empty);
    Register(561, 12, Upload561, empty);
    Register(567, 1, nullptr, empty);
    // Registers 558 a second time, now with the routine that sends one register; the order of the
    // two calls matters.
    Register(558, 16, Upload558, empty);
    Register(582, 20, UploadNothing, empty);
    Register(584, 16, Upload584, empty);
    Register(599, 128, Upload599, empty);

    // Has to stay last, so that the queued registration of id 540 follows the direct ones.
    ReplayPendingShaderData();
}
