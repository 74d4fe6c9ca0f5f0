#pragma once
// Headless D3DX 9 meshes: the mesh object, adjacency, cleaning and simplification the mesh
// simplifier calls, with the values of the real library. Meshes live in system memory
// (options must ask for 32-bit indices; the device is only held). Simplification stands on
// meshoptimizer: each attribute range keeps its share of the face target and its border
// (so neighbouring ranges stay joined), and the unused vertices are dropped.

#include "compat/d3d9/d3d9types.h"

#include <cstdint>

class IDirect3DDevice9;
class ID3DXBuffer;

inline constexpr uint32_t D3DXMESH_32BIT = 0x001;
inline constexpr uint32_t D3DXMESH_VB_SYSTEMMEM = 0x010;
inline constexpr uint32_t D3DXMESH_IB_SYSTEMMEM = 0x100;
inline constexpr uint32_t D3DXMESH_SYSTEMMEM = 0x110;

inline constexpr uint32_t MAX_FVF_DECL_SIZE = 65; // 64 elements and the end marker

enum D3DXMESHSIMP : uint32_t
{
    D3DXMESHSIMP_VERTEX = 1,
    D3DXMESHSIMP_FACE = 2,
};

enum D3DXCLEANTYPE : uint32_t
{
    D3DXCLEAN_BACKFACING = 1,
    D3DXCLEAN_BOWTIES = 2,
    D3DXCLEAN_SIMPLIFICATION = 3, // back-facing pairs separated, bowties split
};

struct D3DXATTRIBUTERANGE
{
    uint32_t AttribId;
    uint32_t FaceStart;
    uint32_t FaceCount;
    uint32_t VertexStart;
    uint32_t VertexCount;
};

struct D3DXATTRIBUTEWEIGHTS; // never read: callers pass null

// One vertex buffer (interleaved, one stream), a 32-bit index buffer of faces x 3 entries,
// one attribute per face and an attribute table. Locks hand out the buffer itself.
class ID3DXMesh
{
public:
    virtual uint32_t AddRef() = 0;
    // The last release frees the buffers and releases the device.
    virtual uint32_t Release() = 0;
    virtual uint32_t GetNumFaces() = 0;
    virtual uint32_t GetNumVertices() = 0;
    virtual uint32_t GetNumBytesPerVertex() = 0;
    virtual uint32_t GetOptions() = 0;
    // Copies the declaration, end marker included, into MAX_FVF_DECL_SIZE elements.
    virtual HRESULT GetDeclaration(D3DVERTEXELEMENT9* declaration) = 0;
    virtual HRESULT LockVertexBuffer(uint32_t flags, void** data) = 0;
    virtual HRESULT UnlockVertexBuffer() = 0;
    virtual HRESULT LockIndexBuffer(uint32_t flags, void** data) = 0;
    virtual HRESULT UnlockIndexBuffer() = 0;
    virtual HRESULT LockAttributeBuffer(uint32_t flags, uint32_t** data) = 0;
    virtual HRESULT UnlockAttributeBuffer() = 0;
    // With table null, *size receives the entry count; otherwise *size entries are copied
    // (fewer when the table is shorter).
    virtual HRESULT GetAttributeTable(D3DXATTRIBUTERANGE* table, uint32_t* size) = 0;
    // Three words per face: the face across edge k (corners k and k + 1), 0xFFFFFFFF for
    // none. Vertices whose coordinates differ by at most epsilon are one point.
    virtual HRESULT GenerateAdjacency(float epsilon, uint32_t* adjacency) = 0;

protected:
    virtual ~ID3DXMesh() = default;
};

// A mesh of faces x 3 zero indices and vertices zero vertices laid out by declaration
// (stream 0 only, ended by the stream 0xFF marker). D3DERR_INVALIDCALL without faces,
// vertices, device or 32-bit indices, or with a declaration element outside stream 0.
HRESULT D3DXCreateMesh(uint32_t faces, uint32_t vertices, uint32_t options, const D3DVERTEXELEMENT9* declaration,
                       IDirect3DDevice9* device, ID3DXMesh** mesh);

// A cleaned copy of in: with D3DXCLEAN_BACKFACING, of two faces over the same three
// vertices in opposite windings the later gets copies of its vertices; with
// D3DXCLEAN_BOWTIES, a vertex where fans of faces meet that no edge joins gets a copy for
// every fan after the first. adjacencyOut (faces x 3) is the adjacency in without the links
// between separated pairs. No messages are produced (errors receives null).
HRESULT D3DXCleanMesh(D3DXCLEANTYPE cleanType, ID3DXMesh* in, const uint32_t* adjacencyIn, ID3DXMesh** out,
                      uint32_t* adjacencyOut, ID3DXBuffer** errors);

// A copy of in reduced towards minValue faces (option D3DXMESHSIMP_FACE; the vertex form is
// not served). Faces are grouped by attribute in ascending order and the target is shared
// over the groups by their face counts; each group is simplified with its border fixed.
// The result has one attribute-table entry per group that kept faces and only the
// vertices its faces use. The adjacency must be given; the weights are not used. Needs a
// float3 POSITION (index 0) element.
HRESULT D3DXSimplifyMesh(ID3DXMesh* in, const uint32_t* adjacency, const D3DXATTRIBUTEWEIGHTS* attributeWeights,
                         const float* vertexWeights, uint32_t minValue, uint32_t options, ID3DXMesh** out);
