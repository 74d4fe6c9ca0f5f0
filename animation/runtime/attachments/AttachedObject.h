#pragma once
// What a creature's attachment entries need of the objects fixed to its blocks (effect
// instances and other counted objects that take transforms and parameters). Counted: AddRef
// returns the new count; Release drops one reference.

#include <cstdint>

class Transform;

// A counted object: AddRef returns the new count; Release drops one reference.
class ICountedObject
{
public:
    virtual int32_t AddRef() = 0;
    virtual int32_t Release() = 0;

protected:
    ~ICountedObject() = default;
};

class IAttachedObject : public ICountedObject
{
public:
    virtual bool IsActive() = 0;
    virtual void GetTransform(Transform& out) = 0;
    virtual void SetTransform(const Transform& transform) = 0;
    virtual void SetFloatParameter(uint32_t id, float value, int32_t count) = 0;
    virtual void SetVectorParameter(uint32_t id, const float value[3], int32_t count) = 0;
    // Stops the object (hard: at once); what the object answers.
    virtual bool Stop(bool hard) = 0;
    // Called once each time the entry holding the object was updated.
    virtual void NotifyUpdate(int32_t flag) = 0;

protected:
    ~IAttachedObject() = default;
};
