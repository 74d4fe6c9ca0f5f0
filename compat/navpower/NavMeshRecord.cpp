/*
 * Packs Detour navigation tiles, grouped into agent layers, into one little-endian byte record and
 * reads such records back. Reading walks the bytes with one running offset and puts a tile through
 * a structural check before listing it, because Detour's addTile takes a tile's counts and indices
 * as they stand. The layers it returns are views into the caller's buffer, so that buffer has to
 * outlive them. Writing emits the same layout and fills in the total size last, once the length is
 * known.
 */
#include "compat/navpower/NavMeshRecord.h"

#include "Core/AxlKernel/io/ByteOrder.h"

#include <DetourNavMesh.h>

#include <cmath>
#include <cstring>

namespace compat::navpower {
namespace {

float ReadF32(const uint8_t* p)
{
    // Byte order is settled on the integer first and the bits are then copied, which avoids the
    // aliasing and alignment trouble of a pointer cast.
    uint32_t bits = Zo::IO::LoadLittle32(p);
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}

void PutU32(std::vector<uint8_t>& out, uint32_t v)
{
    // Low byte first whatever the host's order, so 0x4D564E51 goes out as 51 4E 56 4D.
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}

void PutF32(std::vector<uint8_t>& out, float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    PutU32(out, bits);
}

// Rounds up to a multiple of four: 5 gives (5 + 3) & ~3 = 8, while 8 stays 8.
size_t Align4(size_t n) { return (n + 3) & ~size_t(3); }

// Counts above this are refused outright (no real tile comes near).
constexpr int kMaxCount = 1 << 20;

bool CountOk(int n) { return n >= 0 && n <= kMaxCount; }

// The tile's layout as Detour's addTile reads it.
struct TileLayout
{
    size_t verts, polys, links, detailMeshes, detailVerts, detailTris, bvTree, offMesh, total;
};

// Adds up the section sizes in Detour's storage order to get byte offsets. The counts must be
// checked beforehand, since a negative one would turn huge in the size_t casts. Five vertices, for
// example, put polys 60 bytes after verts.
TileLayout Layout(const dtMeshHeader& h)
{
    TileLayout t{};
    size_t at = Align4(sizeof(dtMeshHeader));
    t.verts = at;
    at += Align4(sizeof(float) * 3 * size_t(h.vertCount));
    t.polys = at;
    at += Align4(sizeof(dtPoly) * size_t(h.polyCount));
    t.links = at;
    at += Align4(sizeof(dtLink) * size_t(h.maxLinkCount));
    t.detailMeshes = at;
    at += Align4(sizeof(dtPolyDetail) * size_t(h.detailMeshCount));
    t.detailVerts = at;
    at += Align4(sizeof(float) * 3 * size_t(h.detailVertCount));
    t.detailTris = at;
    // Four bytes a triangle: three corner indices and one byte of edge flags.
    at += Align4(4 * size_t(h.detailTriCount));
    t.bvTree = at;
    at += Align4(sizeof(dtBVNode) * size_t(h.bvNodeCount));
    t.offMesh = at;
    at += Align4(sizeof(dtOffMeshConnection) * size_t(h.offMeshConCount));
    t.total = at;
    return t;
}

// Coordinates past this are refused: Detour squares them, and a square that overflows to
// infinity leaves its nearest-edge searches without an edge.
constexpr float kMaxCoordinate = 1.0e6f;

// The isfinite test is what stops NaN, since a NaN compared with the limit is false and would slip
// through. An empty array passes.
bool Finite(const float* v, int n)
{
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(v[i]) || std::fabs(v[i]) > kMaxCoordinate)
            return false;
    return true;
}

// Detour packs two flag bits for each of a triangle's three edges into one byte, so the mask is 1
// | 4 | 16 = 0x15.
constexpr uint8_t kAnyBoundaryEdge = DT_DETAIL_EDGE_BOUNDARY | DT_DETAIL_EDGE_BOUNDARY << 2 | DT_DETAIL_EDGE_BOUNDARY << 4;

// Works in stages that lean on each other: header counts first, then the exact size, then the
// contents. Once the size equals the computed layout, the section reads further down stay inside
// the tile. The first failure sets error and ends the check.
bool CheckTile(const uint8_t* data, uint32_t size, std::string& error)
{
    if (size < sizeof(dtMeshHeader))
    {
        error = "tile shorter than its header";
        return false;
    }
    // Structures are copied out, here and below, so the tile's bytes need no particular alignment.
    dtMeshHeader h;
    std::memcpy(&h, data, sizeof h);
    if (h.magic != DT_NAVMESH_MAGIC || h.version != DT_NAVMESH_VERSION)
    {
        error = "tile magic or version";
        return false;
    }
    // Bounds the counts before Layout multiplies them. Off-mesh polygons form the tail of the
    // polygon array: with 10 polygons and offMeshBase 8 there must be 2 connections and 8 detail
    // meshes. Vertex and polygon counts stop at 0xFFFF because polygons name both through 16-bit
    // fields.
    if (!CountOk(h.polyCount) || !CountOk(h.vertCount) || !CountOk(h.maxLinkCount) ||
        !CountOk(h.detailMeshCount) || !CountOk(h.detailVertCount) || !CountOk(h.detailTriCount) ||
        !CountOk(h.bvNodeCount) || !CountOk(h.offMeshConCount) || h.offMeshBase < 0 || h.offMeshBase > h.polyCount ||
        h.polyCount - h.offMeshBase != h.offMeshConCount || h.vertCount > 0xFFFF || h.polyCount > 0xFFFF ||
        h.detailMeshCount != h.offMeshBase || h.x < -(1 << 20) || h.x > (1 << 20) || h.y < -(1 << 20) ||
        h.y > (1 << 20) || h.layer < 0 || h.layer > 255)
    {
        error = "tile counts out of range";
        return false;
    }
    if (!Finite(h.bmin, 3) || !Finite(h.bmax, 3) || !(h.bvQuantFactor > 0.0f) || !std::isfinite(h.bvQuantFactor) ||
        !std::isfinite(h.walkableHeight) || !std::isfinite(h.walkableRadius) || !std::isfinite(h.walkableClimb))
    {
        error = "tile bounds";
        return false;
    }
    const TileLayout t = Layout(h);
    // Equality rather than a minimum: a single byte more or less means that the counts and the
    // data disagree.
    if (t.total != size)
    {
        error = "tile size differs from its counts";
        return false;
    }
    std::vector<float> verts(size_t(h.vertCount) * 3);
    // An empty vector's data() may be null, which memcpy must not be given even for zero bytes.
    if (!verts.empty())
        std::memcpy(verts.data(), data + t.verts, verts.size() * 4);
    if (!Finite(verts.data(), int(verts.size())))
    {
        error = "tile vertex not finite";
        return false;
    }
    std::vector<dtPoly> polys(size_t(h.polyCount));
    for (int i = 0; i < h.polyCount; ++i)
    {
        dtPoly& p = polys[size_t(i)];
        std::memcpy(&p, data + t.polys + sizeof(dtPoly) * size_t(i), sizeof p);
        // An off-mesh polygon may have just two vertices, a ground polygon needs three, and the
        // type has to agree with the split at offMeshBase.
        const bool offMesh = p.getType() == DT_POLYTYPE_OFFMESH_CONNECTION;
        if (p.vertCount < (offMesh ? 2 : 3) || p.vertCount > DT_VERTS_PER_POLYGON || offMesh != (i >= h.offMeshBase))
        {
            error = "polygon vertex count or type";
            return false;
        }
        for (int j = 0; j < p.vertCount; ++j)
        {
            if (p.verts[j] >= h.vertCount)
            {
                error = "polygon vertex index";
                return false;
            }
            // A neighbour is 0 for none, a one-based polygon index, or a value marked DT_EXT_LINK
            // for an edge on the tile's side. Being one-based, n may equal polyCount.
            const unsigned short n = p.neis[j];
            if (n != 0 && !(n & DT_EXT_LINK) && n > h.polyCount)
            {
                error = "polygon neighbour index";
                return false;
            }
        }
    }
    // Neighbours inside the tile name each other across one shared edge, walked the other way:
    // Detour's walks from polygon to polygon (raycasts) never end on links that disagree.
    for (int i = 0; i < h.polyCount; ++i)
    {
        const dtPoly& p = polys[size_t(i)];
        for (int j = 0; j < p.vertCount; ++j)
        {
            const unsigned short n = p.neis[j];
            if (n == 0 || (n & DT_EXT_LINK))
                continue;
            // If polygon 0 has edge 4 to 7 with neighbour 3, then polygon 2 must have an edge 7 to
            // 4 whose neighbour is 1.
            const dtPoly& q = polys[size_t(n - 1)];
            const unsigned short a = p.verts[j], b = p.verts[(j + 1) % p.vertCount];
            bool mutual = q.getType() == DT_POLYTYPE_GROUND && p.getType() == DT_POLYTYPE_GROUND;
            if (mutual)
            {
                mutual = false;
                for (int k = 0; k < q.vertCount && !mutual; ++k)
                    mutual = q.neis[k] == i + 1 && q.verts[k] == b && q.verts[(k + 1) % q.vertCount] == a;
            }
            if (!mutual)
            {
                error = "polygon neighbours do not share their edge";
                return false;
            }
        }
    }
    // The range sums are made in 64 bits, so a large base plus its count cannot wrap round and
    // pass.
    for (int i = 0; i < h.detailMeshCount; ++i)
    {
        dtPolyDetail d;
        std::memcpy(&d, data + t.detailMeshes + sizeof(dtPolyDetail) * size_t(i), sizeof d);
        dtPoly p;
        // detailMeshCount equals offMeshBase, so detail mesh i belongs to ground polygon i and
        // this read stays within the polygon array.
        std::memcpy(&p, data + t.polys + sizeof(dtPoly) * size_t(i), sizeof p);
        // Detour's nearest-point search walks the polygon's detail triangles and needs at
        // least one with an edge on the polygon's boundary; it has none to fall back on.
        if (uint64_t(d.vertBase) + d.vertCount > uint64_t(h.detailVertCount) ||
            uint64_t(d.triBase) + d.triCount > uint64_t(h.detailTriCount) || d.triCount == 0)
        {
            error = "detail mesh range";
            return false;
        }
        bool boundary = false;
        for (unsigned k = 0; k < d.triCount; ++k)
        {
            // Corner indices below the polygon's vertCount name its own vertices, the rest its
            // detail vertices. Four corners and two detail vertices allow indices 0 to 5.
            const uint8_t* tri = data + t.detailTris + 4 * (size_t(d.triBase) + k);
            for (int c = 0; c < 3; ++c)
                if (tri[c] >= p.vertCount + d.vertCount)
                {
                    error = "detail triangle index";
                    return false;
                }
            // Three edges of two bits fill the low six bits of the flag byte, so a higher bit set
            // is refused, as is a repeated corner.
            if (tri[0] == tri[1] || tri[1] == tri[2] || tri[2] == tri[0] || (tri[3] & ~0x3F) != 0)
            {
                error = "detail triangle corners or edge flags";
                return false;
            }
            boundary = boundary || (tri[3] & kAnyBoundaryEdge) != 0;
        }
        if (!boundary)
        {
            error = "detail mesh without a boundary edge";
            return false;
        }
    }
    std::vector<float> detailVerts(size_t(h.detailVertCount) * 3);
    if (!detailVerts.empty())
        std::memcpy(detailVerts.data(), data + t.detailVerts, detailVerts.size() * 4);
    if (!Finite(detailVerts.data(), int(detailVerts.size())))
    {
        error = "detail vertex not finite";
        return false;
    }
    for (int i = 0; i < h.bvNodeCount; ++i)
    {
        dtBVNode n;
        std::memcpy(&n, data + t.bvTree + sizeof(dtBVNode) * size_t(i), sizeof n);
        // A leaf names a polygon; an inner node's escape index stays inside the tree.
        if ((n.i >= 0 && n.i >= h.polyCount) || (n.i < 0 && -int64_t(n.i) > h.bvNodeCount - i))
        {
            error = "bounding-volume node";
            return false;
        }
    }
    for (int i = 0; i < h.offMeshConCount; ++i)
    {
        dtOffMeshConnection c;
        std::memcpy(&c, data + t.offMesh + sizeof(dtOffMeshConnection) * size_t(i), sizeof c);
        // The connection must point into the off-mesh tail of the polygons; pos holds both end
        // points, hence six floats.
        if (c.poly < h.offMeshBase || c.poly >= h.polyCount || !Finite(c.pos, 6) || !std::isfinite(c.rad))
        {
            error = "off-mesh connection";
            return false;
        }
    }
    return true;
}

} // namespace

