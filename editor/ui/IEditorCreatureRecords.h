#pragma once
// What the editor's animation world needs of the editor tools: the editor creature record
// that holds one animated creature of the editor, and the animation chooser that picks what a
// creature plays for a request. Header-only; the editor tools implement both (tag "OV_Editor").

#include <cstdint>

class IAnimCreature;
class cEditorAnimRequest;

namespace Zo::COM {
class IRefCount;
}

class IEditorCreatureRecord
{
public:
    virtual int32_t AddRef() = 0;
    virtual int32_t Release() = 0;
    // Binds the creature to the record with the editor's scene object; the record takes a
    // reference of its own, which its last release drops.
    virtual void Bind(IAnimCreature* creature, Zo::COM::IRefCount* scene) = 0;
    virtual bool IsReady() = 0;
    virtual void SetScale(float scale, uint32_t value) = 0;
    virtual void Move(const float position[3], uint32_t a, uint32_t b) = 0;
    virtual uint8_t SetValue(uint32_t value) = 0;
    virtual void SetMode(uint32_t value) = 0;
    virtual void Update(uint32_t elapsedMs) = 0;

    IAnimCreature* mpCreature = nullptr;
    uint32_t mAnimationId = 0;
    bool mLoop = false;
    float mPosition[3] = {0, 0, 0};
    float mHeading = 0.0f; // radians
    uint32_t mPair[2] = {0, 0};

protected:
    ~IEditorCreatureRecord() = default;
};

class IAnimationChooser
{
public:
    virtual int32_t AddRef() = 0;
    virtual int32_t Release() = 0;
    virtual void Init() = 0;
    // The animation to play for the request, its loop flag and the creature's value; false when
    // it chose none.
    virtual bool Choose(const cEditorAnimRequest& request, uint32_t& animationId, bool& loop, uint32_t& value,
                        IEditorCreatureRecord* record) = 0;

protected:
    ~IAnimationChooser() = default;
};

// Makes the records and the chooser (one reference each, the caller's; null when it cannot).
class IEditorCreatureTools
{
public:
    virtual IEditorCreatureRecord* CreateRecord() = 0;
    virtual IAnimationChooser* CreateChooser() = 0;

protected:
    ~IEditorCreatureTools() = default;
};
