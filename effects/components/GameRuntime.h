#pragma once
// The game component (type 11): tells the game that something happened. When it starts and,
// optionally, when it stops it sends its description's message with up to four values, a
// text, the effect's transform and a target object (override kind 1), and it can send the
// fixed notifications 0x0E7A8471 to 0x0E7A8474; with a duration above 0 it stops itself once
// that time is exceeded. No visual output.

#include "effects/IComponent.h"
#include "effects/components/SmallDescriptions.h"

#include "graphics/core/maths/Transform.h"

namespace Plexa
{

class cGameRuntime final : public IComponent
{
public:
    static constexpr uint32_t kStartNotice = 0x0E7A8471;
    static constexpr uint32_t kStopNotice = 0x0E7A8472;
    static constexpr uint32_t kSecondStartNotice = 0x0E7A8473;
    static constexpr uint32_t kSecondStopNotice = 0x0E7A8474;
    enum eFlag : uint32_t
    {
        kNoticeA = 0x1,
        kNoticeB = 0x2,
        kNoticeC = 0x4,
        kMessageAtStart = 0x8,
        kMessageAtStop = 0x10,
        kFirstValue = 0x20, // 0x40, 0x80, 0x100: the second to fourth
        kText = 0x200,
    };

    explicit cGameRuntime(const GameDescription* description) : mDescription(description) {}

    void Attach(cEffectsWorld* world, cEffectsManager* resources, const EffectParams* parameters) override;
    void Start(int32_t value) override;
    void Stop(int32_t value) override;
    bool IsActive() const override { return mRunning; }
    void Update(float dt, float strength, FrameStatistics* statistics) override;
    void SetTransforms(const Transform& local, const Transform& parent) override;
    bool SetObjectParam(int32_t id, void* object) override;

    const GameDescription* mDescription;
    bool mRunning = false;
    float mElapsed = 0.0f;
    Transform mTransform;
    void* mTarget = nullptr; // not counted

private:
    void SendMessage() const;
    static void SendNotice(uint32_t id, int32_t value);
};

// Fills entry 11's run-time object.
void RegisterGameRuntimeType();

} // namespace Plexa
