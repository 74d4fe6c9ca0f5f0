#pragma once
// A model of a model world as the creature editor's swatches reach it: its flags (0x1000 ready,
// 0x800 drawn in the UI, 0x2 and 0x8 painting states), its transform, bounds and property
// list, its animation channels, its deformation handles, the byte the palette painter reads,
// and the colour it is drawn in while its flag 0x2 is set. Counted with a plain use count.
// Header-only; the model world implements it.

#include <cstdint>

class Transform;
class cPropertyList;

// One deformation handle of a model: its channel id and the fraction of its range it takes by
// default.
struct sModelHandle
{
    uint32_t mChannel = 0;
    float mDefaultFraction = 0.0f;
};

class IDisplayModel
{
public:
    static constexpr uint32_t kFlagReady = 0x1000;
    static constexpr uint32_t kFlagUIModel = 0x800;

    virtual int32_t AddRef() = 0;
    virtual int32_t Release() = 0;
    virtual int32_t GetUseCount() = 0;

    virtual uint32_t GetFlags() = 0;
    virtual void SetFlags(uint32_t bits, bool on) = 0;
    // The model's transform: rotation and position where the flags say so (2 rotation, 4
    // position); the change is counted.
    virtual void SetTransform(const Transform& transform) = 0;
    virtual void GetTransform(Transform& out) = 0;
    virtual void SetScale(float scale) = 0;
    // The model's own bounds (min x, y, z, max x, y, z); false when it has none.
    virtual bool GetBounds(float box[6]) = 0;
    virtual void RecomputeBounds() = 0;
    // The model's property list (no reference handed out), or null.
    virtual cPropertyList* GetPropertyList() = 0;
    // Tells the model that its inputs changed.
    virtual void Refresh() = 0;

    virtual int32_t GetChannelCount() = 0;
    virtual void StartState(int32_t channel, uint32_t state, float time) = 0;

    // Fills up to capacity handles; returns how many.
    virtual int32_t GetHandles(sModelHandle* handles, int32_t capacity) = 0;
    virtual void GetHandleRange(const sModelHandle& handle, float& minimum, float& maximum) = 0;
    virtual void SetHandleValue(const sModelHandle& handle, float value) = 0;

    // The byte setting the palette's model painter reads, and the model's first field. While
    // the flag kFlagColourByKind is set the setting is the model's colour kind, which the
    // drawing's shaders may ask for (kColourKindPaint: painted by the palette's paint).
    static constexpr uint8_t kColourKindPaint = 7;
    virtual void SetPainterSetting(uint8_t value) = 0;
    virtual uint32_t GetFirstField() = 0;

    // The colour the model is drawn in while its flag kFlagColour is set: red, green, blue and
    // a fourth value, its opacity (white and opaque until set).
    static constexpr uint32_t kFlagColour = 0x2;
    static constexpr uint32_t kFlagColourByKind = 0x8;
    virtual void SetColour(const float rgba[4]) = 0;
    virtual void GetColour(float rgba[4]) = 0;

protected:
    ~IDisplayModel() = default;
};
