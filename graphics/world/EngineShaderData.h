#pragma once
// The engine's shader-data ids (512-599) and the graphics core's standard ids it installs
// routines for: each id's payload size, the routine that turns its value and the core's
// current transform, camera, texture and light state into float4 constants, and the order
// of registration. RegisterEngineShaderData runs once the graphics core is up; it marks the
// shader-data table ready and replays the registrations queued before.

#include <cstdint>

class ISphericalHarmonicsRotation;

// Value records of the ids whose routines read more than plain registers.
struct ShaderScalarArray // id 512
{
    uint32_t count;
    const float* values;
};

struct ShaderPassRecord // id 513: read by draw code, never uploaded
{
    uint8_t flags;
    uint8_t reserved[3];
    uint32_t pass;
};
static_assert(sizeof(ShaderPassRecord) == 8);

struct ShaderLazyInverse // ids 552 and 553: recomputed when the flag is set
{
    float matrix[16];
    uint8_t recompute;
};

// Id 559: a frame count, a rate in frames per second and an interpolate flag, then frames of
// 68 floats. At most kMaxAnimatedFrames frames fit the id's 16,332 bytes.
struct ShaderAnimatedFrames
{
    uint32_t frameCount;
    float rate;
    uint32_t interpolate;
    float frames[1][68];
};
inline constexpr uint32_t kShaderAnimatedFramesSize = 16332;
inline constexpr uint32_t kMaxAnimatedFrames = (kShaderAnimatedFramesSize - 12) / (68 * 4);

// Id 548.
struct ShaderAtmosphere
{
    float offset;
    float value;
    float reserved0;
    float sphereRadius;
    int32_t sphereEnabled; // on when above 0
    float reserved1[4];
    float direction[3];
    float threshold;
    float reserved2[25];
};
static_assert(sizeof(ShaderAtmosphere) == 152);

void RegisterEngineShaderData();
// The n of id 3: 1 unless the current vertex declaration has blend weights.
int32_t GetSkinInfluenceLimit();

// The renderer's screen record {width, height, cursor x, cursor y} that id 543 reads (null:
// nothing uploaded).
void SetShaderScreenRecord(const float* record);
const float* GetShaderScreenRecord();
// The lighting code's coefficient rotation that id 596 uses (null: nothing uploaded).
void SetSphericalHarmonicsRotation(ISphericalHarmonicsRotation* rotation);
