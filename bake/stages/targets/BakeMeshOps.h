#pragma once
// The bake render's mesh operations over the mesh library.

#include "bake/stages/render/BakeMeshOps.h"

namespace BakeRender {

const sBakeMeshOps& MeshLibraryOps();

} // namespace BakeRender
