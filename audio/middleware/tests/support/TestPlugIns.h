#pragma once
// Plug-in types for tests: a scripted source that plays a float table on n channels, and a
// recording processor whose init can fail, whose decay contribution is set from outside,
// and which logs its calls.

#include "audio/middleware/core/PlugIn.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace tz::audio::test {

// The log every test plug-in writes: "<tag>.init", "<tag>.release", "<tag>.destroy",
// "<tag>.process".
std::vector<std::string>& PlugInLog();

struct ScriptedSourceParams
{
    const float* table = nullptr; // frames x channels, interleaved
    uint32_t tableFrames = 0;
    uint8_t channels = 1;
    bool loop = false;             // the table repeats; else the source ends at its end
    int64_t endFrame = -1;         // the source ends at this frame (-1: never)
    uint32_t maxRun = 256;         // at most this many frames per call
    float sampleRate = 48000.0f;
    // Process calls (0-based) that report no data: one call per block unless maxRun splits it.
    std::set<uint32_t> noDataCalls;
    std::string tag = "source";
};

class ScriptedSource final : public core::PlugIn
{
public:
    explicit ScriptedSource(const core::PlugInHeader& header) : PlugIn(header) {}
    bool Init(const void* parameters);
    void Release() override;
    ~ScriptedSource() override;

    static core::PlugInDescriptor& Descriptor();

    ScriptedSourceParams mParams;
    int64_t mPosition = 0;
    uint32_t mCalls = 0;
    std::vector<int32_t> mWanted;   // frames each pull asked for
    std::vector<float> mRateScales; // the renderer's rate scale at each pull
};

struct RecorderParams
{
    std::string tag = "recorder";
    bool failInit = false;
    float decayFrames = 0.0f;
};

class Recorder final : public core::PlugIn
{
public:
    explicit Recorder(const core::PlugInHeader& header) : PlugIn(header) {}
    bool Init(const void* parameters);
    void Release() override;
    ~Recorder() override;

    static core::PlugInDescriptor& Descriptor();

    RecorderParams mParams;
    core::AttributeSlot mSlots[2] = {};
    uint32_t mProcessCalls = 0;
};

} // namespace tz::audio::test
