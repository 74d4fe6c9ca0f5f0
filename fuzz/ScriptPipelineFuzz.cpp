// Stored render pipelines from data: reading any bytes stays inside them, and a pipeline
// that reads writes bytes that read back and write the same bytes again. Material 512 is
// loaded, so set-material and draw-quad commands can name it.
#include "graphics/core/materials/MaterialManager.h"
#include "graphics/core/materials/ScriptRenderer.h"

#include "Core/AxlKernel/io/MemoryStream.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

std::string Written(Materials::cScriptRenderer* pipeline)
{
    Zo::IO::MemoryStream out;
    out.SetOption(Zo::IO::MemoryStream::kOptionResizable, 1.0f);
    if (!pipeline->Write(&out))
        std::abort();
    const char* data = static_cast<const char*>(out.GetData());
    return data ? std::string(data, out.GetSize()) : std::string();
}

bool Read(Materials::cScriptRenderer* pipeline, const void* data, size_t size)
{
    Zo::IO::MemoryStream in;
    in.SetOption(Zo::IO::MemoryStream::kOptionResizable, 1.0f);
    if (size)
        in.Write(data, uint32_t(size));
    in.SetPosition(0);
    return pipeline->Read(&in);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 200000)
        return 0;
    using namespace Materials;
    static cMaterialManager* materials = [] {
        auto* m = new cMaterialManager();
        static int state;
        m->GetDynamicMaterialId(&state, nullptr);
        return m;
    }();
    ScriptRendererEnvironment().mMaterials = materials;
    auto* pipeline = new cScriptRenderer();
    if (Read(pipeline, data, size))
    {
        const std::string first = Written(pipeline);
        auto* again = new cScriptRenderer();
        if (!Read(again, first.data(), first.size()) || Written(again) != first)
            std::abort();
        again->Release();
    }
    pipeline->Release();
    return 0;
}
