#pragma once
// cEditorAnimRequest: an animation request of the editor mode for one creature of the editor's
// animation world: the creature id, the editor model, the animation id, a value, the delay in
// seconds before it plays, whether it loops, and the animation to fall back on (kNoFallback:
// none). Reference counted (tag "OV_Editor").

#include "Core/AxlKernel/messaging/MessageRC.h"

#include <cstdint>

class cEditorModel;

class cEditorAnimRequest final : public Zo::Messaging::MessageRC
{
public:
    static constexpr uint32_t kNoFallback = 0xFFFFFFFFu;

    uint32_t mCreatureId = 0;
    void* mpUnused = nullptr;
    cEditorModel* mpModel = nullptr;
    uint32_t mAnimationId = 0;
    uint32_t mValue = 0;
    float mDelay = 0.0f;
    bool mLoop = false;
    uint32_t mFallbackId = kNoFallback;
};
