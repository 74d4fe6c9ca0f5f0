#pragma once
// An effect instance for tests: it counts its references, logs its colour and parameters and
// keeps the last point it was told to follow.

#include "effects/IEffectsWorld.h"

#include <string>
#include <vector>

class FakeEffectInstance final : public IEffectInstance
{
public:
    int32_t AddRef() override { return ++mRefs; }
    int32_t Release() override { return --mRefs; }
    bool StartEffect(int32_t) override { return true; }
    bool StopEffect(int32_t) override { return true; }
    void SetTransform(const Transform&) override {}
    void SetHidden(bool) override {}
    void SetOwner(int32_t, void*) override {}
    void SetColour(const float rgba[4]) override { mLog.push_back("colour " + std::to_string(rgba[3])); }
    bool SetPointerParameter(int32_t kind, const void* pointer, int32_t) override
    {
        mLog.push_back("pointer " + std::to_string(kind) + (pointer ? "" : " none"));
        mPoint = static_cast<const float*>(pointer);
        return true;
    }
    bool SetFloatParameter(int32_t kind, const float* value, int32_t) override
    {
        mLog.push_back("float " + std::to_string(kind) + " " + std::to_string(*value));
        return true;
    }
    int32_t mRefs = 0;
    std::vector<std::string> mLog;
    const float* mPoint = nullptr;
};
