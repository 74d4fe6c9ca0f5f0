#pragma once
// Flat-colour drawing for the headless device tests: a position-only vertex shader that
// multiplies by the drawn model's world matrix and the viewer's view-projection, a pixel shader
// of one colour, installed as the current pipeline, with a render state that draws both faces
// of triangle lists; and the tests' camera. One drawing at a time (the pipeline is global).

#include <cstdint>

class IDirect3DDevice9;
class cViewer;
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