namespace {

// The offset only moves after the bytes it passes were found present, so size - at does not wrap.
// On failure the list may hold layers read so far; ReadNavMeshRecord clears it.
bool ReadRecord(const void* data, size_t size, std::vector<NavMeshLayerView>& layers, std::string& error)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (!bytes || size < kNavMeshHeaderSize)
    {
        error = "record shorter than its header";
        return false;
    }
    if (Zo::IO::LoadLittle32(bytes) != kNavMeshMagic || Zo::IO::LoadLittle32(bytes + 4) != kNavMeshVersion)
    {
        error = "record magic or version";
        return false;
    }
    const uint32_t layerCount = Zo::IO::LoadLittle32(bytes + 8);
    if (Zo::IO::LoadLittle32(bytes + 12) != size)
    {
        error = "record size differs";
        return false;
    }
    if (layerCount == 0 || layerCount > 16)
    {
        error = "layer count";
        return false;
    }
    size_t at = kNavMeshHeaderSize;
    for (uint32_t l = 0; l < layerCount; ++l)
    {
        // Four floats and the tile count make up the 20 bytes.
        if (size - at < 20)
        {
            error = "layer header past the end";
            return false;
        }
        NavMeshLayerView layer;
        layer.radius = ReadF32(bytes + at);
        layer.height = ReadF32(bytes + at + 4);
        layer.climb = ReadF32(bytes + at + 8);
        layer.slope = ReadF32(bytes + at + 12);
        const uint32_t tileCount = Zo::IO::LoadLittle32(bytes + at + 16);
        at += 20;
        if (!std::isfinite(layer.radius) || layer.radius < 0 || !std::isfinite(layer.height) ||
            !std::isfinite(layer.climb) || !std::isfinite(layer.slope) || tileCount == 0 || tileCount > 1024)
        {
            error = "layer values";
            return false;
        }
        for (uint32_t t = 0; t < tileCount; ++t)
        {
            if (size - at < 4)
            {
                error = "tile past the end";
                return false;
            }
            const uint32_t tileSize = Zo::IO::LoadLittle32(bytes + at);
            at += 4;
            // Layout rounds each section to four bytes, so a tile that passes CheckTile already
            // has a size divisible by four and its padding is empty.
            if (size - at < Align4(tileSize))
            {
                error = "tile past the end";
                return false;
            }
            if (!CheckTile(bytes + at, tileSize, error))
                return false;
            layer.tiles.push_back({bytes + at, tileSize});
            at += Align4(tileSize);
        }
        layers.push_back(std::move(layer));
    }
    if (at != size)
    {
        layers.clear();
        error = "bytes after the last layer";
        return false;
    }
    return true;
}

} // namespace

