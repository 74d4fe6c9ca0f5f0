#pragma once
// The game's window effects, driven by the framework's effect base with a progress x from 0
// to 1: a rotation about an axis, a general transform (scale, rotation about a pivot,
// translation, perspective and a fade of the shade alpha) and a material switch at x = 0.5.
//
// Main thread only.

#include "ui/controls/framework/EffectBase.h"

#include <cstdint>
#include <string>

class ISoundSystem;
class IEffectInstance;
class Transform;
class cViewer;

namespace Zo {
class IClassFactory;
}

namespace OV::UI {

inline constexpr uint32_t kCID_UIRotateEffect = 0x02086743u;
inline constexpr uint32_t kCID_UITransformEffect = 0x086C70F3u;
inline constexpr uint32_t kCID_UIMaterialEffect = 0x02C200CEu;
inline constexpr uint32_t kCID_UIPlexaEffect = 0x0238EA36u;
inline constexpr uint32_t kCID_UISoundEffect = 0x085A147Eu;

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
    kPropPlexaName = 0x0238EC88u,     // string
    kPropSoundName = 0x085A0F5Eu,     // string
    kPropSoundValue = 0x085A0F79u,    // float
    kPropSoundMode = 0x085A0F81u,     // int32
};

// The sound system UI sounds go through (none set: the program's published one; null: UI
// sounds are silent), and the effects
// manager's placement of a window's visual effect: the transform of the point on the camera
// ray through the screen point at the near plane + 10 (false: no camera).
void SetUISoundSystem(ISoundSystem* sound);
ISoundSystem* GetUISoundSystem();
using UIEffectPlacement = bool (*)(float screenX, float screenY, Transform& out);
void SetUIEffectPlacement(UIEffectPlacement placement);
// The distance from the camera at which a window's visual effect sits: the near plane + this.
inline constexpr float kUIEffectDepthPastNearPlane = 10.0f;
// The placement on a camera ray: the point at (near plane + 10) along the unit direction from
// the origin, no turn and scale 1.
void PlaceOnCameraRay(const float origin[3], const float direction[3], float nearPlane, Transform& out);
// The same through the viewer's ray of the screen point (pixels); false without a viewer.
bool PlaceOnViewerRay(const cViewer* viewer, float screenX, float screenY, Transform& out);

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

// A UI sound played, stopped or set as a global property on notifications of its window.
class cOVUISoundEffect final : public Zo::AxlWin::EffectBase
{
public:
    struct Fields
    {
        cOVUISoundEffect* mpOwner = nullptr;
        Zo::AxlWin::WinString mName;
        float mValue = 0.0f;
        int32_t mMode = 0;
    };
    static const Zo::AxlWin::TypeRecord& Record();

    cOVUISoundEffect();
    ~cOVUISoundEffect() override;
    void GetClassDescriptor(Zo::AxlWin::ClassValueRef& out) override;
    uint32_t GetClassID() override { return kCID_UISoundEffect; }
    bool HandleMessage(Zo::AxlWin::WinMessage& message) override;

    // The name and its id (an empty name keeps the id).
    void SetSoundName(std::u16string_view name);
    void NameChanged();
    uint32_t GetSoundId() const { return mSoundId; }
    uint32_t GetVoice() const { return mVoice; }
    Fields& GetFields() { return mS; }
    Zo::AxlWin::EffectFields& EffectBlock() { return mE; }

private:
    bool Condition(Zo::AxlWin::IWindow* window, int32_t trigger) const;
    void Perform(Zo::AxlWin::IWindow* window, int32_t mode);
    void StopVoice(Zo::AxlWin::IWindow* window, bool immediate);

    Fields mS;
    uint32_t mSoundId = 0;
    uint32_t mVoice = 0;
};

// A visual effect of the effects system shown at the window while x is above one half.
class cOVUIPlexaEffect final : public Zo::AxlWin::EffectBase
{
public:
    struct Fields
    {
        cOVUIPlexaEffect* mpOwner = nullptr;
        Zo::AxlWin::WinString mName;
    };
    static const Zo::AxlWin::TypeRecord& Record();

    cOVUIPlexaEffect() { mP.mpOwner = this; }
    ~cOVUIPlexaEffect() override;
    void GetClassDescriptor(Zo::AxlWin::ClassValueRef& out) override;
    uint32_t GetClassID() override { return kCID_UIPlexaEffect; }
    bool HandleMessage(Zo::AxlWin::WinMessage& message) override;
    void Apply(Zo::AxlWin::IWindow* window, float x) override;

    Fields& GetFields() { return mP; }
    Zo::AxlWin::EffectFields& EffectBlock() { return mE; }
    IEffectInstance* GetInstance() const { return mpInstance; }

private:
    void Place(Zo::AxlWin::IWindow* window);
    void StopInstance();

    Fields mP;
    IEffectInstance* mpInstance = nullptr;
};

Zo::IClassFactory* UIPlexaEffectFactory();
Zo::IClassFactory* UISoundEffectFactory();
Zo::IClassFactory* UIRotateEffectFactory();
Zo::IClassFactory* UITransformEffectFactory();
Zo::IClassFactory* UIMaterialEffectFactory();

} // namespace OV::UI
