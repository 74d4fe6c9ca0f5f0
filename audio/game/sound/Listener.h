// Sound::Listener: turns the camera of the current application mode into the three audio
// listeners each frame, by the listener configuration of the mode the game selects. Listener 0
// is where the mix hears from, listener 1 the camera, listener 2 a third point between them.
// A fixed configuration pins all three at its offset; a focus configuration moves listener 0
// from the focus point towards the camera by its approach curve, adds the camera-relative
// offset by a weight curve and may place the third point by its own curve. Nothing is sent
// while neither position nor orientation changes, and a frame with a camera or focus point
// that is not finite is skipped. Main thread only.
#pragma once

#include "audio/game/layer/Curve.h"

#include "Core/AxlKernel/messaging/MessageRC.h"
#include "Core/AxlKernel/messaging/MessageServer.h"

#include <cstdint>

namespace Audio
{
class AudioSystem;
}

namespace Sound
{

// The listener-moved message: position, then the orientation row by row.
class cListenerMovedMessage final : public Zo::Messaging::MessageRC
{
public:
    static constexpr uint32_t kId = 0x020C089C;
    float mPosition[3] = {};
    float mOrientation[9] = {};
};

class Listener : public Zo::Messaging::IHandlerRC
{
public:
    static constexpr uint32_t kResourceReloadedMessage = 0x02B0C259;
    static constexpr uint32_t kConfigurationGroup = 0x021407EE;
    static constexpr uint32_t kFixed = 0xFD5197B0;
    static constexpr uint32_t kOffset = 0x64D7BE3C; // "listeneroffset"
    static constexpr uint32_t kOffsetWeight = 0xB0F0B4A5;
    static constexpr uint32_t kApproach = 0x16074FA6;
    static constexpr uint32_t kApproachFiveOne = 0x56412FB3;
    static constexpr uint32_t kThirdPoint = 0x1186C0AC;
    static constexpr uint32_t kThirdPointFiveOne = 0xB1853743;

    explicit Listener(Audio::AudioSystem& system) : mSystem(system) {}

    int32_t AddRef() override { return ++mRefCount; }
    int32_t Release() override;
    // Registers for the reload message, then loads.
    void Start();
    // Takes the registration back.
    void Stop();
    // Reads the configuration of the listener id (none with id 0).
    void Load();
    // A reload of the own configuration loads again; always handled.
    bool HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC* message) override;
    // Keeps the old id as previous, stores the id and loads.
    void SetMode(uint32_t id);
    uint32_t GetId() const { return mId; }
    uint32_t GetPreviousId() const { return mPreviousId; }
    uint32_t LoadCount() const { return mLoadCount; }

    // One frame: the camera frame (position, up, forward, right) and the focus point, or null.
    void Update(const float position[3], const float up[3], const float forward[3], const float right[3],
                const float* focus);

    bool IsFixed() const { return mFixed; }
    bool IsFocusMode() const { return mFocusMode; }
    bool HasThirdPoint() const { return mThirdPoint; }
    const Audio::Curve& ApproachCurve() const { return mApproach; }

protected:
    ~Listener() override;

private:
    Audio::AudioSystem& mSystem;
    int32_t mRefCount = 0;
    uint32_t mId = 0, mPreviousId = 0;
    uint32_t mLoadCount = 0;
    bool mRegistered = false;
    bool mFixed = false, mFocusMode = false, mThirdPoint = false;
    Audio::Curve mApproach, mOffsetWeight, mThirdCurve;
    float mOffset[3] = {};
    float mLastPosition[3] = {};
    float mLastOrientation[9] = {};
    bool mSentOnce = false;
};

} // namespace Sound
