#pragma once
// What an animated creature asks of the animation world that made it: its end, the world's frame
// number, the tuning switches, the model factory and the scratch bone transforms its model
// binding fills. The world implements it; the creature holds it (not counted).

#include <cstdint>

class cAnimatedCreature;
class ICreatureModelFactory;
struct ModelBoneTransform;

class IAnimatedCreatureHost
{
public:
    // Takes the creature out of the world and lets go of its body, player and models.
    virtual void DestroyCreature(cAnimatedCreature* creature) = 0;
    // The number of the world frame being run (counted from 1).
    virtual int32_t CurrentFrame() const = 0;
    // A boolean tuning property of the manager (false when absent or of another type).
    virtual bool TuningSwitch(uint32_t id) const = 0;
    // The factory of the creatures' models (not counted), or null.
    virtual ICreatureModelFactory* ModelFactory() const = 0;
    // The transforms a model binding fills before it hands them to its model.
    virtual ModelBoneTransform* ScratchTransforms() = 0;

protected:
    ~IAnimatedCreatureHost() = default;
};
