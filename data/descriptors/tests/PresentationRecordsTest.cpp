// The presentation records of level markers (graphics settings, water layers, decals, grass,
// water surfaces, lights, spline cameras, animators, camera components, occluders): every
// field's order, offset, count, default, edit range and replication class as registered; the
// weight of a local graphics volume and its blend groups; the fixed texts.

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "data/descriptors/TypeRegistry.h"
#include "data/descriptors/level/FixedText.h"
#include "data/descriptors/level/GraphicsVolume.h"
#include "data/descriptors/tables/LevelCameras.h"
#include "data/descriptors/tables/LevelGraphics.h"
#include "data/descriptors/tables/LevelLights.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <set>
#include <string>

namespace OV {
namespace {

// Checks the presentation records on three sides: how the registry describes them, how the
// compiler lays them out, and how the volume, blend and fixed-text functions act on filled
// records. kRows is shared: one test walks it field by field against the descriptors, another
// counts its rows per type. The later tests build records on the stack and pass them to the
// weight, blend and text functions, while the blend groups lead back to the registry through field
// names. Type() fills the registry before each lookup, so the tests need no order.
uint32_t Id(const char* name) { return Zo::StdC::FNV1HashString8NoCase(name); }

// There is no fixture here that fills the registry, so this does it on every call, and a single
// test can be run alone. Callers assert that the result is not null before they use it.
const TypeDescriptor* Type(const char* name)
{
    InitTypeDescriptors();
    return FindTypeDescriptor(Id(name));
}

// Reads a stored default word as a float by copying its bytes. A plain conversion would turn the
// word 0x3f800000 into 1065353216 instead of 1, and a cast of the pointer would break the aliasing
// rules.
float FloatOf(uint32_t bits)
{
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// The field tables of the records: registration order, type word, offset, count, default
// ("(x,y,z)" for vectors, the text for texts, empty for inline records), edit range.
struct Row
{
    // Rows of one type must stand together, because the walk starts counting fields again whenever
    // this name changes.
    const char* type;
    const char* field;
    // The type as the descriptor spells it. DefaultText branches on the descriptor's copy of this
    // word, so a wrong word there also changes how the default is read.
    const char* word;
    // The offset is in bytes. The count is 1 except for char buffers, where it is the capacity
    // including the terminator, such as 75 for the message of a spline camera node.
    uint32_t offset, count;
    // Compared as text with the result of DefaultText, so numbers must be written as %g prints
    // them: 0.9 and not 0.90. The empty text stands for an empty text default as well as for an
    // inline record without a default.
    const char* value;
    // When this is 0 the two bounds are filler and are not compared. A float need not have a
    // range: wind_str has none.
    int hasRange;
    // The bounds are floats for int fields too, such as 0 to 7 for simulation, and they are
    // compared exactly.
    float min, max;
};
// Within a type the rows follow registration and not memory: in cGraphicsData fog_color at 196
// comes right after wind_str at 96, and cloud_shadow_texture at 100 only after the fog fields.
// Sorting by offset would make the name checks fail. A new field goes in at its registered place,
// and the field count in the size test has to rise with it.
const Row kRows[] = {
    {"cWaterSimData", "water_pos", "cOVVector2", 0, 1, "(0.5,0.5)", 0, 0.0f, 0.0f},
    {"cWaterSimData", "water_pos_vari", "cOVVector2", 8, 1, "(0.5,0.5)", 0, 0.0f, 0.0f},
    {"cWaterSimData", "water_size", "cOVVector2", 16, 1, "(8,8)", 0, 0.0f, 0.0f},
    {"cWaterSimData", "water_size_vari", "cOVVector2", 24, 1, "(0,0)", 0, 0.0f, 0.0f},
    {"cWaterSimData", "water_angle", "float", 32, 1, "0", 1, 0.0f, 360.0f},
    {"cWaterSimData", "water_angle_vari", "float", 36, 1, "0", 1, 0.0f, 360.0f},
    {"cWaterSimData", "water_intensity", "float", 40, 1, "0", 1, -2.0f, 2.0f},
    {"cWaterSimData", "water_intensity_vari", "float", 44, 1, "1", 1, 0.0f, 2.0f},
    {"cWaterSimData", "water_freq", "float", 48, 1, "5", 1, 0.0f, 30.0f},
    {"cWaterSimData", "water_freq_vari", "float", 52, 1, "0", 1, 0.0f, 30.0f},
    {"cWaterSimData", "water_wave_speed", "float", 56, 1, "7", 1, 0.0f, 7.0f},
    {"cWaterSimData", "water_dampening", "float", 60, 1, "0.9", 1, 0.01f, 0.99f},
    {"cWaterSimData", "water_normal_scale", "float", 64, 1, "1", 1, 0.01f, 100.0f},
    {"cWaterSimData", "water_brush", "char", 68, 64, "", 0, 0.0f, 0.0f},
    {"cWaterSimData", "water_mask", "char", 132, 64, "", 0, 0.0f, 0.0f},
    {"cWaterSimData", "water_blend", "bool", 196, 1, "0", 0, 0.0f, 0.0f},
    {"cDecalData", "size", "cOVVector3", 0, 1, "(1,1,1)", 0, 0.0f, 0.0f},
    {"cDecalData", "material", "char", 12, 64, "", 0, 0.0f, 0.0f},
    {"cDecalData", "layer", "int", 76, 1, "0", 0, 0.0f, 0.0f},
    {"cDecalData", "diffuse", "char", 80, 64, "white", 0, 0.0f, 0.0f},
    {"cDecalData", "normal", "char", 144, 64, "", 0, 0.0f, 0.0f},
    {"cDecalData", "diffuseTint", "cOVVector3", 208, 1, "(1,1,1)", 0, 0.0f, 0.0f},
    {"cDecalData", "opacity", "float", 220, 1, "1", 1, 0.0f, 1.0f},
    {"cDecalData", "specularTint", "cOVVector3", 224, 1, "(1,1,1)", 0, 0.0f, 0.0f},
    {"cDecalData", "opacityNormal", "float", 236, 1, "0", 1, 0.0f, 1.0f},
    {"cDecalData", "tile", "cOVVector2", 240, 1, "(1,1)", 0, 0.0f, 0.0f},
    {"cDecalData", "normalLevel", "float", 248, 1, "2", 1, 0.01f, 10000.0f},
    {"cDecalData", "glowLevel", "float", 252, 1, "0", 1, 0.0f, 10000.0f},
    {"cDecalData", "emissiveLevel", "float", 256, 1, "0", 1, 0.0f, 10000.0f},
    {"cDecalData", "specExponent", "float", 260, 1, "128", 1, 1.0f, 255.0f},
    {"cDecalData", "enable", "bool", 264, 1, "1", 0, 0.0f, 0.0f},
    {"cDecalData", "display_volume", "bool", 265, 1, "0", 0, 0.0f, 0.0f},
    {"cGraphicsData", "camera_far_clip", "float", 0, 1, "120", 1, 5.0f, 10000.0f},
    {"cGraphicsData", "shadow_dir", "cOVVector3", 4, 1, "(0.61,0,-0.92)", 0, 0.0f, 0.0f},
    {"cGraphicsData", "shadow_transparency", "float", 16, 1, "1", 1, 0.0f, 1.0f},
    {"cGraphicsData", "shadow_zbias", "float", 20, 1, "-0.0001", 1, -1.0f, 1.0f},
    {"cGraphicsData", "shadow_camera_z_fade", "float", 24, 1, "40", 1, 0.0f, 10000.0f},
    {"cGraphicsData", "shadow_view_left", "float", 28, 1, "0", 1, -1000.0f, 1000.0f},
    {"cGraphicsData", "shadow_view_top", "float", 32, 1, "0", 1, -1000.0f, 1000.0f},
    {"cGraphicsData", "shadow_view_right", "float", 36, 1, "0", 1, -1000.0f, 1000.0f},
    {"cGraphicsData", "shadow_view_bottom", "float", 40, 1, "0", 1, -1000.0f, 1000.0f},
    {"cGraphicsData", "shadow_view_height", "float", 44, 1, "0", 1, -1000.0f, 1000.0f},
    {"cGraphicsData", "shadow_view_near", "float", 48, 1, "0", 1, -1000.0f, 1000.0f},
    {"cGraphicsData", "shadow_view_far", "float", 52, 1, "0", 1, -1000.0f, 1000.0f},
    {"cGraphicsData", "shadow_cull_left", "float", 56, 1, "0", 1, -1000.0f, 1000.0f},
    {"cGraphicsData", "shadow_cull_top", "float", 60, 1, "0", 1, -1000.0f, 1000.0f},
    {"cGraphicsData", "shadow_cull_right", "float", 64, 1, "0", 1, -1000.0f, 1000.0f},
    {"cGraphicsData", "shadow_cull_bottom", "float", 68, 1, "0", 1, -1000.0f, 1000.0f},
    {"cGraphicsData", "shadow_cull_near", "float", 72, 1, "0", 1, -1000.0f, 1000.0f},
    {"cGraphicsData", "shadow_cull_far", "float", 76, 1, "0", 1, -1000.0f, 1000.0f},
    {"cGraphicsData", "bloom", "float", 80, 1, "6", 1, 0.0f, 10.0f},
    {"cGraphicsData", "desaturate", "float", 84, 1, "0", 1, 0.0f, 1.0f},
    {"cGraphicsData", "wind_dir", "cOVVector2", 88, 1, "(1,0)", 0, 0.0f, 0.0f},
    {"cGraphicsData", "wind_str", "float", 96, 1, "0.25", 0, 0.0f, 0.0f},
    {"cGraphicsData", "fog_color", "cOVVector3", 196, 1, "(1,1,1)", 0, 0.0f, 0.0f},
    {"cGraphicsData", "fog_density", "float", 208, 1, "1", 1, 0.0f, 1000.0f},
    {"cGraphicsData", "fog_amplitude", "float", 212, 1, "1", 1, 0.0f, 1000.0f},
    {"cGraphicsData", "fog_ground_start", "float", 216, 1, "10", 1, -10000.0f, 10000.0f},
    {"cGraphicsData", "fog_ground_end", "float", 220, 1, "-225", 1, -10000.0f, 10000.0f},
    {"cGraphicsData", "fog_anim_rate", "float", 224, 1, "1", 1, 0.0f, 1000.0f},
    {"cGraphicsData", "fog_strip_length", "int", 228, 1, "1", 1, 1.0f, 16.0f},
    {"cGraphicsData", "fog_dir", "cOVVector2", 232, 1, "(1,0)", 0, 0.0f, 0.0f},
    {"cGraphicsData", "fog_rate", "float", 240, 1, "0.5", 1, 0.0f, 100.0f},
    {"cGraphicsData", "fog_scale", "cOVVector2", 244, 1, "(0.05,0.05)", 0, 0.0f, 0.0f},
    {"cGraphicsData", "fog_texture", "char", 252, 64, "", 0, 0.0f, 0.0f},
    {"cGraphicsData", "cloud_shadow_texture", "char", 100, 64, "", 0, 0.0f, 0.0f},
    {"cGraphicsData", "cloud_shadow_direction", "cOVVector2", 164, 1, "(1,0)", 0, 0.0f, 0.0f},
    {"cGraphicsData", "cloud_shadow_tile", "cOVVector2", 172, 1, "(1,1)", 0, 0.0f, 0.0f},
    {"cGraphicsData", "cloud_shadow_rate", "float", 180, 1, "0.5", 1, 0.0f, 100.0f},
    {"cGraphicsData", "cloud_shadow_start", "float", 184, 1, "10", 1, 0.0f, 1000.0f},
    {"cGraphicsData", "cloud_shadow_end", "float", 188, 1, "80", 1, 0.0f, 1000.0f},
    {"cGraphicsData", "cloud_shadow_alpha", "float", 192, 1, "1", 1, 0.0f, 1.0f},
    {"cGraphicsData", "hdr_scale", "float", 316, 1, "1", 1, 0.0f, 10.0f},
    {"cGraphicsData", "hdr_brightfilter", "float", 320, 1, "0.85", 1, 0.0f, 1.0f},
    {"cGraphicsData", "player_diffuse", "float", 324, 1, "1", 1, 0.0f, 100.0f},
    {"cGraphicsData", "player_specular", "float", 328, 1, "1", 1, 0.0f, 100.0f},
    {"cGraphicsData", "player_desaturate", "float", 332, 1, "0", 1, 0.0f, 1.0f},
    {"cGraphicsData", "player_emissive_level", "float", 336, 1, "0", 1, 0.0f, 100.0f},
    {"cGraphicsData", "creature_diffuse", "float", 340, 1, "1", 1, 0.0f, 100.0f},
    {"cGraphicsData", "creature_specular", "float", 344, 1, "1", 1, 0.0f, 100.0f},
    {"cGraphicsData", "creature_desaturate", "float", 348, 1, "0", 1, 0.0f, 1.0f},
    {"cGraphicsData", "creature_emissive_level", "float", 352, 1, "0", 1, 0.0f, 100.0f},
    {"cGraphicsData", "flora_diffuse", "float", 356, 1, "1", 1, 0.0f, 100.0f},
    {"cGraphicsData", "flora_specular", "float", 360, 1, "1", 1, 0.0f, 100.0f},
    {"cGraphicsData", "flora_desaturate", "float", 364, 1, "0", 1, 0.0f, 1.0f},
    {"cGraphicsData", "flora_emissive_level", "float", 368, 1, "0", 1, 0.0f, 100.0f},
    {"cGraphicsData", "mineral_diffuse", "float", 372, 1, "1", 1, 0.0f, 100.0f},
    {"cGraphicsData", "mineral_specular", "float", 376, 1, "1", 1, 0.0f, 100.0f},
    {"cGraphicsData", "mineral_desaturate", "float", 380, 1, "0", 1, 0.0f, 1.0f},
    {"cGraphicsData", "mineral_emissive_level", "float", 384, 1, "0", 1, 0.0f, 100.0f},
    {"cGraphicsData", "toonCenterMin", "float", 388, 1, "0", 1, 0.0f, 5.0f},
    {"cGraphicsData", "toonCenterMax", "float", 400, 1, "1", 1, 0.0f, 20.0f},
    {"cGraphicsData", "toonAdjacentMin", "float", 392, 1, "1", 1, 0.0f, 5.0f},
    {"cGraphicsData", "toonAdjacentMax", "float", 404, 1, "2.66", 1, 0.0f, 20.0f},
    {"cGraphicsData", "toonCornerMin", "float", 396, 1, "2", 1, 0.0f, 5.0f},
    {"cGraphicsData", "toonCornerMax", "float", 408, 1, "9.14", 1, 0.0f, 20.0f},
    {"cGraphicsData", "water0", "cWaterSimData", 412, 1, "", 0, 0.0f, 0.0f},
    {"cGraphicsData", "water1", "cWaterSimData", 612, 1, "", 0, 0.0f, 0.0f},
    {"cGraphicsData", "water2", "cWaterSimData", 812, 1, "", 0, 0.0f, 0.0f},
    {"cGraphicsData", "water3", "cWaterSimData", 1012, 1, "", 0, 0.0f, 0.0f},
    {"cGraphicsData", "camera_blend", "bool", 1212, 1, "0", 0, 0.0f, 0.0f},
    {"cGraphicsData", "hdr_blend", "bool", 1213, 1, "0", 0, 0.0f, 0.0f},
    {"cGraphicsData", "shadow_blend", "bool", 1214, 1, "0", 0, 0.0f, 0.0f},
    {"cGraphicsData", "bloom_blend", "bool", 1215, 1, "0", 0, 0.0f, 0.0f},
    {"cGraphicsData", "wind_blend", "bool", 1216, 1, "0", 0, 0.0f, 0.0f},
    {"cGraphicsData", "cloud_blend", "bool", 1217, 1, "0", 0, 0.0f, 0.0f},
    {"cGraphicsData", "fog_blend", "bool", 1218, 1, "0", 0, 0.0f, 0.0f},
    {"cGraphicsData", "levels_blend", "bool", 1219, 1, "0", 0, 0.0f, 0.0f},
    {"cGraphicsData", "radius", "float", 1224, 1, "100", 1, 0.0f, 10000.0f},
    {"cGraphicsData", "inner_radius", "float", 1228, 1, "0", 1, 0.0f, 1.0f},
    {"cGraphicsData", "global", "bool", 1220, 1, "0", 0, 0.0f, 0.0f},
    {"cGraphicsData", "display_volume", "bool", 1232, 1, "0", 0, 0.0f, 0.0f},
    {"cGrassData", "diffuse", "char", 0, 64, "", 0, 0.0f, 0.0f},
    {"cGrassData", "normal", "char", 64, 64, "", 0, 0.0f, 0.0f},
    {"cGrassData", "mat", "char", 128, 64, "", 0, 0.0f, 0.0f},
    {"cGrassData", "diffuseTint", "cOVVector3", 192, 1, "(1,1,1)", 0, 0.0f, 0.0f},
    {"cGrassData", "specularTint", "cOVVector3", 204, 1, "(1,1,1)", 0, 0.0f, 0.0f},
    {"cGrassData", "size", "cOVVector3", 216, 1, "(10,10,1)", 0, 0.0f, 0.0f},
    {"cGrassData", "offset", "cOVVector2", 228, 1, "(0,0)", 0, 0.0f, 0.0f},
    {"cGrassData", "tile", "cOVVector2", 236, 1, "(1,1)", 0, 0.0f, 0.0f},
    {"cGrassData", "normalLevel", "float", 244, 1, "2", 1, 0.01f, 10000.0f},
    {"cGrassData", "specExponent", "float", 248, 1, "128", 1, 1.0f, 255.0f},
    {"cGrassData", "glowLevel", "float", 252, 1, "0", 1, 0.0f, 1000.0f},
    {"cGrassData", "emissiveLevel", "float", 256, 1, "0", 1, 0.0f, 1000.0f},
    {"cGrassData", "density", "float", 260, 1, "0.5", 1, 0.001f, 10.0f},
    {"cGrassData", "posVari", "float", 264, 1, "0.1", 1, 0.0f, 10.0f},
    {"cGrassData", "heightVari", "float", 268, 1, "0.1", 1, 0.0f, 10.0f},
    {"cGrassData", "enable", "bool", 272, 1, "1", 0, 0.0f, 0.0f},
    {"cGrassData", "display_volume", "bool", 273, 1, "0", 0, 0.0f, 0.0f},
    {"cWaterData", "size", "cOVVector2", 0, 1, "(1,1)", 0, 0.0f, 0.0f},
    {"cWaterData", "reflection", "char", 8, 64, "", 0, 0.0f, 0.0f},
    {"cWaterData", "mask", "char", 72, 64, "", 0, 0.0f, 0.0f},
    {"cWaterData", "normal_mask", "char", 136, 64, "", 0, 0.0f, 0.0f},
    {"cWaterData", "diffuseTint", "cOVVector3", 200, 1, "(1,1,1)", 0, 0.0f, 0.0f},
    {"cWaterData", "specularTint", "cOVVector3", 212, 1, "(1,1,1)", 0, 0.0f, 0.0f},
    {"cWaterData", "depthFogColor", "cOVVector3", 224, 1, "(0,0,0)", 0, 0.0f, 0.0f},
    {"cWaterData", "tile", "cOVVector2", 236, 1, "(1,1)", 0, 0.0f, 0.0f},
    {"cWaterData", "normalLevel", "float", 244, 1, "2", 1, 0.01f, 10000.0f},
    {"cWaterData", "specExponent", "float", 248, 1, "128", 1, 1.0f, 255.0f},
    {"cWaterData", "fresnel_bias", "float", 252, 1, "0", 1, 0.0f, 1.0f},
    {"cWaterData", "fresnel_power", "float", 256, 1, "4", 1, 1.0f, 256.0f},
    {"cWaterData", "refract_level", "float", 260, 1, "0.05", 1, 0.0f, 25.0f},
    {"cWaterData", "reflect_level", "float", 264, 1, "1", 1, 0.0f, 4.0f},
    {"cWaterData", "depth_fog", "float", 268, 1, "0", 1, 0.0f, 1.0f},
    {"cWaterData", "refract_cue_bias", "float", 272, 1, "1", 1, -10000.0f, 10000.0f},
    {"cWaterData", "refract_cue_scale", "float", 276, 1, "0", 1, -10000.0f, 10000.0f},
    {"cWaterData", "reflect_cue_bias", "float", 280, 1, "1", 1, -10000.0f, 10000.0f},
    {"cWaterData", "reflect_cue_scale", "float", 284, 1, "0", 1, -10000.0f, 10000.0f},
    {"cWaterData", "normal_cue_bias", "float", 288, 1, "1", 1, -10000.0f, 10000.0f},
    {"cWaterData", "normal_cue_scale", "float", 292, 1, "0", 1, -10000.0f, 10000.0f},
    {"cWaterData", "simulation", "int", 296, 1, "0", 1, 0.0f, 7.0f},
    {"cWaterData", "soft_edges", "bool", 300, 1, "1", 0, 0.0f, 0.0f},
    {"cWaterData", "enable", "bool", 301, 1, "1", 0, 0.0f, 0.0f},
    {"cWaterData", "display_volume", "bool", 302, 1, "0", 0, 0.0f, 0.0f},
    {"cPointLightData", "diffuse_color", "cOVVector3", 0, 1, "(1,1,1)", 0, 0.0f, 0.0f},
    {"cPointLightData", "diffuse_lamp_power", "float", 12, 1, "1", 1, -10000.0f, 10000.0f},
    {"cPointLightData", "specular_lamp_power", "float", 16, 1, "1", 1, -10000.0f, 10000.0f},
    {"cPointLightData", "inner_radius", "float", 20, 1, "0.2", 1, 0.0f, 1.0f},
    {"cPointLightData", "radius", "float", 24, 1, "10", 1, 0.0f, 100.0f},
    {"cPointLightData", "gobo", "Key", 40, 1, "", 0, 0.0f, 0.0f},
    {"cPointLightData", "has_spec", "bool", 44, 1, "0", 0, 0.0f, 0.0f},
    {"cPointLightData", "enable", "bool", 45, 1, "1", 0, 0.0f, 0.0f},
    {"cPointLightData", "show_volume", "bool", 46, 1, "0", 0, 0.0f, 0.0f},
    {"cPointLightData", "wind_blown", "bool", 48, 1, "0", 0, 0.0f, 0.0f},
    {"cPointLightData", "wind_pivot_pos", "cOVVector3", 52, 1, "(0,0,0)", 0, 0.0f, 0.0f},
    {"cPointLightData", "wind_pivot_rot", "cOVVector3", 64, 1, "(0,0,0)", 0, 0.0f, 0.0f},
    {"cPointLightData", "wind_flex", "float", 76, 1, "1", 1, 0.0f, 100.0f},
    {"cSpotLightData", "diffuse_color", "cOVVector3", 0, 1, "(1,1,1)", 0, 0.0f, 0.0f},
    {"cSpotLightData", "diffuse_lamp_power", "float", 12, 1, "1", 1, -10000.0f, 10000.0f},
    {"cSpotLightData", "specular_lamp_power", "float", 16, 1, "1", 1, -10000.0f, 10000.0f},
    {"cSpotLightData", "inner_radius", "float", 20, 1, "0.2", 1, 0.0f, 1.0f},
    {"cSpotLightData", "radius", "float", 24, 1, "10", 1, 0.0f, 100.0f},
    {"cSpotLightData", "falloff", "float", 28, 1, "0", 1, 0.0f, 1.0f},
    {"cSpotLightData", "length", "float", 32, 1, "10", 1, 0.0f, 100.0f},
    {"cSpotLightData", "shadow_bias", "float", 36, 1, "-0.01", 1, -10.0f, 0.0f},
    {"cSpotLightData", "gobo", "Key", 52, 1, "", 0, 0.0f, 0.0f},
    {"cSpotLightData", "has_spec", "bool", 56, 1, "0", 0, 0.0f, 0.0f},
    {"cSpotLightData", "enable", "bool", 57, 1, "1", 0, 0.0f, 0.0f},
    {"cSpotLightData", "shadow_caster", "bool", 58, 1, "0", 0, 0.0f, 0.0f},
    {"cSpotLightData", "show_frustum", "bool", 59, 1, "0", 0, 0.0f, 0.0f},
    {"cSpotLightData", "show_volume", "bool", 60, 1, "0", 0, 0.0f, 0.0f},
    {"cSpotLightData", "wind_blown", "bool", 62, 1, "0", 0, 0.0f, 0.0f},
    {"cSpotLightData", "wind_pivot_pos", "cOVVector3", 64, 1, "(0,0,0)", 0, 0.0f, 0.0f},
    {"cSpotLightData", "wind_pivot_rot", "cOVVector3", 76, 1, "(0,0,0)", 0, 0.0f, 0.0f},
    {"cSpotLightData", "wind_flex", "float", 88, 1, "1", 1, 0.0f, 100.0f},
    {"cLineLightData", "diffuse_color", "cOVVector3", 0, 1, "(1,1,1)", 0, 0.0f, 0.0f},
    {"cLineLightData", "diffuse_lamp_power", "float", 12, 1, "1", 1, -10000.0f, 10000.0f},
    {"cLineLightData", "specular_lamp_power", "float", 16, 1, "1", 1, -10000.0f, 10000.0f},
    {"cLineLightData", "inner_radius", "float", 20, 1, "0.2", 1, 0.0f, 1.0f},
    {"cLineLightData", "radius", "float", 24, 1, "5", 1, 0.0f, 100.0f},
    {"cLineLightData", "length", "float", 28, 1, "20", 1, 0.0f, 100.0f},
    {"cLineLightData", "gobo", "Key", 44, 1, "", 0, 0.0f, 0.0f},
    {"cLineLightData", "has_spec", "bool", 48, 1, "0", 0, 0.0f, 0.0f},
    {"cLineLightData", "enable", "bool", 49, 1, "1", 0, 0.0f, 0.0f},
    {"cLineLightData", "show_volume", "bool", 50, 1, "0", 0, 0.0f, 0.0f},
    {"cLineLightData", "wind_blown", "bool", 52, 1, "0", 0, 0.0f, 0.0f},
    {"cLineLightData", "wind_pivot_pos", "cOVVector3", 56, 1, "(0,0,0)", 0, 0.0f, 0.0f},
    {"cLineLightData", "wind_pivot_rot", "cOVVector3", 68, 1, "(0,0,0)", 0, 0.0f, 0.0f},
    {"cLineLightData", "wind_flex", "float", 80, 1, "1", 1, 0.0f, 100.0f},
    {"cParallelLightData", "diffuse_color", "cOVVector3", 24, 1, "(1,1,1)", 0, 0.0f, 0.0f},
    {"cParallelLightData", "diffuse_lamp_power", "float", 36, 1, "1", 1, 0.0f, 10000.0f},
    {"cParallelLightData", "specular_lamp_power", "float", 40, 1, "1", 1, 0.0f, 10000.0f},
    {"cParallelLightData", "fill_diffuse", "cOVVector3", 44, 1, "(1,1,1)", 0, 0.0f, 0.0f},
    {"cParallelLightData", "fill_diffuse_power", "float", 56, 1, "1", 1, 0.0f, 100.0f},
    {"cParallelLightData", "fill_specular_power", "float", 60, 1, "1", 1, 0.0f, 100.0f},
    {"cParallelLightData", "has_spec", "bool", 64, 1, "0", 0, 0.0f, 0.0f},
    {"cParallelLightData", "enable", "bool", 65, 1, "0", 0, 0.0f, 0.0f},
    {"cParallelLightData", "type", "enum", 68, 1, "0", 0, 0.0f, 0.0f},
    {"cParallelLightData", "radius", "float", 72, 1, "100", 1, 0.0f, 10000.0f},
    {"cParallelLightData", "inner_radius", "float", 76, 1, "80", 1, 0.0f, 10000.0f},
    {"cParallelLightData", "shadowed", "enum", 80, 1, "1", 0, 0.0f, 0.0f},
    {"cSplineCameraNodeBaseData", "name", "char", 0, 32, "", 0, 0.0f, 0.0f},
    {"cSplineCameraNodeBaseData", "fov", "float", 32, 1, "45", 1, 1.0f, 179.0f},
    {"cSplineCameraNodeBaseData", "near", "float", 36, 1, "5", 1, 0.1f, 200.0f},
    {"cSplineCameraNodeBaseData", "far", "float", 40, 1, "200", 1, 1.0f, 2000.0f},
    {"cSplineCameraNodeBaseData", "knot", "int", 44, 1, "0", 1, 0.0f, 256.0f},
    {"cSplineCameraNodeBaseData", "wait", "float", 48, 1, "0", 1, 0.0f, 10000.0f},
    {"cSplineCameraNodeBaseData", "skipable", "bool", 52, 1, "0", 0, 0.0f, 0.0f},
    {"cSplineCameraNodeBaseData", "message", "char", 53, 75, "", 0, 0.0f, 0.0f},
    {"cSplineCameraNodeData", "node", "cSplineCameraNodeBaseData", 0, 1, "", 0, 0.0f, 0.0f},
    {"cSplineCameraData", "node", "cSplineCameraNodeBaseData", 0, 1, "", 0, 0.0f, 0.0f},
    {"cSplineCameraData", "duration", "float", 128, 1, "2", 1, 0.01f, 10000.0f},
    {"cAnimatorData", "animator_name", "char*", 0, 1, "", 0, 0.0f, 0.0f},
    {"cAnimatorData", "rate", "float", 4, 1, "1", 1, 0.0f, 1000.0f},
    {"cAnimatorData", "delay", "float", 8, 1, "0", 1, 0.0f, 1000.0f},
    {"cAnimatorData", "track", "char*", 12, 1, "", 0, 0.0f, 0.0f},
    {"cAnimatedData", "animator", "char*", 0, 1, "", 0, 0.0f, 0.0f},
    {"cCameraComponentData", "azimuth", "float", 0, 1, "0", 0, 0.0f, 0.0f},
    {"cCameraComponentData", "elevation", "float", 4, 1, "0", 0, 0.0f, 0.0f},
    {"cCameraComponentData", "distance", "float", 8, 1, "0", 0, 0.0f, 0.0f},
    {"cCameraComponentData", "transitionRate", "float", 12, 1, "1", 0, 0.0f, 0.0f},
    {"cCameraComponentData", "duration", "float", 16, 1, "1", 0, 0.0f, 0.0f},
    {"cCameraComponent", "azimuth", "float", 8, 1, "0", 0, 0.0f, 0.0f},
    {"cCameraComponent", "elevation", "float", 12, 1, "0", 0, 0.0f, 0.0f},
    {"cCameraComponent", "distance", "float", 16, 1, "0", 0, 0.0f, 0.0f},
    {"cCameraComponent", "transitionRate", "float", 20, 1, "1", 0, 0.0f, 0.0f},
    {"cCameraComponent", "duration", "float", 24, 1, "1", 0, 0.0f, 0.0f},
    {"cOccluderData", "name", "char", 0, 32, "", 0, 0.0f, 0.0f},
    {"cOccluderData", "width", "int", 32, 1, "10", 1, 1.0f, 10000.0f},
    {"cOccluderData", "height", "int", 36, 1, "10", 1, 1.0f, 10000.0f},
    {"cOccluderData", "active", "bool", 40, 1, "1", 0, 0.0f, 0.0f},
};

// Turns a default into the text form used in kRows. The type word decides whether mBits or
// mPointer is read, because numbers lie in the word itself while vectors and texts lie behind the
// pointer. A word that matches none of the branches is taken for an inline record, which gives the
// empty text as long as it has no default.
std::string DefaultText(const FieldDescriptor& f)
{
    const std::string word = f.mTypeName;
    // Three %g numbers with signs and exponents, the brackets and the commas stay well below 96
    // characters.
    char buffer[96] = {};
    // %g keeps six significant digits, so the float nearest to 2.66 prints as 2.66 again. A
    // difference beyond the sixth digit is therefore not seen.
    if (word == "float")
        std::snprintf(buffer, sizeof buffer, "%g", double(FloatOf(f.mDefault.mBits)));
    else if (word == "int" || word == "enum" || word == "bool")
        std::snprintf(buffer, sizeof buffer, "%d", int32_t(f.mDefault.mBits));
    else if (word == "cOVVector2" || word == "cOVVector3")
    {
        // The pointer leads to two or three floats lying side by side, in the order x, y, z.
        const float* v = static_cast<const float*>(f.mDefault.mPointer);
        // No row holds the text "null", so a missing vector default shows as a plain mismatch and
        // is not read through.
        if (!v)
            return "null";
        if (word == "cOVVector2")
            std::snprintf(buffer, sizeof buffer, "(%g,%g)", double(v[0]), double(v[1]));
        else
            std::snprintf(buffer, sizeof buffer, "(%g,%g,%g)", double(v[0]), double(v[1]), double(v[2]));
    }
    else if (word == "char" || word == "char*" || word == "Key")
        return f.mDefault.mPointer ? static_cast<const char*>(f.mDefault.mPointer) : "null";
    else
        return f.mDefault.mPointer ? "set" : "";
    return buffer;
}

TEST(PresentationRecords, EveryFieldAsItsTableGivesIt)
{
    std::string current;
    uint32_t index = 0;
    for (const Row& r : kRows)
    {
        // The first row of a type sets the index back to 0, and each further row takes the next
        // descriptor: the fourth cDecalData row, diffuse, is checked against mFields[3].
        if (current != r.type)
            current = r.type, index = 0;
        const TypeDescriptor* type = Type(r.type);
        ASSERT_NE(type, nullptr) << r.type;
        // Ends the test before mFields is read past its end when the table has more rows than the
        // type has fields.
        ASSERT_LT(index, type->mFieldCount) << r.type;
        const FieldDescriptor& f = type->mFields[index++];
        // The label names type and field, since many field names, such as radius or enable, occur
        // in several types.
        const std::string where = std::string(r.type) + "." + r.field;
        EXPECT_STREQ(f.mName, r.field) << where;
        EXPECT_STREQ(f.mTypeName, r.word) << where;
        EXPECT_EQ(f.mOffset, r.offset) << where;
        EXPECT_EQ(f.mCount, r.count) << where;
        EXPECT_EQ(DefaultText(f), r.value) << where;
        // Fields without a range need the edit record as well, because mHasRange is read through
        // it in the next step.
        ASSERT_NE(f.mEditInfo, nullptr) << where << " is editable";
        EXPECT_EQ(f.mEditInfo->mHasRange, uint32_t(r.hasRange)) << where;
        if (r.hasRange)
        {
            EXPECT_EQ(f.mEditInfo->mMin, r.min) << where;
            EXPECT_EQ(f.mEditInfo->mMax, r.max) << where;
        }
    }
}

TEST(PresentationRecords, SizesCountsAndReplicationClasses)
{
    // Three sources have to agree on a size: the descriptor, the literal here and the compiler's
    // sizeof.
    const struct
    {
        const char* type;
        // One kind stands for the whole type, and each of its fields must have it: 2 for the three
        // spline camera records and 0 for the others.
        uint32_t size, fields, kind;
        size_t nativeSize;
    } cases[] = {
        {"cGraphicsData", 1236, 80, 0, sizeof(cGraphicsData)},
        {"cGrassData", 276, 17, 0, sizeof(cGrassData)},
        {"cWaterData", 304, 25, 0, sizeof(cWaterData)},
        {"cSplineCameraData", 132, 2, 2, sizeof(cSplineCameraData)},
        {"cAnimatorData", 16, 4, 0, sizeof(cAnimatorData)},
        {"cAnimatedData", 4, 1, 0, sizeof(cAnimatedData)},
        {"cPointLightData", 80, 13, 0, sizeof(cPointLightData)},
        {"cSpotLightData", 92, 18, 0, sizeof(cSpotLightData)},
        {"cLineLightData", 84, 14, 0, sizeof(cLineLightData)},
        {"cParallelLightData", 84, 12, 0, sizeof(cParallelLightData)},
        {"cSplineCameraNodeBaseData", 128, 8, 2, sizeof(cSplineCameraNodeBaseData)},
        {"cSplineCameraNodeData", 128, 1, 2, sizeof(cSplineCameraNodeData)},
        {"cCameraComponentData", 20, 5, 0, sizeof(cCameraComponentData)},
        {"cCameraComponent", 28, 5, 0, sizeof(cCameraComponent)},
        {"cOccluderData", 44, 4, 0, sizeof(cOccluderData)},
        {"cDecalData", 268, 16, 0, sizeof(cDecalData)},
        {"cWaterSimData", 200, 16, 0, sizeof(cWaterSimData)},
    };
    // Adds up, type by type, the rows that bear its name. A type that has rows but is missing from
    // cases leaves the sum short of the table's length.
    size_t rows = 0;
    for (const auto& c : cases)
    {
        const TypeDescriptor* type = Type(c.type);
        ASSERT_NE(type, nullptr) << c.type;
        EXPECT_EQ(type->mSize, c.size) << c.type;
        // Ties the literal to the C++ struct, so a member that changes the struct's size shows
        // even if the descriptor was left as it was.
        EXPECT_EQ(c.nativeSize, c.size) << c.type;
        EXPECT_EQ(type->mFieldCount, c.fields) << c.type;
        // This compares addresses: the types share one hooks object, and a type given an equal
        // object of its own would fail.
        EXPECT_EQ(type->mHooks, &kSharedTypeHooks) << c.type;
        for (uint32_t i = 0; i < type->mFieldCount; ++i)
            EXPECT_EQ(type->mFields[i].mKind, c.kind) << c.type << "." << type->mFields[i].mName;
        for (const Row& r : kRows)
            rows += std::string(r.type) == c.type;
    }
    EXPECT_EQ(rows, sizeof kRows / sizeof kRows[0]) << "every table row belongs to a listed type";
}

TEST(PresentationRecords, LayoutHashes)
{
    // Worked out by tools/layout_hash.py from the table files: the catalog compares them with
    // those of stored images.
    const struct
    {
        // These are the same types as in the size test, so a new record needs a line in both.
        const char* type;
        uint32_t hash;
    } cases[] = {
        {"cGraphicsData", 0x7e39d1edu},         {"cWaterSimData", 0xa9134196u},
        {"cDecalData", 0x81696cf8u},            {"cGrassData", 0xfa2244cbu},
        {"cWaterData", 0x741d787du},            {"cPointLightData", 0x00628e42u},
        {"cSpotLightData", 0xb7c368a6u},        {"cLineLightData", 0xa77c42b7u},
        {"cParallelLightData", 0xcb69f795u},    {"cSplineCameraNodeBaseData", 0xa0cbc24cu},
        {"cSplineCameraNodeData", 0xb6b3ba91u}, {"cSplineCameraData", 0x7aad1613u},
        {"cAnimatorData", 0xc1bf2068u},         {"cAnimatedData", 0x20f05803u},
        {"cCameraComponentData", 0xf51a8c20u},  {"cCameraComponent", 0xd1ae8404u},
        {"cOccluderData", 0x6eed7cefu},
    };
    for (const auto& c : cases)
    {
        const TypeDescriptor* type = Type(c.type);
        ASSERT_NE(type, nullptr) << c.type;
        EXPECT_EQ(type->mLayoutHash, c.hash) << c.type;
    }
}

// Takes the offsets from the compiler, for members that have no row as well as for some that do.
// The position of the parallel light and the handle of the camera component are known to no
// descriptor, so a shift among them would show only indirectly in the field tables.
TEST(PresentationRecords, BytesNoFieldDescribes)
{
    // The water layers lie inline, global between the blend flags and radius.
    EXPECT_EQ(offsetof(cGraphicsData, mWater0), 412u);
    // The four layers follow each other without a gap: 412 + 3 x 200 = 1012, with 200 bytes for
    // one cWaterSimData.
    EXPECT_EQ(offsetof(cGraphicsData, mWater3), 1012u);
    // The eight blend flags take the bytes 1212 to 1219, so this is the next byte. In the
    // descriptor the field comes after radius and inner_radius, although it lies before them in
    // memory.
    EXPECT_EQ(offsetof(cGraphicsData, mGlobal), 1220u);
    EXPECT_EQ(offsetof(cSplineCameraNodeBaseData, mMessage), 53u);
    // The message starts right behind the one-byte flag at 52, and 53 + 75 = 128 fills the record
    // to its end.
    EXPECT_EQ(sizeof(cSplineCameraNodeBaseData::mMessage), 75u);
    // Position and direction of a parallel light precede its first field.
    EXPECT_EQ(offsetof(cParallelLightData, mPosition), 0u);
    EXPECT_EQ(offsetof(cParallelLightData, mDirection), 12u);
    EXPECT_EQ(offsetof(cParallelLightData, mDiffuse_color), 24u);
    // The camera component's handle and its zero word.
    EXPECT_EQ(offsetof(cCameraComponent, mHandle), 0u);
    EXPECT_EQ(offsetof(cCameraComponent, mReserved), 4u);
    // The two words in front shift the fields by 8 against cCameraComponentData, whose azimuth
    // lies at 0. The sizes differ by the same 8 bytes, 28 against 20.
    EXPECT_EQ(offsetof(cCameraComponent, mAzimuth), 8u);
    // Key fields: the resource key lies 12 bytes before the text.
    EXPECT_EQ(offsetof(cPointLightData, mGoboKey), 28u);
    // Follows from the text offsets in kRows: 52 - 12 = 40 here and 44 - 12 = 32 for the line
    // light.
    EXPECT_EQ(offsetof(cSpotLightData, mGoboKey), 40u);
    EXPECT_EQ(offsetof(cLineLightData, mGoboKey), 32u);
    const TypeDescriptor* point = Type("cPointLightData");
    ASSERT_NE(point, nullptr);
    // The companion offset counts from the field itself and is therefore negative: from gobo at 40
    // it leads back to 28, where mGoboKey lies.
    EXPECT_EQ(point->FindField(Id("gobo"))->mCompanionOffset, -12);
}

TEST(PresentationRecords, EnumNames)
{
    const TypeDescriptor* parallel = Type("cParallelLightData");
    ASSERT_NE(parallel, nullptr);
    const FieldDescriptor* type = parallel->FindField(Id("type"));
    const FieldDescriptor* shadowed = parallel->FindField(Id("shadowed"));
    // Both descriptors are read below, so a missing one ends the test here.
    ASSERT_TRUE(type && shadowed);
    // The place in this list is the expected value: local0 is 3 and character0 is 6. A name put in
    // the middle would renumber those behind it.
    const char* const types[] = {"global0", "global1", "global2", "local0", "local1", "local2", "character0", "character1"};
    // The loop reads eight entries, so a shorter enumeration must stop the test first.
    ASSERT_EQ(type->mEnumCount, 8u);
    for (int32_t i = 0; i < 8; ++i)
    {
        EXPECT_EQ(type->mEnumValues[i].mValue, i);
        EXPECT_STREQ(type->mEnumValues[i].mName, types[i]);
    }
    // The default of shadowed in kRows is 1, which is yes_shadowed by this order.
    const char* const shadows[] = {"not_shadowed", "yes_shadowed", "inv_shadowed"};
    ASSERT_EQ(shadowed->mEnumCount, 3u);
    for (int32_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(shadowed->mEnumValues[i].mValue, i);
        EXPECT_STREQ(shadowed->mEnumValues[i].mName, shadows[i]);
    }
}

// Sets the two members that shape the falloff. inner is a fraction of the radius and not a length:
// 100 and 0.5 give a core that reaches out to 50.
cGraphicsData Volume(float radius, float inner)
{
    cGraphicsData volume{};
    volume.mRadius = radius;
    volume.mInner_radius = inner;
    return volume;
}

TEST(GraphicsVolume, WeightFallsFromTheInnerRadiusToTheEdge)
{
    // The weight is (radius - distance) / (radius - radius x inner + 0.001), held to at most 1.
    // With radius 100, inner 0.5 and distance 75 that is 25 / 50.001 = 0.49999. The 0.001 keeps
    // the divisor above zero when inner is 1.
    const struct
    {
        float radius, inner, distance;
        bool inside;
        // A tolerance of 0 asks for exactly 0 or 1. The row at 99.9995 needs 0.02, because floats
        // near 100 lie about 0.0000076 apart, which is no longer small once it is divided by
        // 0.001.
        float weight, tolerance;
    } cases[] = {
        // inner 0: (100 - d) / 100.001, just below 1 at the centre
        {100, 0, 0, true, 0.99999f, 1e-5f},
        {100, 0, 50, true, 0.499995f, 1e-6f},
        {100, 0, 99, true, 0.0099999f, 1e-6f},
        // inner 0.5: (100 - d) / 50.001
        {100, 0.5f, 25, true, 1, 0},
        {100, 0.5f, 50, true, 0.99998f, 1e-5f},
        {100, 0.5f, 75, true, 0.49999f, 1e-5f},
        // inner 1: the denominator is 0.001
        {100, 1, 0, true, 1, 0},
        {100, 1, 99.99f, true, 1, 0},
        {100, 1, 99.9995f, true, 0.5f, 0.02f},
        // the edge itself and beyond are outside (strict)
        {100, 0, 100, false, 0, 0},
        {100, 1, 100, false, 0, 0},
        {100, 0, 150, false, 0, 0},
        // a local parallel light's numbers: radius 10, inner 0.2 -> (10 - 9) / 8.001
        {10, 0.2f, 9, true, 0.12498f, 1e-5f},
    };
    for (const auto& c : cases)
    {
        const cGraphicsData volume = Volume(c.radius, c.inner);
        EXPECT_EQ(GraphicsVolumeContains(volume, c.distance), c.inside) << c.radius << " " << c.inner << " " << c.distance;
        const float w = GraphicsVolumeWeight(volume, c.distance);
        EXPECT_NEAR(w, c.weight, c.tolerance) << c.radius << " " << c.inner << " " << c.distance;
        EXPECT_GE(w, 0.0f);
        // Within the core the bare quotient passes 1: at distance 25 with inner 0.5 it is 75 /
        // 50.001, about 1.5. A blend with that weight would overshoot the local value, so the
        // upper limit matters.
        EXPECT_LE(w, 1.0f);
    }
    // Without a core the centre gives 100 / 100.001, so a test for a weight of exactly 1 would
    // fail even there.
    EXPECT_LT(GraphicsVolumeWeight(Volume(100, 0), 0), 1.0f) << "just below 1 at the centre";
}

TEST(GraphicsVolume, RecordsOutsideTheEditRangesGiveSoundWeights)
{
    // A NaN compares false with everything, so a limit written with plain comparisons can let it
    // through. The last three rows put it in inner, distance and radius in turn.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Without special care the first row would give 50 / -99.999, a negative weight. The expected
    // 1 follows from the core, which at 2 x 100 = 200 reaches past the whole volume.
    const struct
    {
        float radius, inner, distance;
        bool inside;
        float weight;
    } cases[] = {
        // inner 2: the denominator 100 - 200 + 0.001 is negative; the core covers the volume
        {100, 2, 50, true, 1},
        // radius 1, inner 1.001: the denominator is about 0
        {1, 1.001f, 0.5f, true, 1},
        // no positive radius: nothing is inside (a negative radius squared would be)
        {-5, 0, 1, false, 0},
        {0, 0, 0, false, 0},
        // a NaN anywhere gives no weight
        {100, nan, 10, true, 0},
        {100, 0, nan, false, 0},
        {nan, 0, 10, false, 0},
    };
    for (const auto& c : cases)
    {
        const cGraphicsData volume = Volume(c.radius, c.inner);
        // Containment depends on radius and distance, not on inner: with a NaN as inner the point
        // still counts as inside while its weight is 0. Being inside therefore does not promise a
        // weight above 0.
        EXPECT_EQ(GraphicsVolumeContains(volume, c.distance), c.inside) << c.radius << " " << c.inner << " " << c.distance;
        // Compared without a tolerance, as each expected weight is one of the two limits.
        EXPECT_EQ(GraphicsVolumeWeight(volume, c.distance), c.weight) << c.radius << " " << c.inner << " " << c.distance;
    }
}

TEST(GraphicsVolume, DistancesAndBlends)
{
    const cOVVector3 centre = {1, 2, 3};
    EXPECT_FLOAT_EQ(GraphicsVolumeDistance(centre, {4, 6, 3}), 5.0f);
    // The differences are 3, 4 and 12, and the root of 9 + 16 + 144 is 13. The third component is
    // the height: with it left out, the same point is again 5 away.
    EXPECT_FLOAT_EQ(GraphicsVolumeDistance(centre, {4, 6, 15}), 13.0f);
    EXPECT_FLOAT_EQ(GraphicsVolumeDistance(centre, {4, 6, 15}, false), 5.0f) << "height left out";

    // The blend is linear: 120 + (40 - 120) x 0.25 = 100. Weight 0 keeps the first value and
    // weight 1 gives the second.
    EXPECT_FLOAT_EQ(BlendGraphicsValue(120.0f, 40.0f, 0.25f), 100.0f);
    EXPECT_FLOAT_EQ(BlendGraphicsValue(120.0f, 40.0f, 0.0f), 120.0f);
    EXPECT_FLOAT_EQ(BlendGraphicsValue(120.0f, 40.0f, 1.0f), 40.0f);
    // Vectors are blended component by component and not brought back to unit length: halfway
    // between two directions at right angles the result is only about 0.71 long.
    const cOVVector2 v2 = BlendGraphicsValue(cOVVector2{1, 0}, cOVVector2{0, 1}, 0.5f);
    EXPECT_FLOAT_EQ(v2.x, 0.5f);
    EXPECT_FLOAT_EQ(v2.y, 0.5f);
    // Three quarters of the way: 0 to 4 gives 3, 10 to 0 gives 2.5 and -4 to 4 gives 2.
    const cOVVector3 v3 = BlendGraphicsValue(cOVVector3{0, 10, -4}, cOVVector3{4, 0, 4}, 0.75f);
    EXPECT_FLOAT_EQ(v3.x, 3.0f);
    EXPECT_FLOAT_EQ(v3.y, 2.5f);
    EXPECT_FLOAT_EQ(v3.z, 2.0f);
}

TEST(GraphicsVolume, BlendGroupsNameTheirFlagsAndFields)
{
    const TypeDescriptor* type = Type("cGraphicsData");
    ASSERT_NE(type, nullptr);
    // Gathers the field names of all groups. insert reports false for a name already present,
    // which shows a field that two flags would claim, and the set is used again below for fields
    // that belong to no group.
    std::set<std::string> blended;
    for (const cGraphicsBlendGroup& group : kGraphicsBlendGroups)
    {
        const FieldDescriptor* flag = type->FindField(Id(group.mFlag));
        ASSERT_NE(flag, nullptr) << group.mFlag;
        EXPECT_STREQ(flag->mTypeName, "bool");
        // The flag's offset is kept twice, in the group and in the descriptor. If they differed,
        // the group would point at some other byte of the record.
        EXPECT_EQ(flag->mOffset, group.mFlagOffset) << group.mFlag;
        // The lookup must return the table's own entry, which is why the loop variable is a
        // reference: the address of a copy would not match.
        EXPECT_EQ(FindGraphicsBlendGroup(group.mFlag), &group);
        for (uint32_t i = 0; i < group.mFieldCount; ++i)
        {
            // The groups hold field names as plain text, so the compiler would not notice a
            // renamed field; this lookup does.
            EXPECT_NE(type->FindField(Id(group.mFields[i])), nullptr) << group.mFields[i];
            EXPECT_TRUE(blended.insert(group.mFields[i]).second) << group.mFields[i] << " in two groups";
        }
    }
    // Count, first and last name fix the extent of each group. shadow_blend has 16 fields although
    // there are 17 shadow values, because shadow_zbias stays out. The 8 of levels_blend fit
    // diffuse and specular for player, creature, flora and mineral; player_desaturate and
    // flora_emissive_level are checked below to be in no group.
    const struct
    {
        const char* flag;
        uint32_t fields;
        const char* first;
        const char* last;
    } groups[] = {
        {"camera_blend", 1, "camera_far_clip", "camera_far_clip"},
        {"shadow_blend", 16, "shadow_dir", "shadow_cull_far"},
        {"bloom_blend", 1, "bloom", "bloom"},
        {"wind_blend", 2, "wind_dir", "wind_str"},
        {"cloud_blend", 7, "cloud_shadow_texture", "cloud_shadow_alpha"},
        {"fog_blend", 11, "fog_color", "fog_texture"},
        {"levels_blend", 8, "player_diffuse", "mineral_specular"},
        {"hdr_blend", 2, "hdr_scale", "hdr_brightfilter"},
    };
    for (const auto& g : groups)
    {
        const cGraphicsBlendGroup* group = FindGraphicsBlendGroup(g.flag);
        // The group is read through in the following checks, so an unknown flag name stops the
        // test here.
        ASSERT_NE(group, nullptr) << g.flag;
        EXPECT_EQ(group->mFieldCount, g.fields) << g.flag;
        EXPECT_STREQ(group->mFields[0], g.first) << g.flag;
        EXPECT_STREQ(group->mFields[group->mFieldCount - 1], g.last) << g.flag;
    }
    // What no flag covers comes from the level's record.
    for (const char* alone : {"desaturate", "shadow_zbias", "player_desaturate", "flora_emissive_level",
                              "toonCenterMin", "toonCornerMax", "water0", "radius", "global"})
        EXPECT_EQ(blended.count(alone), 0u) << alone;
    // Water has no group here: water_blend is a field of each cWaterSimData layer, and
    // BlendWaterLayer deals with it.
    EXPECT_EQ(FindGraphicsBlendGroup("water_blend"), nullptr);
    // A null name is allowed and finds nothing.
    EXPECT_EQ(FindGraphicsBlendGroup(nullptr), nullptr);
}

TEST(GraphicsVolume, EachFlagSetsOnlyItsGroup)
{
    for (const cGraphicsBlendGroup& set : kGraphicsBlendGroups)
    {
        // A new record for each round, so a flag set earlier cannot count for a later group.
        cGraphicsData volume{};
        const TypeDescriptor* type = Type("cGraphicsData");
        ASSERT_NE(type, nullptr);
        // The byte is set at the registered offset, while HasGraphicsBlendFlag is given the group,
        // so an error in either table shows. Access through uint8_t is allowed for a record of any
        // type.
        reinterpret_cast<uint8_t*>(&volume)[type->FindField(Id(set.mFlag))->mOffset] = 1;
        // The inner loop asks all groups about the one set flag, and exactly the group whose entry
        // is the same object may answer true.
        for (const cGraphicsBlendGroup& group : kGraphicsBlendGroups)
            EXPECT_EQ(HasGraphicsBlendFlag(volume, group), &group == &set) << set.mFlag << " " << group.mFlag;
    }
    // These two bools are no blend flags. mGlobal at 1220 lies directly behind levels_blend at
    // 1219, so an offset that is one too high would be caught here.
    cGraphicsData none{};
    none.mGlobal = true;
    none.mDisplay_volume = true;
    for (const cGraphicsBlendGroup& group : kGraphicsBlendGroups)
        EXPECT_FALSE(HasGraphicsBlendFlag(none, group)) << group.mFlag;
}

TEST(GraphicsVolume, WaterLayersBlendOnlyWithTheirFlag)
{
    // layer plays the level's own water layer and local that of a volume. Their values differ in
    // each member set here, so a result can be traced to one side or to a mixture.
    cWaterSimData layer{};
    layer.mWater_pos = {0.5f, 0.5f};
    layer.mWater_size = {8, 8};
    layer.mWater_angle_vari = 30;
    layer.mWater_freq = 5;
    layer.mWater_normal_scale = 1;
    WriteFixedText(layer.mWater_brush, "ripples");
    WriteFixedText(layer.mWater_mask, "level_mask");
    cWaterSimData local{};
    local.mWater_pos = {1.5f, -0.5f};
    local.mWater_size = {4, 16};
    local.mWater_angle_vari = 90;
    local.mWater_freq = 25;
    local.mWater_normal_scale = 3;
    WriteFixedText(local.mWater_brush, "waves");
    WriteFixedText(local.mWater_mask, "local_mask");

    // BlendWaterLayer writes its result into the first argument, so each attempt works on a copy
    // and layer stays as the reference.
    cWaterSimData unchanged = layer;
    EXPECT_FALSE(BlendWaterLayer(unchanged, local, 0.5f)) << "no water_blend: the layer stays";
    // Comparing the whole record also covers the members not set above: a refused blend may not
    // write anything.
    EXPECT_EQ(std::memcmp(&unchanged, &layer, sizeof layer), 0);

    // The flag is set on the local layer alone, which is enough for the blend to go ahead.
    local.mWater_blend = true;
    cWaterSimData blended = layer;
    EXPECT_TRUE(BlendWaterLayer(blended, local, 0.25f));
    // The values move a quarter of the way to the local ones: 0.5 + 1 x 0.25 = 0.75 for the
    // position, 30 + 60 x 0.25 = 45 for the angle and 5 + 20 x 0.25 = 10 for the frequency.
    EXPECT_FLOAT_EQ(blended.mWater_pos.x, 0.75f);
    EXPECT_FLOAT_EQ(blended.mWater_pos.y, 0.25f);
    EXPECT_FLOAT_EQ(blended.mWater_size.x, 7.0f);
    EXPECT_FLOAT_EQ(blended.mWater_size.y, 10.0f);
    EXPECT_FLOAT_EQ(blended.mWater_angle_vari, 45.0f);
    EXPECT_FLOAT_EQ(blended.mWater_freq, 10.0f);
    EXPECT_FLOAT_EQ(blended.mWater_normal_scale, 1.5f);
    // A texture name cannot be mixed, so the brush changes over whole, already at a weight of
    // 0.25.
    EXPECT_EQ(ReadFixedText(blended.mWater_brush), "waves");
    EXPECT_EQ(ReadFixedText(blended.mWater_mask), "level_mask") << "the mask comes from the level";

    WriteFixedText(local.mWater_brush, "");
    // Starts again from the original layer, since the call above left "waves" as the brush in
    // blended.
    blended = layer;
    EXPECT_TRUE(BlendWaterLayer(blended, local, 1.0f));
    EXPECT_EQ(ReadFixedText(blended.mWater_brush), "ripples") << "an empty local brush keeps the layer's";
    // The weight of 1 takes the local number in full, so the kept brush above is due to the empty
    // text and not to the weight.
    EXPECT_FLOAT_EQ(blended.mWater_freq, 25.0f);
}

TEST(FixedText, TextsFitTheirBufferWithTheTerminator)
{
    // A node name holds 31 characters, a message 74.
    for (const size_t length : {0, 31, 32, 74, 75, 200})
    {
        // The lengths lie on both sides of each limit: 31 and 32 for the name buffer of 32 bytes,
        // 74 and 75 for the message buffer of 75. Length 0 and 200 cover the ends.
        const std::string text(length, 'n');
        cSplineCameraNodeBaseData node{};
        // Fills the record with a byte other than zero, so that a missing terminator cannot hide
        // behind a zero that was there before.
        std::memset(&node, 0x5A, sizeof node);
        // mFov lies at 32, directly behind the name buffer, so one byte written too far would
        // change it. It is set after the fill to have a known value.
        node.mFov = 45;
        // The result says whether the whole text fitted. A text that is too long is still written
        // as far as it goes: 32 characters give false and leave the first 31.
        const bool nameFits = WriteFixedText(node.mName, text);
        EXPECT_EQ(nameFits, length <= 31) << length;
        EXPECT_EQ(ReadFixedText(node.mName).size(), std::min<size_t>(length, 31)) << length;
        EXPECT_EQ(node.mName[31], 0) << "always terminated";
        EXPECT_EQ(node.mFov, 45.0f) << "the next field is not overrun";

        EXPECT_EQ(WriteFixedText(node.mMessage, text), length <= 74) << length;
        // substr gives the whole text when it is shorter than 74, so one comparison serves for the
        // full and the cut case.
        EXPECT_EQ(ReadFixedText(node.mMessage), text.substr(0, 74)) << length;
        EXPECT_EQ(node.mMessage[74], 0);
    }
}

TEST(FixedText, ReadingStopsAtTheBufferWithoutATerminator)
{
    cOccluderData occluder{};
    // All 32 bytes are filled and no terminator is left, so the size of the buffer is the one
    // thing that can end the read. A read without that limit would run on into mWidth at offset
    // 32.
    std::memset(occluder.mName, 'q', sizeof occluder.mName);
    occluder.mWidth = 0x41414141; // text-like bytes right after the buffer
    EXPECT_EQ(ReadFixedText(occluder.mName), std::string(32, 'q'));
    cDecalData decal{};
    std::memset(decal.mMaterial, 'm', sizeof decal.mMaterial);
    // The limit comes from the type of the array, 64 here and 32 above, so the call passes no
    // size.
    EXPECT_EQ(ReadFixedText(decal.mMaterial).size(), 64u);
    // The pointer form takes the size separately, and a null pointer gives the empty text even
    // though the size says 8.
    EXPECT_EQ(ReadFixedText(nullptr, 8), "");
    // Writing clears what an earlier, longer text left.
    WriteFixedText(decal.mMaterial, "lava");
    // The check starts at 4, the length of "lava", and so includes the terminator. The bytes up to
    // 63 held 'm' before; with them cleared, two buffers that hold the same text are also equal
    // byte for byte.
    for (size_t i = 4; i < sizeof decal.mMaterial; ++i)
        EXPECT_EQ(decal.mMaterial[i], 0) << i;
    // A buffer of size 0 has no room even for a terminator. The empty text still counts as fitting
    // because nothing of it is lost, while a single character does not fit. Neither call may write
    // through the null pointer.
    EXPECT_TRUE(WriteFixedText(nullptr, 0, ""));
    EXPECT_FALSE(WriteFixedText(nullptr, 0, "x"));
}

} // namespace
} // namespace OV
