#pragma once
// The editor UI animator as the editor's models reach it: timed tracks on a model instance's
// colour, brightness and position, and on one morph channel of an instance in its model world.
// The game UI window layer owns it; the editor singleton slot holds it. Main thread only.

#include <cstdint>

struct EditorInstance;
class IEditorModelWorld;

class IEditorUIAnimator
{
public:
    // Instance parameters: 1 to 3 the colour's red, green and blue, 4 the brightness, 5 to 7
    // the position's x, y and z. Modes 1 and 3 are used.
    static constexpr int32_t kParamRed = 1;
    static constexpr int32_t kParamBrightness = 4;
    static constexpr int32_t kParamPositionX = 5;

    // Starts a track that takes the parameter to the target over the duration (seconds).
    virtual void AnimateInstance(EditorInstance* instance, int32_t parameter, float target, float duration,
                                 int32_t mode) = 0;
    // Animates one morph channel of the instance in the world from one value to the other.
    virtual void AnimateMorphChannel(EditorInstance* instance, IEditorModelWorld* world, uint32_t channel,
                                     float from, float to, int32_t mode) = 0;
    // Fades the cursor of the id to the end alpha over the duration (seconds; 0: at once).
    virtual void FadeCursor(uint32_t cursorId, float end, float duration, int32_t curve)
    {
        (void)cursorId, (void)end, (void)duration, (void)curve;
    }
    // Advances every track by the elapsed milliseconds (the editor mode's frame calls it).
    virtual void Update(float milliseconds) { (void)milliseconds; }

protected:
    virtual ~IEditorUIAnimator() = default;
};
