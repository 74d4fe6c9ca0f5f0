// Geometry text from arbitrary bytes: parsed, and imported as a game model on the headless
// device.

#include "fuzz/FuzzHeadlessDevice.h"

#include "graphics/core/textures/GameModel.h"
#include "graphics/renderers/resources/GeometryImport.h"
#include "graphics/renderers/resources/PGeometry.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 18) || !OpenFuzzDevice())
        return 0;
    const auto* text = reinterpret_cast<const char*>(data);
    std::vector<PGeometry::Vertex> vertices;
    std::vector<uint16_t> indices;
    std::vector<uint8_t> materials;
    PGeometry::ReadPGeometry(text, size, vertices, indices, materials);
    auto* model = new cGameModel;
    model->AddRef();
    GeometryImport::ImportGeometryText(text, size, *model, {});
    model->Release();
    return 0;
}
