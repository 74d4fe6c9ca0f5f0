-- A stun: a debuff that holds its target for four seconds.
nStunDebuff = { numAnims = 1, animSequenceType = 0 }

function nStunDebuff.GetManaCost(caster, rank)
    return 5
end

function nStunDebuff.GetDuration(target, source, rank)
    return 4
end

function nStunDebuff.GetTimeToRelease(caster, rank, animation)
    return 0.5
end

nStunDebuff[2] = function(instance)
end

-- A refresh (ability event 32) keeps the running stun.
nStunDebuff[4] = function(instance, event)
    return true
end

if type(nModifier) == "table" and nModifier.RegisterModifier then
    nModifier.RegisterModifier("StunDebuff", {
        namespace = "nStunDebuff",
        descriptors = 0x20,       -- debuff
        debuffDescriptors = 0x1,  -- crowd control: debuff category 0
        activationType = 4,       -- a new application refreshes the running one
        handledEvents = 0x20,
        cooldown = {8}, range = {10},
    })
end
