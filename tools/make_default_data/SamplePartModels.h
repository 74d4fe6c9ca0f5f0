#pragma once
// The models of the sample creature's parts (the head, the tail and the foot, its rigid parts,
// and the body's vertebra, which the palette's swatch shows and the creature's skin covers) and
// the knob of the parts' deform handles and the arrow of the spine's end handles,
// made here from a few rounded shapes: a vertebra, a head with two eyes, a tapering tail and a
// flat-soled foot, each inside its block's box and in its block's own axes (x across, y
// forward, z up). Each is a
// compiled model record (0x00E6BCE5, version 9) of one geometry: one vertex
// buffer of positions, normals, texture coordinates and tangents (44 bytes a vertex), one
// 16-bit triangle list wound counter-clockwise seen from outside, stored under its block's
// key, which the block's level-0 mesh key (0x00F9EFBB) names.
//
// The knob and the arrow name the default set's "EditorHandle" material instead, which draws
// them lit in the colour their handle's display state gives its model.
//
// The sample building's four parts (its walls, roof, door and chimney) have models of their
// own under their blocks' keys: the vertebra's shape for the walls, the door and the chimney,
// the head's for the roof (without its morph target), each naming the default set's
// plain-colour material of its part ("SampleBuildingWalls" and so on) instead of
// "GenericStatic", so that each part draws in its own colour.
//
// The head is the one part with a morph target, so it is stored in the morphable form instead
// (an object arena, tools/morph_model/MorphModelWriter.h) under the same key: the same vertices,
// triangles and material states, and one target, the head's width (its deform channel
// 0x68945B85, "headwidth"): at weight w every vertex's x becomes (1 + w / 2) x, so the head is
// half as wide again at 1 and three quarters as wide at -0.5, its normals and tangents turned to
// match.

#include "tools/morph_model/MorphModelWriter.h"

#include <cstdint>
#include <string>
#include <vector>

struct cSamplePartModel
{
    const char* mName;
    uint32_t mInstance;
    uint32_t mGroup;
    uint32_t mType; // the compiled model's type, or the morphable form's
    std::vector<uint8_t> mRecord;
};

// The deform handles' knob (block 0x7B1C0010, group 0x40606000, where the handles' models are
// made), a ball of this radius.
inline constexpr uint32_t kSampleKnob = 0x7B1C0010u;
inline constexpr float kSampleKnobRadius = 0.04f;

// The spine end handles' arrow (block 0x7B1C0015, group 0x40606000): a cone round the y axis
// whose tip points along -y, its middle at the model's origin, this long and this wide at its
// base. The head's handle shows it as it is, pointing out of the spine's head; the tail's
// handle turns it half round x, so that it points out of the tail.
inline constexpr uint32_t kSampleEndArrow = 0x7B1C0015u;
inline constexpr float kSampleEndArrowLength = 0.16f;
inline constexpr float kSampleEndArrowRadius = 0.07f;

// The parts' rotation rings (block 0x0C1EF506, group 0x40606000, the model a part's axis
// handles show unless its block names another): a thin ring round the model's y axis, in its x-z
// plane, its middle line of this radius and its tube of this radius, stored in the morphable
// form with one target (deform channel 0x16AA4BA5, "ringradius", 0 to 1), which the handle
// needs and sets from the part's size but which moves nothing: the ring keeps its size at every
// weight, the handle's scale making it larger or smaller, so that it is picked where it is drawn.
inline constexpr uint32_t kSampleRotationRing = 0x0C1EF506u;
inline constexpr float kSampleRingRadius = 0.3f;
inline constexpr float kSampleRingTube = 0.012f;

// The blocks of the sample building's parts (groups 0x40606000, the roof 0x40616000).
inline constexpr uint32_t kSampleBuildingWalls = 0x7B1C0011u;
inline constexpr uint32_t kSampleBuildingRoof = 0x7B1C0012u;
inline constexpr uint32_t kSampleBuildingDoor = 0x7B1C0013u;
inline constexpr uint32_t kSampleBuildingChimney = 0x7B1C0014u;

// The building parts' geometries carry a material object of one entry, their bake colours
// (shader-data id 530, two float4): the part's colour and its shade, each with a weight in w.
// A high-resolution bake of the building gives each part's draw batch the colours through its
// override set. The values are exact in binary.
inline constexpr uint32_t kSampleBakeColoursId = 530;
struct sSampleBakeColours
{
    float mColour[4];
    float mShade[4];
};
inline constexpr sSampleBakeColours kSampleWallsBakeColours{{0.75f, 0.375f, 0.25f, 1.0f}, {0.5f, 0.25f, 0.125f, 0.5f}};
inline constexpr sSampleBakeColours kSampleRoofBakeColours{{0.25f, 0.3125f, 0.75f, 1.0f}, {0.125f, 0.25f, 0.5f, 0.5f}};
inline constexpr sSampleBakeColours kSampleDoorBakeColours{{0.25f, 0.625f, 0.3125f, 1.0f}, {0.125f, 0.375f, 0.25f, 0.5f}};
inline constexpr sSampleBakeColours kSampleChimneyBakeColours{{0.875f, 0.75f, 0.25f, 1.0f}, {0.5f, 0.5f, 0.125f, 0.5f}};

// The head widens by this share of its width at a target weight of 1.
inline constexpr float kSampleHeadWidening = 0.5f;

// Empty when a record cannot be made (the message says why).
std::vector<cSamplePartModel> SamplePartModels(std::string& error);
// The head's morphable model before it is written.
cMorphModelSource SampleHeadMorphModel();
cMorphModelSource SampleRotationRingMorphModel();
