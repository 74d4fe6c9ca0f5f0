-- A heal over time: a buff that lasts longer at higher ranks, played from one of three casts.
nHealOverTime = { numAnims = 3, animSequenceType = 1 }

function nHealOverTime.GetManaCost(caster, rank)
    return 10 + 2 * rank
end

function nHealOverTime.GetDuration(target, source, rank)
    return 6 + rank
end

function nHealOverTime.GetTimeToRelease(caster, rank, animation)
    return 0.4
end

-- The description's numbers: the heal of each tick and the duration of the rank.
function nHealOverTime.TranslateToken(token, rank, value)
    if token == "healing" then
        return 4 + rank
    elseif token == "duration" then
        return nHealOverTime.GetDuration(nil, nil, rank)
    end
    return nil
end

nHealOverTime[2] = function(instance)
end

if type(nModifier) == "table" and nModifier.RegisterModifier then
    nModifier.RegisterModifier("HealOverTime", {
        namespace = "nHealOverTime",
        descriptors = 0x1014,     -- over time, buff, heal over time
        activationType = 3,       -- one per source
        healingCoefficient = 0.2,
        cooldown = {6}, range = {10},
    })
end
