#pragma once
// The game model (resource type 0x00E6BCE5): a model ready to draw. Its record, version 9
// (version 8 still read); words little-endian unless marked BE:
//   version; dependency list (BE count D, D keys of BE instance, group, type); geometry count
//   G; bounds (six floats: minimum x, y, z, maximum x, y, z); one float;
//   index buffers: count, each attribute word, index count N, bits (16 or 32), byte size
//     (bits x N / 8), indices;
//   vertex declarations: count, each element count E and E elements of 12 bytes;
//   vertex buffers: count, each declaration index, vertex count V, byte size (stride x V),
//     vertices;
//   geometries: G pairs (index-buffer index, vertex-buffer index);
//   materials: G ids, then the material manager's reference list;
//   material information: count M (written: at most G), each (version 9) a BE present flag
//     and, when present, a block: entry count, then per entry its shader-data id and either
//     a texture set (id 525: slot count up to 8, 16-byte slots each followed by the
//     texture's instance and group) or the payload of the id's registered size;
//   pairs: count P (written: at most G), P pairs of words;
//   attachments: count, each two 56-byte blocks, a word, a key (instance, type, group; type
//     0xFFFFFFFF: none), a has-records flag and then count K and K 160-byte records;
//   arena key (instance, type, group; type 0xFFFFFFFF: none).
// Every count is checked against the bytes left before anything is allocated for it.

#include "graphics/core/textures/GraphicsResource.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class cObjectArenaResource;
namespace Zo::IO {
class IStream;
}
namespace tz::graphics {
struct Geometry;
struct IndexBuffer;
struct VertexBuffer;
struct VertexDeclaration;
} // namespace tz::graphics
namespace Materials {
struct cMaterial;
class IMaterialContainer;
} // namespace Materials
class cMaterialInfo;
class cTextureManager;
class ICustomDrawableFactory;
class ResourceManager;

inline constexpr uint32_t kGameModelResourceType = 0x00E6BCE5;
inline constexpr uint32_t kGameModelVersion = 9;

// What a game model needs of the material manager (which implements it).
class IGameModelMaterials
{
public:
    virtual int32_t ReadMaterialReferences(Zo::IO::IStream* stream, uint32_t count, uint32_t* ids,
                                           std::vector<Materials::IMaterialContainer*>* containers,
                                           const Zo::ResourceKey* defaultKey) = 0;
    virtual int32_t WriteMaterialReferences(uint32_t count, uint32_t* ids, Zo::IO::IStream* stream,
                                            const Zo::ResourceKey* defaultKey) = 0;
    virtual void GetMaterials(uint32_t count, const uint32_t* ids, Materials::cMaterial** out) = 0;
    virtual void GetMaterialIds(uint32_t count, Materials::cMaterial* const* materials, uint32_t* out) const = 0;
    virtual int32_t CollectMaterialDependencies(uint32_t count, uint32_t* ids, std::vector<Zo::ResourceKey>& out,
                                                const Zo::ResourceKey* defaultKey) = 0;
    // The arena resource leaves the resource cache: the materials made from its compiled
    // states are unloaded and its container let go.
    virtual void ReleaseArenaContainer(const cObjectArenaResource* arena) { (void)arena; }
    // Whether a loaded material of the id exists (the game models fall back to
    // "InvalidMaterial" when not).
    virtual bool HasMaterial(uint32_t id)
    {
        (void)id;
        return false;
    }

protected:
    ~IGameModelMaterials() = default;
};

// Where a model's reads and writes find their neighbours; a null one is skipped (no
// material references, no textures, no attached resources).
struct GameModelContext
{
    IGameModelMaterials* materials = nullptr;
    cTextureManager* textures = nullptr;
    ResourceManager* resources = nullptr;
    // The normal and specular placeholders replace model textures (App property 76).
    bool placeholders = false;
};

class cGameModel : public cGraphicsResource
{
public:
    static constexpr uint32_t kCacheClass = 4;

    struct Attachment
    {
        std::array<uint8_t, 56> mBlock0{};
        std::array<uint8_t, 56> mBlock1{};
        uint32_t mWord = 0;
        IResourceObject* mResource = nullptr; // one reference
        // The 160-byte records (16-byte aligned), or none.
        std::shared_ptr<std::vector<std::array<uint8_t, 160>>> mRecords;
    };

    cGameModel();

    // Destroys the geometries and buffers and drops everything else.
    void Reset();
    // This model for kGameModelResourceType, else null.
    void* QueryInterface(uint32_t type) override { return type == kGameModelResourceType ? this : nullptr; }

    std::vector<tz::graphics::Geometry*> mGeometries;
    std::vector<tz::graphics::IndexBuffer*> mIndexBuffers;
    std::vector<tz::graphics::VertexBuffer*> mVertexBuffers;
    std::vector<tz::graphics::VertexDeclaration*> mDeclarations;
    std::vector<Materials::cMaterial*> mMaterials;
    std::vector<std::array<uint32_t, 2>> mPairs; // per geometry: first palette entry, bone count
    std::vector<cMaterialInfo*> mMaterialInfo; // one reference each; entries may be null
    std::vector<Attachment> mAttachments;
    float mBoundsMin[3];
    float mBoundsMax[3];
    float mScale = 1.0f; // the radius: the distance of the farthest position from the origin
    IResourceObject* mArena = nullptr; // one reference, or null
    IResourceObject* mKDTree = nullptr; // the triangle KD-tree resource: one reference, or null
    ICustomDrawableFactory* mDrawableFactory = nullptr; // not owned; makes each instance's drawable
    std::shared_ptr<void> mDrawableFactoryOwner; // keeps a factory made for this model alive, or empty

protected:
    ~cGameModel() override;
};

// The model layer's name for a game model.
using cCompiledModel = cGameModel;

// The version and the dependency list; false for a version other than 8 or 9 or a list
// longer than the stream.
bool ReadModelDependencies(Zo::IO::IStream* stream, uint32_t& version, std::vector<Zo::ResourceKey>* keys);
// The body after the dependency list (the model is reset first).
bool ReadGameModel(Zo::IO::IStream* stream, cGameModel& model, const Zo::ResourceKey& key, uint32_t version,
                   const GameModelContext& context);
// Version, dependency list and body.
bool ReadGameModelRecord(Zo::IO::IStream* stream, cGameModel& model, const GameModelContext& context);
// One material information block; null on a bad block.
cMaterialInfo* ReadMaterialInfo(Zo::IO::IStream* stream, const GameModelContext& context);
bool WriteGameModel(cGameModel& model, Zo::IO::IStream* stream, const GameModelContext& context);

// The placeholder that replaces a model texture's key while App property 76 is set: groups
// with the top bits 01, bits 8-15 0x29 and bits 0-7 not zero, chosen by the letter in bits
// 16-23. Other keys come back unchanged.
Zo::ResourceKey MapPlaceholderTextureKey(const Zo::ResourceKey& key);
