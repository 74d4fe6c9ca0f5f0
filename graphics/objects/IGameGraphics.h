#pragma once
// What the front end needs of the game's graphics object: deactivation, events, the frame
// steps and the full-screen fade.

#include <cstdint>

inline constexpr uint32_t kGameGraphicsActivateEvent = 0xA6CA81CD;

class IGameGraphics
{
public:
    enum FadeMode : int32_t
    {
        kFadeNone = 0,
        kFadeIn = 1,
        kFadeOut = 2,
    };
    virtual void Deactivate() = 0;
    virtual void SendEvent(uint32_t id) = 0;
    virtual void PreFrame() = 0;
    virtual void FrameStep(int32_t step) = 0;
    virtual void StartScreenFade(int32_t mode, float seconds) = 0;
    virtual bool IsFadeFinished() = 0;

    // The render stage that clears the screen behind the front-end screens.
    static constexpr int32_t kScreenEffectScreenClear = 3;
    virtual void ResetScreenFade() = 0;
    virtual void SetScreenEffect(int32_t stage, bool on) = 0;

    // A replay's frame and end: the per-frame object marks cleared; the effect lists cleared
    // and every running effect stopped.
    virtual void ClearObjectMarks() = 0;
    virtual void ResetEffects() = 0;

protected:
    ~IGameGraphics() = default;
};
