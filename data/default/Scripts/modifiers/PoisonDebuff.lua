-- A poison: a debuff over time that stacks (every application runs side by side) for five
-- seconds.
nPoisonDebuff = { numAnims = 1, animSequenceType = 0 }

function nPoisonDebuff.GetManaCost(caster, rank)
    return 4
end

function nPoisonDebuff.GetDuration(target, source, rank)
    return 5
end

function nPoisonDebuff.GetTimeToRelease(caster, rank, animation)
    return 0.3
end

nPoisonDebuff[2] = function(instance)
end

-- Registered where the registration functions are bound.
if type(nModifier) == "table" and nModifier.RegisterModifier then
    nModifier.RegisterModifier("PoisonDebuff", {
        namespace = "nPoisonDebuff",
        descriptors = 0x24,       -- over time, debuff
        debuffDescriptors = 0x2,
        activationType = 0,       -- stacks
        cooldown = {2}, range = {10}, maxStackCount = {5},
    })
end
