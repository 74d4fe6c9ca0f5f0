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
