/*
 * Stands in for the preview world by turning calls into text lines and answering queries from
 * fields the test sets beforehand. AddInstance hands out an id and puts it in a set;
 * RemoveInstance and Shutdown take ids out, and the position, model and animation calls consult
 * that set to decide success. Position, state and busy answers are shared by all instances. A test
 * drives the code under test, then filters the log with Lines or reads the fields.
 */
#pragma once
// A preview world for the editor mode's tests: every call is logged as one line, in order;
// instances are numbered from 10 and their state, busy answer and position are plain fields.
// The models shown (by instance) and the draws are kept beside the log.

#include "editor/ui/IEditorPreviewWorld.h"

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace editormodetest {

class cRecordingPreviewWorld final : public IEditorPreviewWorld
{
public:
    // The count starts at 0 and Release does not delete at 0, so whoever creates the object keeps
    // ownership and can read the log after the last Release.
    int32_t AddRef() override { return ++mRefCount; }
    int32_t Release() override { return --mRefCount; }

    void Init(bool preload) override { Log("init " + std::to_string(preload)); }
    void Shutdown() override
    {
        Log("shutdown");
        // The log, the shown models and the next id survive, so ids handed out after a shutdown
        // continue the old numbering.
        mInstances.clear();
    }
    uint32_t AddInstance(cEditorModel*, bool shown, bool clone, bool saved) override
    {
        const uint32_t id = mNextId++;
        Log("add " + std::to_string(id) + " shown " + std::to_string(shown) + " clone " + std::to_string(clone) +
            " saved " + std::to_string(saved));
        mInstances.insert(id);
        return id;
    }
    void RemoveInstance(uint32_t id) override
    {
        Log("remove " + std::to_string(id));
        // An unknown id is still logged, and the entry in mShown stays, so a test can see what a
        // removed instance last showed.
        mInstances.erase(id);
    }
    bool HasInstance(uint32_t id) override { return mInstances.count(id) != 0; }
    void SetUpInstance(uint32_t id, uint32_t group, bool walk) override
    {
        char text[64];
        std::snprintf(text, sizeof text, "setup %u %08x walk %d", id, group, walk ? 1 : 0);
        Log(text);
    }
    void SetInstanceAnimation(uint32_t id, bool on) override
    {
        Log("animation " + std::to_string(id) + " " + std::to_string(on));
    }
    void PlaceInstance(uint32_t id, const float p[3]) override
    {
        char text[96];
        std::snprintf(text, sizeof text, "place %u %.3f %.3f %.3f", id, p[0], p[1], p[2]);
        Log(text);
    }
    void SetInstanceVisible(uint32_t id, bool visible) override
    {
        Log("visible " + std::to_string(id) + " " + std::to_string(visible));
    }
    void SetInstanceAnchor(uint32_t, const float*) override {}
    bool GetInstancePosition(uint32_t id, float out[3]) override
    {
        if (!HasInstance(id))
            return false;
        // PlaceInstance logs its point without storing it here; the answer changes when the test
        // writes mPosition.
        for (int i = 0; i < 3; ++i)
            out[i] = mPosition[i];
        return true;
    }
    uint32_t GetInstanceState(uint32_t) override { return mState; }
    bool IsInstanceBusy(uint32_t) override { return mbBusy; }
    void SetInstanceEffectsShown(uint32_t id, bool shown) override
    {
        Log("effects " + std::to_string(id) + " " + std::to_string(shown));
    }
    void StartInstance(uint32_t id) override { Log("start " + std::to_string(id)); }
    void StopInstanceWalk(uint32_t id) override { Log("stop walk " + std::to_string(id)); }
    bool SetInstanceHeading(uint32_t id, float heading) override
    {
        char text[64];
        std::snprintf(text, sizeof text, "heading %u %.4f", id, heading);
        Log(text);
        return true;
    }
    bool ShowInstanceModel(uint32_t id, uint32_t instance, uint32_t group) override
    {
        if (!HasInstance(id))
            return false;
        // A later call for the same id replaces the earlier pair, and an unknown id leaves no
        // entry.
        mShown[id] = {instance, group};
        return true;
    }
    bool PlayInstanceAnimation(uint32_t id, uint32_t animationId) override
    {
        char text[64];
        std::snprintf(text, sizeof text, "play %u %08x", id, animationId);
        Log(text);
        // The line is logged before this check, so a refused call shows in the log too.
        return HasInstance(id);
    }
    void Render(uint32_t, IViewer* const* viewers) override
    {
        ++mRenders;
        // The first viewer alone is kept, and a null array counts as a render with no viewer.
        mpDrawnInto = viewers ? viewers[0] : nullptr;
    }
    bool HasAnimationObject() override { return true; }
    void SetAnimationObjectOn(bool on) override { Log("object " + std::to_string(on)); }
    void Update(float elapsedMs) override
    {
        char text[32];
        // Rounded to whole milliseconds: 33.4 gives "update 33".
        std::snprintf(text, sizeof text, "update %.0f", elapsedMs);
        Log(text);
    }

    void Log(const std::string& line) { mLog.push_back(line); }
    // The logged lines that start with one of the prefixes, in order.
    std::vector<std::string> Lines(std::initializer_list<const char*> prefixes) const
    {
        std::vector<std::string> out;
        for (const std::string& line : mLog)
            for (const char* prefix : prefixes)
                if (line.rfind(prefix, 0) == 0)
                {
                    // Leaving the inner loop here keeps a line that matches two prefixes from
                    // appearing twice. Prefixes are plain text, so "add 1" matches the lines of
                    // instances 10 and 11 alike.
                    out.push_back(line);
                    break;
                }
        return out;
    }

    int32_t mRefCount = 0;
    uint32_t mNextId = 10;
    std::set<uint32_t> mInstances;
    std::vector<std::string> mLog;
    uint32_t mState = 0;
    bool mbBusy = false;
    float mPosition[3] = {0, 0, 0};
    std::map<uint32_t, std::pair<uint32_t, uint32_t>> mShown; // instance, group
    int32_t mRenders = 0;
    IViewer* mpDrawnInto = nullptr;
};

} // namespace editormodetest
