#pragma once
// The effects system's component interfaces, as the systems that supply component kinds reach
// them: the run-time interface of one component of a playing effect, the description parser's
// inline-component entry, and the registration record of a component family with its registry.
//
// A family registers hooks: one adds its script keywords to a description parser, one makes a
// run-time component from a description, and two read and write a description's binary form.

#include <cstdint>
#include <cstring>
#include <vector>

class Transform;

namespace LineScript
{
class Command;
class Line;
} // namespace LineScript

namespace Zo::IO
{
class IStream;
}

namespace Plexa
{

// What a playing effect counts while it updates its components.
struct EffectStatistics
{
    uint32_t mActiveSounds = 0;
};

// Parameter kinds of SetParameter that the sound side reads.
enum eEffectParameter : int32_t
{
    kEffectParameterScale = 1,
    kEffectParameterGain = 15,
    kEffectParameterAttenuationScale = 24,
};

// One component of a playing effect, in the order the effect calls it.
class IEffectComponentRuntime
{
public:
    virtual int32_t AddRef() = 0;
    virtual int32_t Release() = 0;
    virtual bool Start() = 0;
    virtual bool Stop(int32_t mode) = 0;
    virtual bool IsActive() const = 0;
    virtual bool Update(float step, float unused, EffectStatistics* statistics) = 0;
    // The component's place: the local transform composed with the parent's.
    virtual void SetTransform(const Transform& parent, const Transform& local) = 0;
    // False for a kind the component does not take.
    virtual bool SetParameter(int32_t kind, const void* value) = 0;
    virtual void Operation8() {}
    virtual void Operation9() {}
    virtual void SetPaused(bool paused) = 0;

protected:
    virtual ~IEffectComponentRuntime() = default;
};

// A component description, owned through its count.
class IEffectComponentDescription
{
public:
    virtual int32_t AddRef() = 0;
    virtual int32_t Release() = 0;

protected:
    virtual ~IEffectComponentDescription() = default;
};

// The fields of a sound component's description that the sound side reads.
struct SoundComponentDescription
{
    static constexpr uint32_t kFlagStartA = 0x1;
    static constexpr uint32_t kFlagStartB = 0x2;
    static constexpr uint32_t kFlagStopWithComponent = 0x8;
    static constexpr uint32_t kFlagFixedHandle = 0x10;
    static constexpr uint32_t kFlagNeverImmediate = 0x20;

    uint32_t mFlags = 0;
    uint32_t mSoundId = 0;
    uint32_t mFixedHandle = 0;
    float mPositionInterval = 0.0f; // seconds; 0 never sends position updates
    float mMaxLifetime = 0.0f;      // seconds; 0 none
};

// The parser of effect descriptions, as a component family's keywords use it.
class IEffectDescriptionParser
{
public:
    // Registers a keyword handler for inline lines, or (block) for a block of lines.
    virtual void AddCommand(const char* keyword, LineScript::Command* command, bool block) = 0;
    // Adds an inline component given on the line to the effect being parsed: the description
    // stored under its type, the line's placement options parsed, the component entry appended.
    virtual void AddInlineComponent(LineScript::Line& line, uint32_t type, IEffectComponentDescription* description,
                                    uint32_t flags) = 0;
    // A numeric argument text evaluated to a float.
    virtual float EvaluateNumber(const char* text) = 0;

protected:
    virtual ~IEffectDescriptionParser() = default;
};

// The registration record of a component family.
struct EffectComponentFamily
{
    void (*mRegisterParser)(IEffectDescriptionParser& parser) = nullptr;
    IEffectComponentRuntime* (*mCreate)(IEffectComponentDescription* description) = nullptr;
    IEffectComponentDescription* (*mRead)(Zo::IO::IStream& stream, uint32_t version) = nullptr;
    bool (*mWrite)(IEffectComponentDescription* description, Zo::IO::IStream& stream) = nullptr;
    uint32_t mNumberA = 1;
    uint32_t mNumberB = 2;
    const char* mName = nullptr;
};

// The program's component families, filled at start-up.
inline std::vector<const EffectComponentFamily*>& EffectComponentFamilies()
{
    static std::vector<const EffectComponentFamily*> families;
    return families;
}

// Enters the family once; false when one of that name is there.
inline bool RegisterEffectComponentFamily(const EffectComponentFamily& family)
{
    for (const EffectComponentFamily* known : EffectComponentFamilies())
        if (known == &family || (known->mName && family.mName && std::strcmp(known->mName, family.mName) == 0))
            return false;
    EffectComponentFamilies().push_back(&family);
    return true;
}

} // namespace Plexa
