#pragma once
// The relocatable game model ("bmdl", resource type 0x72047DE2): one little-endian image of a
// 32-byte header (header word 1, magic "bmdl", version 2, data offset, data size, reserved,
// relocated flag, relocation count N), N relocation entries and the data area. Every ref below
// is a 32-bit slot holding a data-area offset, listed in the relocation table (null: 0, not
// listed). The root block sits at data-area offset 0. Records, all sizes in bytes:
//   root 16        model ref, root words 1 (a ref when not 0), 2, 3 (a ref when not 0)
//   model 76       centre, pad, half extents, pad, name, value, then (count, ref) for
//                  materials, meshes, draw groups and named values, collision ref
//   material 44    name, parameter hash, flags (0x200 material select), parameters (count,
//                  ref), custom floats (count, ref), textures (count, ref), 8 unread
//   parameter 16   name ref, three words        texture 16   12 unread, texture id
//   mesh 68        centre, pad, half extents, pad, name, 8 unread, value, elements ref,
//                  vertices ref, 16-bit indices ref, vertex count, index count
//   element 8      stream word (0x00FF ends the list), unread, declaration type, unread,
//                  usage code, usage index
//   group 44       centre, pad, half extents, pad, mesh index, items (count, ref)
//   item 44        centre, pad, half extents, pad, material index, first index, index count
//   named value 8  name ref, value
//   collision 48   box min, box max, vertices (count, ref; three floats each), triangles
//                  (count, ref; four words each), nodes (count, ref)
//   node 24        kind (0 leaf), word A (axis / first leaf word), word B (left child /
//                  second leaf word), left bound, right child, right bound; a full binary
//                  tree stored depth first.

#include "Core/AxlKernel/memory/tRelativePointer.h"

#include <cstddef>
#include <cstdint>

namespace GameModelFormat {

inline constexpr uint32_t kResourceType = 0x72047DE2; // FNV-1 of "bmdl"
inline constexpr uint32_t kMagic = 0x6C646D62;        // "bmdl"
inline constexpr uint32_t kHeaderWord = 1;
inline constexpr uint32_t kVersion = 2;
inline constexpr uint16_t kElementEnd = 0x00FF;
inline constexpr uint32_t kMaterialSelectFlag = 0x200;

struct Header
{
    uint32_t headerWord;
    uint32_t magic;
    uint32_t version;
    uint32_t dataOffset;
    uint32_t dataSize;
    uint32_t reserved;
    uint32_t relocated;
    uint32_t relocationCount;
};

struct Box
{
    float centre[3];
    uint32_t pad0;
    float half[3];
    uint32_t pad1;
};

struct Root
{
    Zo::tRelativePointer<void> model;
    uint32_t word1;
    uint32_t word2;
    uint32_t word3;
};

struct Model
{
    Box box;
    Zo::tRelativePointer<char> name;
    uint32_t value;
    int32_t materialCount;
    Zo::tRelativePointer<void> materials;
    int32_t meshCount;
    Zo::tRelativePointer<void> meshes;
    int32_t groupCount;
    Zo::tRelativePointer<void> groups;
    int32_t namedValueCount;
    Zo::tRelativePointer<void> namedValues;
    Zo::tRelativePointer<void> collision;
};

struct Material
{
    Zo::tRelativePointer<char> name;
    uint32_t parameterHash;
    uint32_t flags;
    int32_t parameterCount;
    Zo::tRelativePointer<void> parameters;
    int32_t customFloatCount;
    Zo::tRelativePointer<float> customFloats;
    int32_t textureCount;
    Zo::tRelativePointer<void> textures;
    uint8_t unread[8];
};

struct Parameter
{
    Zo::tRelativePointer<char> name;
    uint32_t values[3];
};

struct Texture
{
    uint8_t unread[12];
    uint32_t textureId;
};

struct Mesh
{
    Box box;
    Zo::tRelativePointer<char> name;
    uint8_t unread[8];
    uint32_t value;
    Zo::tRelativePointer<void> elements;
    Zo::tRelativePointer<void> vertices;
    Zo::tRelativePointer<uint16_t> indices;
    uint32_t vertexCount;
    uint32_t indexCount;
};

struct Element
{
    uint16_t stream;
    uint16_t unread0;
    uint8_t type;
    uint8_t unread1;
    uint8_t usage;
    uint8_t usageIndex;
};

struct Group
{
    Box box;
    uint32_t meshIndex;
    int32_t itemCount;
    Zo::tRelativePointer<void> items;
};

struct Item
{
    Box box;
    uint32_t materialIndex;
    uint32_t firstIndex;
    uint32_t indexCount;
};

struct NamedValue
{
    Zo::tRelativePointer<char> name;
    uint32_t value;
};

struct Collision
{
    float boxMin[3];
    float boxMax[3];
    uint32_t vertexCount;
    Zo::tRelativePointer<float> vertices;
    uint32_t triangleCount;
    Zo::tRelativePointer<uint32_t> triangles;
    uint32_t nodeCount;
    Zo::tRelativePointer<void> nodes;
};

struct Node
{
    uint32_t kind;
    uint32_t wordA;
    uint32_t wordB;
    float leftBound;
    uint32_t rightChild;
    float rightBound;
};

static_assert(sizeof(Header) == 32 && offsetof(Header, dataOffset) == 12 && offsetof(Header, relocated) == 24 &&
              offsetof(Header, relocationCount) == 28);
static_assert(sizeof(Root) == 16 && offsetof(Root, word3) == 12);
static_assert(sizeof(Model) == 76 && offsetof(Model, name) == 32 && offsetof(Model, materialCount) == 40 &&
              offsetof(Model, meshes) == 52 && offsetof(Model, groups) == 60 && offsetof(Model, namedValues) == 68 &&
              offsetof(Model, collision) == 72);
static_assert(sizeof(Material) == 44 && offsetof(Material, parameterCount) == 12 &&
              offsetof(Material, customFloatCount) == 20 && offsetof(Material, textures) == 32);
static_assert(sizeof(Parameter) == 16 && sizeof(Texture) == 16 && offsetof(Texture, textureId) == 12);
static_assert(sizeof(Mesh) == 68 && offsetof(Mesh, name) == 32 && offsetof(Mesh, value) == 44 &&
              offsetof(Mesh, elements) == 48 && offsetof(Mesh, indices) == 56 && offsetof(Mesh, indexCount) == 64);
static_assert(sizeof(Element) == 8 && offsetof(Element, type) == 4 && offsetof(Element, usage) == 6);
static_assert(sizeof(Group) == 44 && offsetof(Group, meshIndex) == 32 && offsetof(Group, items) == 40);
static_assert(sizeof(Item) == 44 && offsetof(Item, materialIndex) == 32 && offsetof(Item, indexCount) == 40);
static_assert(sizeof(NamedValue) == 8);
static_assert(sizeof(Collision) == 48 && offsetof(Collision, vertexCount) == 24 && offsetof(Collision, nodes) == 44);
static_assert(sizeof(Node) == 24 && offsetof(Node, rightChild) == 16);

// The graphics core's vertex element kind of a usage code; -1 for codes of 8 and above.
int32_t ElementKind(uint8_t usage);

} // namespace GameModelFormat
