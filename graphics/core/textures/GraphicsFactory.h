#pragma once
// The graphics resource factory (factory type 0xAF4FFA27): turns records of the resource
// database into the renderer's resources and back. Types served, in this order:
//   0x2F4E681B object arena          read and written (ObjectArenaResource.h)
//   0x2F4E681C raster                from a raster record (RasterRecord.h), a PNG image file
//                                    (0x2F7D0004, decoded to 32 bits per pixel), the first
//                                    raster of an arena record, a DDS file (0x17952E6C) or a
//                                    key only (0x17639120: nothing read, no raster); written as
//                                    a raster record
//   0x046194D0 PNG export with alpha, 0x065EA4EC without: written only (cImageExport)
//   0x2F7D0004 PNG image file, 0x17952E6C DDS file, 0x17639120 key only (source types only)
//   0x00E6BCE5 game model (GameModel.h), read and written with the neighbours of
//              SetModelContext; also built from geometry text (0x268CF698)
//   0x268CF698 geometry text (a source type only)
//   0x01C135DA game mesh list through the game readers; without them the description list
//              (DescriptionList.h) through the hooks of SetDescriptionListHooks
//   0x02CB4F2F table record (TableRecord.h), read only
//   0x72047DE2 relocatable game model, through the game readers
// The game's own formats (DDS, geometry text, mesh lists, relocatable models) are read by the
// game readers that the client's start-up installs (SetGameReaders); without them those
// types are not read.
// Asynchronous loads of game models run as one job in steps: the version and dependency list
// read on the loading runner, every dependency requested (waiting for requests in flight) on
// the job threads, the rest of the record copied into memory on the loading runner, the body
// read on the main thread. Raster records, PNG and DDS files and arena images are read on the
// loading runner and made on the main thread; a key-only raster reads nothing; a raster from
// an arena waits for the arena's own request; relocatable models, models from geometry text
// and mesh or description lists are copied into memory on the loading runner under the
// factory's read lock (shared with game models) and read on the main thread, a relocatable
// model's textures loaded on the main thread once the lock is let go. The table record takes the request manager's path.

#include "app/resources/IResourceFactory.h"
#include "graphics/core/textures/GameModel.h"
#include "graphics/core/textures/ImageData.h"
#include "Core/AxlKernel/memory/RefCountTemplate.h"

class cJobSerializer;
namespace tz::graphics {
struct Raster;
struct RenderStateBlock;
}

#include <vector>

#include <cstdint>

inline constexpr uint32_t kGraphicsFactoryType = 0xAF4FFA27;
inline constexpr uint32_t kPngImageExportType = 0x046194D0;
inline constexpr uint32_t kPngImageExportNoAlphaType = 0x065EA4EC;
inline constexpr uint32_t kPngImageFileType = 0x2F7D0004;
inline constexpr uint32_t kGameModelType = 0x00E6BCE5;
inline constexpr uint32_t kDescriptionListType = 0x01C135DA;
inline constexpr uint32_t kGameMeshListType = 0x01C135DA;
inline constexpr uint32_t kDdsFileType = 0x17952E6C;
inline constexpr uint32_t kKeyOnlyRasterType = 0x17639120;
inline constexpr uint32_t kGeometryTextType = 0x268CF698;
inline constexpr uint32_t kRelocatableModelType = 0x72047DE2;
// Posted (no parameters) when an image export has been written.
inline constexpr uint32_t kMsgImageExportWritten = 0x04755BCF;

// An image to export as PNG: 32-bit pixels (rows of width x 4 bytes, first row at the top),
// and, when marked, the two key words written as the file's comment "0x%08x:0x%08x".
class cImageExport final : public cImageData
{
public:
    cImageExport() : cImageData(2) {}
    uint32_t mKeyWords[2] = {};
    bool mMark = false;

private:
    ~cImageExport() override = default;
};

