#pragma once
// The ground the effects manager may be given by the level: its bounds, whether it covers a
// point of the ground plane and its height there. The developer commands place test effects
// on it.

namespace Plexa
{

class IEffectsGroundQuery
{
public:
    IEffectsGroundQuery() = default;
    IEffectsGroundQuery(const IEffectsGroundQuery&) = delete;
    IEffectsGroundQuery& operator=(const IEffectsGroundQuery&) = delete;

    virtual void GetBounds(float minimum[3], float maximum[3]) const = 0;
    virtual bool Covers(float x, float y) const = 0;
    virtual float GetHeight(float x, float y) const = 0;

protected:
    ~IEffectsGroundQuery() = default;
};

} // namespace Plexa
