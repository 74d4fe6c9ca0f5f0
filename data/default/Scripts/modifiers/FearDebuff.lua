-- A fear: a debuff that takes over the target's behaviour for three seconds. A new application
-- restarts the one that runs.
nFearDebuff = { numAnims = 1, animSequenceType = 0 }

function nFearDebuff.GetManaCost(caster, rank)
    return 8
end

function nFearDebuff.GetDuration(target, source, rank)
    return 3
end

nFearDebuff[2] = function(instance)
end

if type(nModifier) == "table" and nModifier.RegisterModifier then
    nModifier.RegisterModifier("FearDebuff", {
        namespace = "nFearDebuff",
        descriptors = 0x20,       -- debuff
        debuffDescriptors = 0x40,
        activationType = 7,       -- one instance, restarted
        requiresAgent = true,     -- holds the target's AI
        modifierPriority = 5,
        deactivateOnInterrupt = true,
        cooldown = {10}, range = {8},
    })
end
