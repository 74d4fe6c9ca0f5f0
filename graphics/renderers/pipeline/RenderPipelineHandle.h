#pragma once
// The reference-counted handle of a Lua render pipeline, published in the material manager's
// table of named render objects. It holds its pipeline through the pipeline's count, so it
// stays safe when the script is registered again: it then acts on nothing. It has no stored
// form (Write answers false and the material manager does not save it).

#include "graphics/renderers/pipeline/IGameRenderPipeline.h"
#include "Core/AxlKernel/memory/RefCountTemplate.h"


namespace RenderPipeline {

class cLuaRenderPipeline;

class cRenderPipelineHandle final : public Zo::tCounted<IGameRenderPipeline>
{
public:
    explicit cRenderPipelineHandle(cLuaRenderPipeline* pipeline);

    // Keeps the newer handle.
    Materials::IRenderPipeline* Merge(Materials::IRenderPipeline* newer) override { return newer; }
    bool Write(Zo::IO::IStream*) override { return false; }
    bool HasStoredForm() const override { return false; }

    void Render(uint32_t flags, uint32_t renderType, IViewer* const* viewers, FrameStatistics* statistics) override;
    void Activate(cRenderer* renderer, int32_t width, int32_t height) override;
    void Deactivate() override;
    void SetCustomLayer(const char* name, IRenderLayer* layer) override;
    void SetCustomFunction(const char* name, tCustomFunction function, void* context) override;
    void ClearCustom(const char* name) override;
    bool IsActive() override;
    bool GetOptionFlag(uint32_t id) override;
    bool GetOption(uint32_t id) override;
    void SetOption(uint32_t id, bool value) override;
    void ListOptions(std::vector<std::string>& names, std::vector<uint32_t>& ids) override;
    bool GetAddOn(uint32_t& out, uint32_t id) override;
    const char* GetName() override;

    cLuaRenderPipeline* GetPipeline() const { return mPipeline; }

private:
    ~cRenderPipelineHandle() override;
    // The pipeline while it is alive, else null.
    cLuaRenderPipeline* Live() const;

    cLuaRenderPipeline* mPipeline;
};

} // namespace RenderPipeline
