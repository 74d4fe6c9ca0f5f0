#pragma once
// What the editor mode holds while the pointer keeps hold of something on the model (the skin
// highlight overlay of a press on the skin): ended with a code when the hold ends. Counted.

#include <cstdint>

class IEditorHeldInteraction
{
public:
    virtual int32_t AddRef() = 0;
    virtual int32_t Release() = 0;
    virtual void End(int32_t code) = 0;

protected:
    ~IEditorHeldInteraction() = default;
};
