#pragma once
// The morphable model's stored form, written: an object arena image (kObjectArenaType)
// that the model loader turns into a model whose instances morph its mesh. The arena holds, in
// this entry order:
//   0 the indices (16-bit, a triangle list), an inert object (0x20008);
//   1 the index buffer (0x20007) over them, write-only, its initial data naming entry 0;
//   2 the geometry (0x20009) drawing the whole index buffer, no vertex streams of its own;
//   3 the mesh's material, one compiled render state (0x2000B) of the given render states;
//   4 the mesh link (0x2001A): the geometry, one reference, the material;
//   5 the vertex-data record (0x200AF): the base block and one block per morph target of
//     positions, normals and tangents (16 bytes a vertex, the targets' blocks holding the
//     change from the base), then the texture coordinates; no skinning, no channels.
// References inside the image are entry numbers. A target's weight w moves each vertex to
// base + w x change.

#include "graphics/core/textures/ObjectArenaResource.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct cMorphModelSource
{
    struct Vertex
    {
        float mPosition[3];
        float mNormal[3];
        float mTangent[3];
        float mU, mV;
    };
    // Per vertex, the change of its position, normal and tangent at weight 1.
    struct Target
    {
        std::vector<Vertex> mChanges; // texture coordinates unused
    };

    std::vector<Vertex> mVertices;
    std::vector<uint16_t> mIndices; // a triangle list
    std::vector<Target> mTargets;
    // The material's render states (Direct3D state, value).
    std::vector<std::pair<uint32_t, uint32_t>> mRenderStates;
};

// Writes the image; false with a message for a source the form cannot hold (no vertices, an
// index count not a multiple of 3, an index past the vertices, a target of another vertex
// count, more than 65,536 vertices) or when the arena cannot be made or written.
bool WriteMorphModelImage(const cMorphModelSource& source, std::vector<uint8_t>& image, std::string& error);
