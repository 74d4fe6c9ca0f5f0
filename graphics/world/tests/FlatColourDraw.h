#pragma once
// Flat-colour drawing for the headless device tests: a position-only vertex shader that
// multiplies by the drawn model's world matrix and the viewer's view-projection, a pixel shader
// of one colour, installed as the current pipeline, with a render state that draws both faces
// of triangle lists; and the tests' camera. One drawing at a time (the pipeline is global).

#include <cstdint>

class IDirect3DDevice9;
class cPropertyList;
class cViewer;
struct HeadlessDevice;
namespace Materials {
struct cMaterial;
}
namespace tz::graphics {
struct RenderStateBlock;
}

// Compiles the shaders (colour: an HLSL float4, e.g. "float4(1, 0, 1, 1)") and installs the
// pipeline; false when a shader cannot be made. The block is the state for the materials.
bool StartFlatColourDraw(IDirect3DDevice9* device, const char* colour);
tz::graphics::RenderStateBlock* FlatColourState();
void StopFlatColourDraw();

// At the origin looking along +y with z up; 90 degrees vertically over the window's aspect;
// clips 1 and 100; level distances 50, 60, 100 and 200.
bool StartTestViewer(cViewer& viewer, uint32_t width, uint32_t height);

// A model scene of the headless device: the device on Vulkan with its back buffer attached, the
// engine's shader data registered, the flat-colour drawing started in the colour, and the
// material drawing its first pass with the flat colour's state; the App properties the model
// worlds draw by (5: they draw) set. False when the device or the shaders cannot be made.
// StopFlatColourScene undoes it.
bool StartFlatColourScene(HeadlessDevice& headless, const char* colour, Materials::cMaterial& material);
void StopFlatColourScene(HeadlessDevice& headless);
// A model's description (instance, group): one level of detail, the mesh (lodInstance, 0,
// group). A new list, no reference taken, for the test's property store.
cPropertyList* MakeOneLevelDescription(uint32_t instance, uint32_t group, uint32_t lodInstance);
