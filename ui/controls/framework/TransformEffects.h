#pragma once
// Effects that change how a window is placed or coloured as their value runs from 0 to 1:
// RotateEffect turns it about an axis, GlideEffect moves it by an offset, ModulateEffect
// blends its shade between two colours; PerspectiveEffect (a plain procedure) gives its
// transform a perspective every frame.

#include <cstdint>

#include "ui/controls/framework/EffectBase.h"

namespace Zo::AxlWin {

inline constexpr uint32_t kCID_RotateEffect = 0xCF2B2AD5u;
inline constexpr uint32_t kCID_GlideEffect = 0xCF2B2AD4u;
inline constexpr uint32_t kCID_ModulateEffect = 0x2F8BBB4Du;
inline constexpr uint32_t kCID_PerspectiveEffect = 0xCF2B2AD6u;
// The parameter views of rotate, glide and perspective share one cast id.
inline constexpr uint32_t kIID_TransformEffectParameters = 0xEF2B293Bu;
inline constexpr uint32_t kIID_ModulateParameters = 0x8F8BBAD8u;

enum : uint32_t
{
    kPropRotateRotation = 0x4F2C0103u,
    kPropRotateAxisX = 0x4F2C0100u,
    kPropRotateAxisY = 0x4F2C0101u,
    kPropRotateAxisZ = 0x4F2C0102u,
    kPropGlideOffset = 0x4F2C0000u,
    kPropModulateRest = 0x4F2C0000u,
    kPropModulateApplied = 0x4F2C0001u,
    kPropPerspectiveDistance = 0x4F2C0110u,
};

class IRotateEffect : public IClassObject
{
public:
    virtual IWinProc* GetProcedure() = 0;
    virtual void GetAxis(float out[3]) = 0;
    virtual void SetAxis(float x, float y, float z) = 0;
    virtual float GetRotation() = 0;
    virtual void SetRotation(float degrees) = 0;
};

class IGlideEffect : public IClassObject
{
public:
    virtual IWinProc* GetProcedure() = 0;
    virtual void GetOffset(float out[2]) = 0;
    virtual void SetOffset(float x, float y) = 0;
};

class IModulateEffect : public IClassObject
{
public:
    virtual IWinProc* GetProcedure() = 0;
    virtual void GetColors(uint32_t& rest, uint32_t& applied) = 0;
    virtual void SetColors(uint32_t rest, uint32_t applied) = 0;
};

class IPerspectiveEffect : public IClassObject
{
public:
    virtual IWinProc* GetProcedure() = 0;
    virtual float GetDistance() = 0;
    virtual void SetDistance(float distance) = 0;
};

// The serialized fields of the effect-derived classes begin with their owner, so the base
// link finds the effect base's block.
struct RotateFields
{
    class RotateEffect* mpOwner = nullptr;
    float mRotation = 45.0f;
    float mAxis[3] = {0.0f, 1.0f, 0.0f};
};

class RotateEffect final : public EffectBase, public IRotateEffect
{
public:
    static const TypeRecord& Record();
    RotateEffect() { mR.mpOwner = this; }

    int32_t AddRef() override { return WinProcBase::AddRef(); }
    int32_t Release() override { return WinProcBase::Release(); }
    void* AsInterface(uint32_t id) override;
    void GetClassDescriptor(ClassValueRef& out) override;
    uint32_t GetClassID() override { return kCID_RotateEffect; }
    IWinProc* GetProcedure() override { return this; }
    void GetAxis(float out[3]) override;
    void SetAxis(float x, float y, float z) override;
    float GetRotation() override { return mR.mRotation; }
    void SetRotation(float degrees) override { mR.mRotation = degrees; }

    bool UsesTransform() override { return true; }
    // About the one coordinate axis the axis names (its sign and length aside), or about the
    // axis vector when it has two or three components; nothing for a zero axis.
    void ApplyTransform(IWindow* window, WinTransform& transform, float v) override;
    EffectFields& EffectBlock() { return mE; }

private:
    RotateFields mR;
};

struct GlideFields
{
    class GlideEffect* mpOwner = nullptr;
    float mOffset[2] = {0.0f, 0.0f};
};

class GlideEffect final : public EffectBase, public IGlideEffect
{
public:
    static const TypeRecord& Record();
    GlideEffect() { mG.mpOwner = this; }

    int32_t AddRef() override { return WinProcBase::AddRef(); }
    int32_t Release() override { return WinProcBase::Release(); }
    void* AsInterface(uint32_t id) override;
    void GetClassDescriptor(ClassValueRef& out) override;
    uint32_t GetClassID() override { return kCID_GlideEffect; }
    IWinProc* GetProcedure() override { return this; }
    void GetOffset(float out[2]) override;
    void SetOffset(float x, float y) override;

    bool UsesTransform() override { return true; }
    void ApplyTransform(IWindow* window, WinTransform& transform, float v) override;
    EffectFields& EffectBlock() { return mE; }

private:
    GlideFields mG;
};

struct ModulateFields
{
    class ModulateEffect* mpOwner = nullptr;
    uint32_t mRest = 0xFFFFFFFFu;
    uint32_t mApplied = 0xFFFFFFFFu;
};

class ModulateEffect final : public EffectBase, public IModulateEffect
{
public:
    static const TypeRecord& Record();
    ModulateEffect() { mM.mpOwner = this; }

    int32_t AddRef() override { return WinProcBase::AddRef(); }
    int32_t Release() override { return WinProcBase::Release(); }
    void* AsInterface(uint32_t id) override;
    void GetClassDescriptor(ClassValueRef& out) override;
    uint32_t GetClassID() override { return kCID_ModulateEffect; }
    IWinProc* GetProcedure() override { return this; }
    void GetColors(uint32_t& rest, uint32_t& applied) override;
    void SetColors(uint32_t rest, uint32_t applied) override;

    // The shade blended channel by channel (truncated, held to 0 ... 255).
    void Apply(IWindow* window, float v) override;
    EffectFields& EffectBlock() { return mE; }

private:
    ModulateFields mM;
};

struct PerspectiveFields
{
    float mDistance = 400.0f;
};

class PerspectiveEffect final : public WinProcBase, public IPerspectiveEffect
{
public:
    static const TypeRecord& Record();

    int32_t AddRef() override { return WinProcBase::AddRef(); }
    int32_t Release() override { return WinProcBase::Release(); }
    void* AsInterface(uint32_t id) override;
    void GetClassDescriptor(ClassValueRef& out) override;
    uint32_t GetClassID() override { return kCID_PerspectiveEffect; }
    uint32_t GetEventMask() override { return kMaskTransform | kMaskUpdate; }
    IWinProc* GetProcedure() override { return this; }
    float GetDistance() override { return mP.mDistance; }
    void SetDistance(float distance) override { mP.mDistance = distance; }

    bool OnUpdate(IWindow* window) override;
    // m[i][3] += m[i][2] / distance; a distance of 0 gives no perspective.
    bool OnApplyTransform(IWindow* window, WinTransform* transform) override;

private:
    PerspectiveFields mP;
};

bool RegisterRotateEffect();
bool RegisterGlideEffect();
bool RegisterModulateEffect();
bool RegisterPerspectiveEffect();

} // namespace Zo::AxlWin
