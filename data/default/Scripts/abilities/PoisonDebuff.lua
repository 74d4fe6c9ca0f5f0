-- A poison: a stacking debuff that lasts five seconds.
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
