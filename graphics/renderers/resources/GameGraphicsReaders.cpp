/*
 * Wraps the readers for models, DDS files and mesh lists in plain functions and hands them to the
 * graphics factory as one hook table. A create hook returns a new object with a reference already
 * taken, and the matching read hook casts it back to its concrete type before filling it. DDS
 * loading passes an untyped staging pointer from ParseDds to either CreateDds or DiscardDds; both
 * free it, so only one of them may receive it.
 */
#include "graphics/renderers/resources/GameGraphicsReaders.h"

#include "graphics/renderers/resources/DdsSurface.h"
#include "graphics/renderers/resources/GameMeshes.h"
#include "graphics/renderers/resources/GameModelReader.h"
#include "graphics/renderers/resources/GeometryImport.h"

#include "graphics/core/textures/GraphicsFactory.h"
#include "graphics/mesh/instance/ModelArenaMeshes.h"

namespace GameGraphicsReaders {

namespace {

IResourceObject* CreateModel()
{
    auto* model = new cGameModelAsset;
    model->AddRef();
    return model;
}

bool ReadModel(Zo::IO::IStream* stream, IResourceObject* object, const Zo::ResourceKey& key,
               const GameModelContext& context)
{
    // A null object or one of another type yields false before anything is read from the stream.
    auto* model = dynamic_cast<cGameModelAsset*>(object);
    return model && GameModelReader::ReadGameModelBuffer(stream, *model, key, context);
}

void LoadModelTextures(IResourceObject* object, const GameModelContext& context)
{
    if (auto* model = dynamic_cast<cGameModelAsset*>(object))
        GameModelReader::LoadLevelModelTextures(*model, context);
}

void* ParseDds(Zo::IO::IStream* stream)
{
    auto* staging = new DdsStaging;
    // A refused file frees its staging here, so a null result leaves the caller nothing to
    // discard.
    if (!ReadDdsBuffer(stream, *staging)) {
        delete staging;
        return nullptr;
    }
    return staging;
}

bool CreateDds(void* staging, tz::graphics::Raster** raster)
{
    auto* dds = static_cast<DdsStaging*>(staging);
    // Starts null so that *raster is written on each path, even when staging is null.
    tz::graphics::Raster* made = nullptr;
    const bool ok = dds && CreateRasterFromDds(*dds, made);
    delete dds;
    *raster = made;
    return ok;
}

void DiscardDds(void* staging)
{
    // The cast back matters: deleting through void* would not run the destructor that frees the
    // data vector.
    delete static_cast<DdsStaging*>(staging);
}

IResourceObject* CreateMeshList()
{
    auto* list = new cMeshListResource;
    list->AddRef();
    return list;
}

bool ReadMeshList(Zo::IO::IStream* stream, IResourceObject* object, IGameModelMaterials* materials)
{
    auto* list = dynamic_cast<cMeshListResource*>(object);
    return list && GameMeshes::ReadGameMeshes(stream, *list, materials);
}

bool WriteMeshList(IResourceObject* object, Zo::IO::IStream* stream, IGameModelMaterials* materials)
{
    auto* list = dynamic_cast<cMeshListResource*>(object);
    return list && GameMeshes::WriteGameMeshes(*list, stream, materials);
}

} // namespace

void Install()
{
    GameReaderHooks hooks;
    hooks.createModel = &CreateModel;
    hooks.readModel = &ReadModel;
    hooks.loadModelTextures = &LoadModelTextures;
    hooks.parseDds = &ParseDds;
    hooks.createDds = &CreateDds;
    hooks.discardDds = &DiscardDds;
    hooks.importGeometry = &GeometryImport::ImportGeometryModel;
    hooks.createMeshList = &CreateMeshList;
    hooks.readMeshList = &ReadMeshList;
    hooks.writeMeshList = &WriteMeshList;
    cGraphicsFactory::SetGameReaders(hooks);
}

void Remove()
{
    cGraphicsFactory::SetGameReaders(GameReaderHooks{});
}

bool Installed()
{
    // One hook stands for the whole table, because Install and Remove replace all of them in a
    // single call.
    return cGraphicsFactory::GetGameReaders().readModel != nullptr;
}

} // namespace GameGraphicsReaders
