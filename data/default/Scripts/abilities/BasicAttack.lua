-- A basic attack: two swings played in turn, free, released a quarter second in, when the swing
-- hits its target for 8 to 12 (melee, basic attack, physical) with the caster's snapshot. Each
-- use plays its swing's animation state on the caster: "attack_swing", then "attack_lunge".
nBasicAttack = { numAnims = 2, animSequenceType = 0, swingStates = { "attack_swing", "attack_lunge" } }

function nBasicAttack.GetManaCost(caster, rank)
    return 0
end

function nBasicAttack.GetTimeToRelease(caster, rank, animation)
    return 0.25
end

-- The description's numbers: the swing's damage range.
function nBasicAttack.TranslateToken(token, rank, value)
    if token == "mindamage" then
        return 8
    elseif token == "maxdamage" then
        return 12
    end
    return nil
end

-- The animation state of the use's swing (its animation index, from 0).
function nBasicAttack.GetWarmupData(caster, target, x, y, z, rank, animation)
    local name = nBasicAttack.swingStates[(animation or 0) + 1] or nBasicAttack.swingStates[1]
    return nAbility.PreloadAnimation(name, "AnimState")
end

nBasicAttack[2] = function(instance)
    nAbility.PlayAnimationSequence()
    nThread.WaitForXSeconds(nBasicAttack.GetTimeToRelease())
    nGameObject.TakeDamage(nAbility.GetAgentAttributeSnapshot(instance), nAbility.GetTargetID(), {8, 12}, 0x43, 0, 0, 0)
end

if type(nAbility) == "table" and nAbility.RegisterAbility then
    nAbility.RegisterAbility("BasicAttack", {
        namespace = "nBasicAttack",
        descriptors = 0x3,        -- melee, basic attack
        localizedGroup = 0x46A91A19, localizedName = 0x08916320, -- "Basic Attack", the ability texts' table
        cooldown = {1}, range = {5},
        noGlobalCooldown = true,
    })
end
