#pragma once
// An editor UI animator for tests: records every track it is asked to start, and stands in the
// editor singleton slot for its life.

#include "editor/model/EditorSingletons.h"
#include "ui/windows/IEditorUIAnimator.h"

#include <cstdint>
#include <vector>

class RecordingUIAnimator final : public IEditorUIAnimator
{
public:
    struct Track
    {
        EditorInstance* mpInstance;
        int32_t mParameter; // 0 for a morph channel track
        float mFrom;        // morph channel tracks only
        float mTo;
        float mDuration;    // instance tracks only
        int32_t mMode;
        uint32_t mChannel;
    };

    RecordingUIAnimator() : mPrevious(GetEditorUIAnimator()) { SetEditorUIAnimator(this); }
    ~RecordingUIAnimator() override { SetEditorUIAnimator(mPrevious); }
    RecordingUIAnimator(const RecordingUIAnimator&) = delete;
    RecordingUIAnimator& operator=(const RecordingUIAnimator&) = delete;

    void AnimateInstance(EditorInstance* instance, int32_t parameter, float target, float duration,
                         int32_t mode) override
    {
        mTracks.push_back({instance, parameter, 0, target, duration, mode, 0});
    }
    void AnimateMorphChannel(EditorInstance* instance, IEditorModelWorld*, uint32_t channel, float from, float to,
                             int32_t mode) override
    {
        mTracks.push_back({instance, 0, from, to, 0, mode, channel});
    }

    std::vector<Track> mTracks;

private:
    IEditorUIAnimator* mPrevious;
};
