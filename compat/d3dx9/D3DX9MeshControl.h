#pragma once
// Between the two halves of the layer: the mesh half's controls cleared by Reset.

namespace compat::d3dx9 {

void ResetMeshControls();

} // namespace compat::d3dx9
