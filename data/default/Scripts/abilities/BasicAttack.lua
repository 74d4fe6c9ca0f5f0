-- A basic attack: two swings played in turn, free, released a quarter second in.
nBasicAttack = { numAnims = 2, animSequenceType = 0 }

function nBasicAttack.GetManaCost(caster, rank)
    return 0
end

function nBasicAttack.GetTimeToRelease(caster, rank, animation)
    return 0.25
end

nBasicAttack[2] = function(instance)
end

if type(nAbility) == "table" and nAbility.RegisterAbility then
    nAbility.RegisterAbility("BasicAttack", {
        namespace = "nBasicAttack",
        descriptors = 0x3,        -- melee, basic attack
        cooldown = {1}, range = {5},
        noGlobalCooldown = true,
    })
end
