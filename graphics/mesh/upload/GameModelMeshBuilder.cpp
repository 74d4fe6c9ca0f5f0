/*
 * Puts a cMeshBuilder behind the renderer's builder interface: the factory wraps a fresh builder,
 * registration hands that factory on, and conversion adds the built mesh to a model.
 */
#include "graphics/mesh/upload/GameModelMeshBuilder.h"

#include "graphics/core/system/services/DebugModels.h"
#include "graphics/core/textures/GameModel.h"
#include "graphics/mesh/upload/MeshUpload.h"

#include <new>

bool cGameModelMeshBuilder::ConvertToModel(cGameModel* model, int32_t streamIndex, int32_t)
{
    cMeshData* mesh = mBuilder->GetMesh();
    if (!mesh || !model)
        return false;
    OV::AddMeshToCompiledModel(mesh, *model, streamIndex, nullptr);
    return true;
}

IMeshBuilder* CreateGameModelMeshBuilder()
{
    cMeshBuilder* builder = CreateMeshBuilder();
    if (!builder)
        return nullptr;
    IMeshBuilder* wrapper = new (std::nothrow) cGameModelMeshBuilder(builder);
    // No wrapper exists to release the builder in its destructor, so its reference is dropped
    // here.
    if (!wrapper)
        builder->Release();
    return wrapper;
}

void RegisterMeshBuilder()
{
    RegisterMeshBuilderCreator(CreateGameModelMeshBuilder);
}
