// Fuzz target: bytes read as a skin mesh's geometry (positions, normals, corners naming them,
// perhaps past their lists) and a blob field, then walked by the skin build's steps: the blob
// field's cells and queries, the mesh's adjacency, charts, packing, tangent frames and chart
// vertex lists, and its ray and nearest-point queries.
//
// Layout: u16 positions, u16 corners, u8 normals, u8 blobs (all little-endian), then the
// positions and normals as three floats each, the corners as u16 position and u8 normal index
// pairs, and the blobs as five floats (centre, strength, radius). Missing bytes read as zero.
#include "skinner/SkinMesh.h"
#include "skinner/SkinSurface.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

struct Reader
{
    const uint8_t* mData;
    size_t mSize;
    size_t mAt = 0;

    uint32_t Byte() { return mAt < mSize ? mData[mAt++] : 0; }
    uint32_t U16() { return Byte() | Byte() << 8; }
    float Float()
    {
        uint32_t bits = Byte() | Byte() << 8 | Byte() << 16 | Byte() << 24;
        float f;
        std::memcpy(&f, &bits, 4);
        return std::isfinite(f) ? f : 0.0f;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Reader in{data, size};
    const uint32_t positions = in.U16() % 2049, corners = in.U16() % 6145, normals = in.Byte(), blobs = in.Byte();

    Skinner::cSkinMesh meshObject;
    Skinner::cSkinMesh* mesh = &meshObject;
    for (uint32_t i = 0; i < positions; ++i)
        mesh->mPositions.push_back({in.Float(), in.Float(), in.Float()});
    for (uint32_t i = 0; i < normals; ++i)
        mesh->mNormals.push_back({in.Float(), in.Float(), in.Float()});
    for (uint32_t i = 0; i < corners; ++i) {
        mesh->mCornerPosition.push_back(in.U16());
        const uint32_t normal = in.Byte();
        if (normals)
            mesh->mCornerNormal.push_back(normal);
    }
    mesh->UpdateBounds();
    mesh->BuildAdjacency();
    if (!mesh->mNonManifoldEdges.empty())
        mesh->ResolveNonManifoldEdges();
    mesh->ResetCharts();
    mesh->GrowCharts();
    mesh->PackCharts(0.01f);
    mesh->BuildTangentFrames();
    mesh->BuildChartVertexLists();
    const float origin[3] = {0.1f, 0.2f, -5.0f}, direction[3] = {0.0f, 0.0f, 1.0f};
    int32_t triangle = -1;
    float t = 0, uv[2], position[3], normal[3], distance = 0;
    if (mesh->CornersInRange()) {
        mesh->RayHit(origin, direction, false, &triangle, &t, uv, position, normal);
        mesh->ClosestPoint(origin, &distance, &triangle, uv, position, normal);
    }

    Skinner::cSkinSurface surfaceObject(0.01f);
    Skinner::cSkinSurface* surface = &surfaceObject;
    for (uint32_t i = 0; i < blobs; ++i) {
        const float centre[3] = {in.Float(), in.Float(), in.Float()};
        const float strength = in.Float(), radius = std::fmod(std::fabs(in.Float()), 8.0f);
        surface->AddBlob(centre, strength, radius, i);
    }
    if (surface->BuildCells(0.05f + float(in.Byte()) / 64.0f)) {
        float value = 0, gradient[3];
        surface->Evaluate(origin, &value);
        surface->GetGradient(origin, gradient);
        float p[3] = {origin[0], origin[1], origin[2]};
        surface->ProjectToSurface(0.1f, p);
    }
    return 0;
}
