#pragma once
// What the ribbon, attach and distribute components ask of the world they play in: maps by
// key, child components, descriptions of the loaded collections. The world's own host answers
// through the effect world and its manager; tests hand the components a fake.

#include <cstdint>

namespace Plexa
{

class IComponent;
class IMapInfo;
class EffectParams;
class cDescription;
class cEffectsWorld;
class cEffectsManager;

class IComponentHost
{
public:
    // The map under the key with a reference for the caller; null when there is none.
    virtual IMapInfo* GetMap(uint64_t key) = 0;
    // A new child of the type (0: a whole effect) already attached, with a reference for the
    // caller; null when the world cannot make it.
    virtual IComponent* CreateComponent(int32_t type, int32_t index, int32_t creationValue) = 0;
    // The same, given the parameters the child receives (null: none).
    virtual IComponent* CreateComponentWith(int32_t type, int32_t index, int32_t creationValue,
                                            const EffectParams* params)
    {
        (void)params;
        return CreateComponent(type, index, creationValue);
    }
    // The description of the loaded collections (no reference added); null when unknown.
    virtual cDescription* FindDescription(int32_t type, int32_t index, int32_t creationValue) = 0;
    // The creation value (collection slot) of the loaded collection holding the description of
    // the type; fallback when none holds it.
    virtual int32_t CreationValueOf(uint32_t type, const cDescription* description, int32_t fallback)
    {
        (void)type, (void)description;
        return fallback;
    }

protected:
    ~IComponentHost() = default;
};

// The host of an effect world and its resource source (either may be null: nothing found).
class cWorldComponentHost final : public IComponentHost
{
public:
    cWorldComponentHost() = default;
    cWorldComponentHost(cEffectsWorld* world, cEffectsManager* manager) : mWorld(world), mManager(manager) {}

    IMapInfo* GetMap(uint64_t key) override;
    IComponent* CreateComponent(int32_t type, int32_t index, int32_t creationValue) override;
    IComponent* CreateComponentWith(int32_t type, int32_t index, int32_t creationValue,
                                    const EffectParams* params) override;
    cDescription* FindDescription(int32_t type, int32_t index, int32_t creationValue) override;
    int32_t CreationValueOf(uint32_t type, const cDescription* description, int32_t fallback) override;

private:
    cEffectsWorld* mWorld = nullptr;
    cEffectsManager* mManager = nullptr;
};

} // namespace Plexa
