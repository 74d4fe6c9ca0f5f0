#pragma once
// What the editor UI animator drives of an editor part: its scale (kept within the part's limits
// and mirrored to its twin by the part), position (mirrored), rotation, transform, and the
// opacity and visible bit of its model instance. Reference counted; main thread only.

#include <cstdint>
#include <vector>

class Transform;
struct Matrix3;

class IAnimatedPart
{
public:
    virtual int32_t AddRef() = 0;
    virtual int32_t Release() = 0;
    virtual float GetScale() const = 0;
    virtual void SetScale(float scale) = 0;
    virtual void GetPosition(float (&position)[3]) const = 0;
    virtual void SetPosition(const float position[3]) = 0;
    virtual void GetRotation(Matrix3& rotation) const = 0;
    // The transform's position and rotation; extra is the caller's vector, passed on as given.
    virtual void SetTransform(const Transform& transform, const std::vector<float>& extra) = 0;
    virtual float GetOpacity() const = 0;
    virtual void SetOpacity(float opacity, bool visible) = 0;

protected:
    ~IAnimatedPart() = default;
};
