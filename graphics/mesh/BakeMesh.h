#pragma once
// cBakeMesh: a creature's mesh as the vertex bake fills it, its vertex data in separate
// arrays (positions, normals, tangents, texture coordinates, colours, skinning and morph
// data, sub-meshes). GetStreams turns them, once, into one stream description (a cMeshData:
// typed streams in a fixed order, a part per sub-mesh naming the streams and index lists it
// uses, the range records) and keeps it; the source arrays are emptied then.
//
// Streams, in order (empty arrays skipped where marked):
//   positions (usage 1, type 3, domain 0) and normals (2, 3, 1) always; tangents (3) and
//   binormals (4) when present; texture sets 0-3 (8, type 2, domain 2) and colour sets 0-1
//   (5, type 5, domain 2) when present, keeping their set numbers; per skin record its
//   second array (10, type 129) then its first (9, type 6); per morph record its vectors
//   (12, type 131) then its indices (12, type 6); per morph record with second vectors those
//   (13, 131) then its second indices (13, 6); the 48-byte records (18, type 14, domain 5);
//   the word pairs as two streams, first words (20, type 6, domain 8) and second (21).

#include "app/kernel/render/MeshData.h"

#include <array>
#include <cstdint>
#include <vector>

struct BakeSkinRecord
{
    std::vector<uint32_t> first;  // 4-byte values
    std::vector<uint32_t> second; // 4-byte values
};

struct BakeMorphRecord
{
    std::vector<float> vectors;  // three floats each
    std::vector<uint32_t> indices;
    std::vector<float> vectors2;
    std::vector<uint32_t> indices2;
};

struct BakeSubMesh
{
    // Bit 0 positions, 1 normals (with tangents and binormals), 2-5 texture sets 0-3, 6-7
    // colour sets 0-1, 8 skins, 9 morphs, 10 second morphs.
    uint32_t flags = 0;
    uint32_t vertexCount = 0;
    std::vector<uint32_t> positionIndices, normalIndices, textureIndices;
    std::vector<uint32_t> extra; // the part's own list
};

class cBakeMesh
{
public:
    cBakeMesh() = default;
    cBakeMesh(const cBakeMesh&) = delete;
    cBakeMesh& operator=(const cBakeMesh&) = delete;
    ~cBakeMesh();

    std::vector<float> positions, normals, tangents, binormals; // three floats each
    std::array<std::vector<float>, 4> textureSets;              // two floats each
    std::array<std::vector<uint32_t>, 2> colourSets;
    std::vector<BakeSkinRecord> skins;
    std::vector<BakeMorphRecord> morphs;
    std::vector<uint8_t> records; // 48 bytes each
    std::vector<uint32_t> pairs;  // two words each
    std::vector<BakeSubMesh> subMeshes;
    std::vector<MeshPrimitiveGroup> ranges;

    // The description, built on the first call (the mesh keeps one reference); null when
    // memory runs out.
    cMeshData* GetStreams();

    // Positions in the description's streams of the first texture, colour, skin, morph and
    // second-morph streams (-1: none), as building found them.
    struct FirstStreams
    {
        int32_t texture = -1, colour = -1, skin = -1, morph = -1, morph2 = -1;
    };
    const FirstStreams& GetFirstStreams() const { return mFirst; }

private:
    cMeshData* mStreams = nullptr;
    FirstStreams mFirst;
};
