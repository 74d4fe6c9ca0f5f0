#pragma once
// The one object that runs the editor's small animations: tracks that take a value of a part,
// a model instance, a window's shade colour, a float variable or the mouse cursor to an end
// value over a duration, on a linear, spring or overshoot curve. Update (elapsed milliseconds,
// every frame) advances every track, writes its value and drops the finished ones; a target
// without tracks leaves its map and loses the animator's reference.
//
// Part types: 4 instance opacity (its visible bit off exactly at 0), 5-7 position x, y, z,
// 8 scale, 13 transform. Instance types: 1-3 colour red, green, blue, 4 brightness (visible bit
// as for opacity), 5-7 position, 9 an animation shown at the track's time. Window types 1-4:
// the shade colour's red, green, blue and alpha byte. Float tracks: type 10. Cursor fades:
// type 11 over the default cursor and its alpha variants, 12 over the centre cursor's.
//
// Instance type 14 is a morph channel of the instance in its model world (the world and the
// channel id are the track's; the channel is found by id at each step and the world brings the
// instance up to date). This is the animator the editor's models reach as IEditorUIAnimator.
//
// The animator takes its own reference on every target while it has tracks; callers keep theirs.
// Main thread only.

#include "graphics/core/maths/Transform.h"
#include "ui/windows/IEditorUIAnimator.h"

#include <cstdint>
#include <map>
#include <vector>

class IAnimatedPart;
class IInstanceAnimationPlayer;
class IUIWindow;
class ICursorManager;
struct EditorInstance;

namespace OV::Editor {

class cEditorUIAnimator final : public IEditorUIAnimator
{
public:
    static constexpr int32_t kCurveSpring = 2;
    static constexpr int32_t kCurveOvershoot = 3;
    static constexpr float kOvershootAmplitude = 1.1f;
    static constexpr float kSpringTolerance = 0.005f;

    static constexpr int32_t kPartOpacity = 4;
    static constexpr int32_t kPartPositionX = 5;
    static constexpr int32_t kPartScale = 8;
    static constexpr int32_t kPartTransform = 13;
    static constexpr int32_t kInstanceRed = 1;
    static constexpr int32_t kInstanceBrightness = 4;
    static constexpr int32_t kInstancePositionX = 5;
    static constexpr int32_t kInstanceAnimation = 9;
    static constexpr int32_t kInstanceMorphChannel = 14;
    // The time a morph channel takes from one value to the other (seconds).
    static constexpr float kMorphChannelDuration = 0.5f;
    static constexpr int32_t kWindowAlpha = 4;
    static constexpr int32_t kFloatTrack = 10;
    static constexpr int32_t kCursorDefault = 11;
    static constexpr int32_t kCursorCentre = 12;

    static constexpr uint32_t kCursorIdNone = 0x1001;
    static constexpr uint32_t kCursorIdDefault = 0x1002;
    static constexpr uint32_t kCursorIdCentre = 0x1005;
    static constexpr uint32_t kCursorIdDefaultAlpha1 = 0x1012; // to 0x101A
    static constexpr uint32_t kCursorIdCentreAlpha1 = 0x101B;  // to 0x1023

    struct sTrack
    {
        int32_t mType = 0;
        int32_t mCurve = 0;
        float mStart = 0;
        float mEnd = 0;
        float mRemaining = 0;
        float mDuration = 0;
        float mVelocity = 0;
        float mFrequency = 0;
        float mAmplitude = kOvershootAmplitude;
        uint32_t mExtra = 0;
        // Transform tracks only.
        Transform mStartTransform;
        Transform mEndTransform;
        std::vector<float> mVector;
    };

    struct sResult
    {
        float mValue;
        bool mFinished;
    };

    cEditorUIAnimator();
    ~cEditorUIAnimator() override;
    cEditorUIAnimator(const cEditorUIAnimator&) = delete;
    cEditorUIAnimator& operator=(const cEditorUIAnimator&) = delete;

    // The cursor manager cursor fades set (none: cursor fades run without showing anything).
    void SetCursorManager(ICursorManager* cursors) { mpCursors = cursors; }

    bool Init();
    // Drops every part, instance and float track.
    bool Shutdown();
    void Update(float milliseconds) override;

    // Replaces the part's tracks by one; start = the part's scale for type 8, else 0.
    void AnimatePart(IAnimatedPart* part, int32_t type, float end, float duration, int32_t curve);
    // Types 4 to 7, from the current value.
    void AnimatePartValue(IAnimatedPart* part, int32_t type, float end, float duration, int32_t curve);
    void AnimatePartTransform(IAnimatedPart* part, const std::vector<float>& vector, const Transform& end,
                              float duration, int32_t curve);
    // Types 1 to 7, from the current value; a running track of the type restarts in place.
    void AnimateInstance(EditorInstance* instance, int32_t type, float end, float duration, int32_t curve) override;
    // Takes the channel (by id) from one value to the other over kMorphChannelDuration; a
    // running track of the same channel restarts in place. Nothing without an instance or world.
    void AnimateMorphChannel(EditorInstance* instance, IEditorModelWorld* world, uint32_t channel, float from,
                             float to, int32_t curve) override;
    // Replaces any running cursor fade.
    void FadeCursor(uint32_t cursorId, float end, float duration, int32_t curve) override;
    void PlayInstanceAnimation(EditorInstance* instance, IInstanceAnimationPlayer* player, uint32_t animationId,
                               float startTime, float endTime, int32_t curve);
    // Channel 1 red to 4 alpha; end 0 to 1.
    void AnimateWindowColour(IUIWindow* window, int32_t channel, float end, float duration, int32_t curve);
    void AnimateFloat(float* value, float end, float duration, int32_t curve);

    // One step of a track: current is the target's value (springs), dt in seconds.
    static sResult Evaluate(sTrack& track, float current, float dt);

    bool HasTracks(const void* target) const;
    const sTrack& GetCursorTrack() const { return mCursorTrack; }

private:
    static sTrack MakeTrack(int32_t type, float start, float end, float duration, int32_t curve);
    void UpdateParts(float dt);
    void UpdateInstances(float dt);
    void UpdateWindows(float dt);
    void UpdateFloats(float dt);
    void UpdateCursor(float dt);
    void ReleaseInstance(EditorInstance* instance);
    void ClearParts();
    void ClearInstances();

    std::map<IAnimatedPart*, std::vector<sTrack>> mPartTracks;
    std::map<EditorInstance*, std::vector<sTrack>> mInstanceTracks;
    std::map<IUIWindow*, std::vector<sTrack>> mWindowTracks;
    std::map<EditorInstance*, IInstanceAnimationPlayer*> mPlayers;
    std::map<EditorInstance*, IEditorModelWorld*> mMorphWorlds;
    std::map<float*, std::vector<sTrack>> mFloatTracks;
    sTrack mCursorTrack;
    ICursorManager* mpCursors = nullptr;
};

} // namespace OV::Editor