// Clears the list before parsing and again on failure, so a caller gets the whole record or
// nothing.
bool ReadNavMeshRecord(const void* data, size_t size, std::vector<NavMeshLayerView>& layers, std::string& error)
{
    layers.clear();
    if (ReadRecord(data, size, layers, error))
        return true;
    layers.clear();
    return false;
}

std::vector<uint8_t> WriteNavMeshRecord(const std::vector<NavMeshLayerData>& layers)
{
    std::vector<uint8_t> out;
    PutU32(out, kNavMeshMagic);
    PutU32(out, kNavMeshVersion);
    PutU32(out, uint32_t(layers.size()));
    // Holds the place of the total size at byte 12 until the length is known.
    PutU32(out, 0);
    for (const NavMeshLayerData& layer : layers)
    {
        PutF32(out, layer.radius);
        PutF32(out, layer.height);
        PutF32(out, layer.climb);
        PutF32(out, layer.slope);
        PutU32(out, uint32_t(layer.tiles.size()));
        for (const auto& tile : layer.tiles)
        {
            PutU32(out, uint32_t(tile.size()));
            out.insert(out.end(), tile.begin(), tile.end());
            // Padding the whole buffer also aligns each tile, since the record header is 16 bytes,
            // a layer header 20 and a tile's size field 4.
            out.resize(Align4(out.size()), 0);
        }
    }
    const uint32_t total = uint32_t(out.size());
    for (int i = 0; i < 4; ++i)
        out[12 + i] = uint8_t(total >> (8 * i));
    return out;
}

} // namespace compat::navpower
