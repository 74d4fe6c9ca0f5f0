#pragma once
// The built-in debug box (corners at +-1 around the model's origin) as a model instance drawn
// with one material, for tests that put models in a world on the headless device. Header-only:
// the test program links the mesh libraries itself.

#include "graphics/core/materials/Material.h"
#include "graphics/core/system/services/DebugModels.h"
#include "graphics/core/textures/GameModel.h"
#include "graphics/mesh/MeshBuilder.h"
#include "graphics/mesh/instance/ModelInstance.h"
#include "graphics/mesh/upload/GameModelMeshBuilder.h"
#include "graphics/mesh/upload/MeshUpload.h"

// One reference, the caller's; null when the mesh cannot be built.
inline cModelInstance* MakeDebugBoxInstance(Materials::cMaterial* material)
{
    cGameModelMeshBuilder builder{CreateMeshBuilder()};
    DebugModels::Box(builder, {-1, -1, -1}, {1, 1, 1});
    cMeshData* mesh = builder.Builder().GetMesh();
    if (!mesh)
        return nullptr;
    auto* model = new cGameModel;
    model->AddRef();
    OV::AddMeshToCompiledModel(mesh, *model, -1, nullptr, [material](uint32_t) { return material; });
    auto* instance = new cModelInstance;
    instance->AddRef();
    instance->InitFromModel(model);
    instance->radius = 1.8f;
    model->Release();
    return instance;
}
