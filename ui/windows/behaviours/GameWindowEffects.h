#pragma once
// The game's window effects, driven by the framework's effect base with a progress x from 0
// to 1: a rotation about an axis, a general transform (scale, rotation about a pivot,
// translation, perspective and a fade of the shade alpha) and a material switch at x = 0.5.
//
// Main thread only.

#include "ui/controls/framework/EffectBase.h"

#include <cstdint>
#include <string>

namespace Zo {
class IClassFactory;
}

namespace OV::UI {

inline constexpr uint32_t kCID_UIRotateEffect = 0x02086743u;
inline constexpr uint32_t kCID_UITransformEffect = 0x086C70F3u;
inline constexpr uint32_t kCID_UIMaterialEffect = 0x02C200CEu;

// Layout properties (floats unless said).
inline constexpr uint32_t kPropRotateOffset = 0x02086A1Du;
enum : uint32_t
{
    kPropTransformTranslateX = 0x086B2C00u,
    kPropTransformTranslateY = 0x086B2C01u,
    kPropTransformTranslateZ = 0x086B2C02u,
    kPropTransformAxisX = 0x086B2AC8u,
    kPropTransformAxisY = 0x086B2AC9u,
    kPropTransformAxisZ = 0x086B2ACAu,
    kPropTransformRotationRange = 0x086B2AC6u,
    kPropTransformRotationOffset = 0x086B2AC7u,
    kPropTransformPivotOffsetX = 0x086B2ACBu,
    kPropTransformPivotOffsetY = 0x086B2ACCu,
    kPropTransformPivotX = 0x086C630Du,
    kPropTransformPivotY = 0x086C630Eu,
    kPropTransformSpareA = 0x086B2ACDu,
    kPropTransformSpareB = 0x086C630Fu,
    kPropTransformScaleRange = 0x086B2C33u,
    kPropTransformScaleOffset = 0x086B2C34u,
    kPropTransformPerspectiveRange = 0x086C7526u,
    kPropTransformPerspectiveOffset = 0x086C7527u,
    kPropTransformFade = 0x087FDC4Bu, // bool
    kPropMaterialOff = 0x02C1F2C7u,   // string
    kPropMaterialOn = 0x02C1F2CAu,    // string
    kPropMaterialFlag = 0x02C1F2D4u,  // bool
};

// What a transform effect does, by its properties.
inline constexpr uint32_t kTransformScales = 0x1, kTransformRotatesX = 0x2, kTransformRotatesY = 0x4,
                          kTransformRotatesZ = 0x8, kTransformTranslates = 0x10, kTransformPerspective = 0x20;

class cOVUIRotateEffect final : public Zo::AxlWin::EffectBase
{
public:
    struct Fields
    {
        cOVUIRotateEffect* mpOwner = nullptr;
        float mRange = 45.0f; // degrees at x = 1
        float mAxis[3] = {0.0f, 1.0f, 0.0f};
        float mOffset = 0.0f; // degrees at x = 0
    };
    static const Zo::AxlWin::TypeRecord& Record();

    cOVUIRotateEffect() { mR.mpOwner = this; }
    void GetClassDescriptor(Zo::AxlWin::ClassValueRef& out) override;
    uint32_t GetClassID() override { return kCID_UIRotateEffect; }
    bool UsesTransform() override { return true; }
    // About the one coordinate axis the axis names, or about the axis vector; nothing for an
    // axis without components.
    void ApplyTransform(Zo::AxlWin::IWindow* window, Zo::AxlWin::WinTransform& transform, float x) override;

    Fields& GetFields() { return mR; }
    Zo::AxlWin::EffectFields& EffectBlock() { return mE; }

private:
    Fields mR;
};

class cOVUITransformEffect final : public Zo::AxlWin::EffectBase
{
public:
    struct Fields
    {
        cOVUITransformEffect* mpOwner = nullptr;
        float mTranslate[3] = {0.0f, 0.0f, 0.0f};
        float mAxis[3] = {0.0f, 0.0f, 1.0f};
        float mRotationRange = 0.0f;
        float mRotationOffset = 0.0f;
        float mPivotOffset[2] = {0.0f, 0.0f};
        float mPivot[2] = {0.5f, 0.5f};
        float mSpare[2] = {0.0f, 0.0f};
        float mScaleRange = 0.0f;
        float mScaleOffset = 1.0f;
        float mPerspectiveRange = 0.0f;
        float mPerspectiveOffset = 0.0f;
        bool mFade = false;
    };
    static const Zo::AxlWin::TypeRecord& Record();

    cOVUITransformEffect();
    void GetClassDescriptor(Zo::AxlWin::ClassValueRef& out) override;
    uint32_t GetClassID() override { return kCID_UITransformEffect; }
    bool UsesTransform() override { return true; }
    void ApplyTransform(Zo::AxlWin::IWindow* window, Zo::AxlWin::WinTransform& transform, float x) override;
    // With fade: white whose alpha falls from 255 at x = 0 to 0 at x = 1.
    void Apply(Zo::AxlWin::IWindow* window, float x) override;

    // The flags and axis count again, after the properties changed.
    void Recompute();
    uint32_t GetTransformFlags() const { return mFlags; }
    uint32_t GetAxisCount() const { return mAxisCount; }
    Fields& GetFields() { return mT; }
    Zo::AxlWin::EffectFields& EffectBlock() { return mE; }

private:
    Fields mT;
    uint32_t mFlags = 0;
    uint32_t mAxisCount = 0;
};

class cOVUIMaterialEffect final : public Zo::AxlWin::EffectBase
{
public:
    struct Fields
    {
        cOVUIMaterialEffect* mpOwner = nullptr;
        Zo::AxlWin::WinString mOff;
        Zo::AxlWin::WinString mOn;
        bool mFlag = false;
    };
    static const Zo::AxlWin::TypeRecord& Record();

    cOVUIMaterialEffect() { mM.mpOwner = this; }
    ~cOVUIMaterialEffect() override;
    void GetClassDescriptor(Zo::AxlWin::ClassValueRef& out) override;
    uint32_t GetClassID() override { return kCID_UIMaterialEffect; }
    // Crossing 0.5 upward chooses the "on" material, downward the "off" one; the choice is
    // applied by the window manager after the drawing.
    void Apply(Zo::AxlWin::IWindow* window, float x) override;

    Fields& GetFields() { return mM; }
    Zo::AxlWin::EffectFields& EffectBlock() { return mE; }
    float GetLastProgress() const { return mLast; }
    // How many choices were made, and the last one (tests and tools).
    uint32_t GetSwitchCount() const { return mSwitches; }
    bool LastChoiceWasOn() const { return mChoseOn; }
    // Applies the pending choice to its window now.
    void ApplyPending();

private:
    Fields mM;
    float mLast = 0.5f;
    uint32_t mSwitches = 0;
    bool mChoseOn = false;
    Zo::AxlWin::IWindow* mpPending = nullptr;
};

Zo::IClassFactory* UIRotateEffectFactory();
Zo::IClassFactory* UITransformEffectFactory();
Zo::IClassFactory* UIMaterialEffectFactory();

} // namespace OV::UI
