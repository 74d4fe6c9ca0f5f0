/*
 * Takes the place of a real pipeline in scene tests: rendering, activation and layers do nothing
 * or give a fixed answer, while options and custom functions are kept in public members for a test
 * to inspect or call.
 */
#pragma once
// A render pipeline that records the options set on it and the functions of its "Custom"
// table, for publishing in the material manager under a name id.

#include "graphics/renderers/pipeline/IGameRenderPipeline.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

class RecordingPipeline final : public RenderPipeline::IGameRenderPipeline
{
public:
    int32_t AddRef() override { return ++mRefs; }
    // Counts without ever deleting, so the test owns the object and may keep it on the stack or as
    // a member.
    int32_t Release() override { return --mRefs; }
    Materials::IRenderPipeline* Merge(Materials::IRenderPipeline* newer) override { return newer; }
    bool Write(Zo::IO::IStream*) override { return false; }
    void Render(uint32_t, uint32_t, IViewer* const*, FrameStatistics*) override {}
    void Activate(cRenderer*, int32_t, int32_t) override {}
    void Deactivate() override {}
    void SetCustomLayer(const char*, IRenderLayer*) override {}
    void SetCustomFunction(const char* name, RenderPipeline::tCustomFunction function, void* context) override
    {
        mCustom[name] = {function, context};
    }
    void ClearCustom(const char* name) override { mCustom.erase(name); }
    bool IsActive() override { return true; }
    bool GetOptionFlag(uint32_t id) override { return GetOption(id); }
    bool GetOption(uint32_t id) override
    {
        bool value = false;
        // Runs through the whole list so that the latest setting wins: true followed by false
        // gives false. An option that was never set reads as false.
        for (const auto& [option, on] : mSet)
            if (option == id)
                value = on;
        return value;
    }
    void SetOption(uint32_t id, bool value) override { mSet.emplace_back(id, value); }
    void ListOptions(std::vector<std::string>&, std::vector<uint32_t>&) override {}
    bool GetAddOn(uint32_t&, uint32_t) override { return false; }
    const char* GetName() override { return "recording"; }

    int32_t mRefs = 0;
    // A history in call order, with repeats kept, so a test can check the sequence as well as the
    // final value.
    std::vector<std::pair<uint32_t, bool>> mSet;
    std::map<std::string, std::pair<RenderPipeline::tCustomFunction, void*>> mCustom;
};