// The reader and writer of description lists. They resolve material references through the
// materials of the factory's model context (null: none).
struct DescriptionListHooks
{
    // The empty object for the type, one reference; null when the type is not served.
    IResourceObject* (*create)(uint32_t type) = nullptr;
    bool (*read)(Zo::IO::IStream* stream, IResourceObject* object, uint32_t type,
                 IGameModelMaterials* materials) = nullptr;
    bool (*write)(IResourceObject* object, Zo::IO::IStream* stream, uint32_t type,
                  IGameModelMaterials* materials) = nullptr;
};

// The game's readers, which the graphics core cannot link: installed once by the client's
// start-up for every factory of the process. A null entry leaves its type unread.
struct GameReaderHooks
{
    // The empty relocatable model, one reference.
    IResourceObject* (*createModel)() = nullptr;
    bool (*readModel)(Zo::IO::IStream* stream, IResourceObject* model, const Zo::ResourceKey& key,
                      const GameModelContext& context) = nullptr;
    // Loads the model's textures not loaded yet.
    void (*loadModelTextures)(IResourceObject* model, const GameModelContext& context) = nullptr;
    // A DDS file in two halves: parsed into staging (any thread; null on a bad file), then the
    // raster made of it (the main thread; the staging consumed; true with a null raster for a
    // volume texture). discardDds frees staging that is not used.
    void* (*parseDds)(Zo::IO::IStream* stream) = nullptr;
    bool (*createDds)(void* staging, tz::graphics::Raster** raster) = nullptr;
    void (*discardDds)(void* staging) = nullptr;
    // A game model built from geometry text.
    bool (*importGeometry)(Zo::IO::IStream* stream, cGameModel& model, const GameModelContext& context) = nullptr;
    // The empty mesh list, one reference; its reader and writer.
    IResourceObject* (*createMeshList)() = nullptr;
    bool (*readMeshList)(Zo::IO::IStream* stream, IResourceObject* list, IGameModelMaterials* materials) = nullptr;
    bool (*writeMeshList)(IResourceObject* list, Zo::IO::IStream* stream, IGameModelMaterials* materials) = nullptr;
};

class cGraphicsFactory final : public Zo::tCounted<IResourceFactory>
{
public:
    static constexpr uint32_t kTypeCount = 12;

    // The game readers of every factory (empty hooks take them away).
    static void SetGameReaders(const GameReaderHooks& hooks);
    static GameReaderHooks GetGameReaders();
    // The type ids in order (kTypeCount of them).
    static const uint32_t* TypeIds();

    cGraphicsFactory();
    ~cGraphicsFactory() override;

    int32_t GetRefCount() override { return RefCount(); }
    // Registers the raster object type with the platform core, the five source types of
    // rasters and the two of game models with the resource manager, and listens to the resource cache for arenas: one
    // entered is registered with the model context's texture manager; one that leaves is
    // unregistered and the context's materials let go of its container.
    bool Initialize() override;
    bool Shutdown() override;
    uint32_t GetFactoryType() const { return kGraphicsFactoryType; }
    bool CreateResource(IDatabaseRecord* record, IResourceObject** object, void* parameters,
                        uint32_t requestedType) override;
    bool ReadResource(IDatabaseRecord* record, IResourceObject* object, void* parameters,
                      uint32_t requestedType) override;
    bool WriteResource(IResourceObject* object, IDatabaseRecord* record, void* parameters, uint32_t type) override;
    // The load as a chain of jobs (the request, tied to its last job, in request); false for
    // the table record and unknown types, a source type CanConvert refuses, types whose reader
    // is not installed, or without a job manager or request manager.
    bool StartAsyncCreate(void** request, void* hint, IDatabaseRecord* record, void* parameters, uint32_t type,
                          const Zo::ResourceKey* key) override;
    // 12 without an array; the twelve types with room for them; 0 (nothing copied) with less.
    uint32_t GetTypeIds(uint32_t* types, uint32_t capacity) override;
    // Whether a record stored as storedType is read as requestedType in another form: rasters
    // from an arena, a raster record, a key only, a DDS or a PNG file, and game models from
    // their record or from geometry text.
    bool CanConvert(uint32_t storedType, uint32_t requestedType) override;
    bool CanRead(uint32_t requestedType, uint32_t storedType) { return CanConvert(storedType, requestedType); }

