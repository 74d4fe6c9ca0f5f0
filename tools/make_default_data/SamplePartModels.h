#pragma once
// The models of the sample creature's parts (the head, the tail and the foot, its rigid parts,
// and the body's vertebra, which the palette's swatch shows and the creature's skin covers),
// made here from a few rounded shapes: a vertebra, a head with two eyes, a tapering tail and a
// flat-soled foot, each inside its block's box and in its block's own axes (x across, y
// forward, z up). Each is a
// compiled model record (0x00E6BCE5, version 9) of one geometry without a material: one vertex
// buffer of positions, normals, texture coordinates and tangents (44 bytes a vertex), one
// 16-bit triangle list wound counter-clockwise seen from outside, stored under its block's
// key, which the block's level-0 mesh key (0x00F9EFBB) names.

#include <cstdint>
#include <string>
#include <vector>

struct cSamplePartModel
{
    const char* mName;
    uint32_t mInstance;
    uint32_t mGroup;
    std::vector<uint8_t> mRecord;
};

std::vector<cSamplePartModel> SamplePartModels();