    // The job lock that lets one game model read its record at a time.
    cJobSerializer* GetReadLock() const { return mReadLock; }
    void SetDescriptionListHooks(const DescriptionListHooks& hooks) { mDescriptionHooks = hooks; }
    const DescriptionListHooks& GetDescriptionListHooks() const { return mDescriptionHooks; }
    void SetModelContext(const GameModelContext& context) { mModelContext = context; }
    const GameModelContext& GetModelContext() const { return mModelContext; }

    // The pieces, for callers that hold a stream rather than a record.
    // A raster from a PNG file decoded to 32 bits per pixel (one level, A8R8G8B8); null for
    // another depth or a bad file. The image reader holds a reference to the stream while it
    // reads: the stream must be reference counted (not on the stack).
    static tz::graphics::Raster* ReadPngRaster(Zo::IO::IStream* stream);
    // Its two halves: the pixels decoded (rows of width x 4 bytes; any thread), and the
    // raster made of them (the main thread).
    static bool DecodePng(Zo::IO::IStream* stream, uint32_t& width, uint32_t& height, std::vector<uint8_t>& pixels);
    static tz::graphics::Raster* CreatePngRaster(uint32_t width, uint32_t height, const std::vector<uint8_t>& pixels);
    // Writes the image as PNG (alpha bits 8 for kPngImageExportType, else 0) and posts
    // kMsgImageExportWritten. Writing an export resource does the same on the job threads
    // (class kJobClassGeneral) when there is a job manager, holding the record open until the
    // job has written it and closed it; the message follows the close.
    static bool WritePngExport(const cImageExport& image, Zo::IO::IStream* stream, uint32_t type);
    // The same without the message.
    static bool EncodePngExport(const cImageExport& image, Zo::IO::IStream* stream, uint32_t type);
    // Whether the image has a size and all of its pixels.
    static bool ExportFits(const cImageExport& image);
    // The normal and specular placeholders in a live render-state block: for stages 1, 2
    // and 3, while the block's texture bit of each is set in order, the stage's raster is
    // added to replaced (at most 16 entries, none twice) and the stage is bound to normal,
    // specular and none. While an arena loads with the placeholders on (App property 76),
    // the factory's callback for render-state blocks does this after the block's own load,
    // and its callback for rasters makes no device texture for a raster already replaced.
    static void BindStagePlaceholders(tz::graphics::RenderStateBlock* block, tz::graphics::Raster* normal,
                                      tz::graphics::Raster* specular, std::vector<tz::graphics::Raster*>& replaced);
    // The first raster of the arena record (the arena fetched through the resource manager,
    // cache class 2, or read from the record when there is none); owner gets the arena
    // resource with one reference.
    static tz::graphics::Raster* ReadArenaRaster(IDatabaseRecord* record, IResourceObject** owner);

private:
    // The empty object for the type; null for types not served.
    IResourceObject* MakeEmpty(uint32_t type);
    bool ReadInto(IDatabaseRecord* record, IResourceObject* object, uint32_t type);

public:
    // Reads a record's bytes (the stream, stored as storedType) into an object made by
    // CreateEmpty for type: what the synchronous read and the copies of asynchronous loads
    // share. Not for arena rasters.
    bool ReadFromStream(Zo::IO::IStream* stream, uint32_t storedType, IResourceObject* object, uint32_t type);
    IResourceObject* CreateEmpty(uint32_t type) { return MakeEmpty(type); }

private:

    cJobSerializer* mReadLock = nullptr;
    DescriptionListHooks mDescriptionHooks;
    GameModelContext mModelContext;
    bool mInitialized = false;
};
