-- A basic attack: two swings played in turn, free, released a quarter second in, when the swing
-- hits its target for 8 to 12 (melee, basic attack, physical) with the caster's snapshot.
nBasicAttack = { numAnims = 2, animSequenceType = 0 }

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

nBasicAttack[2] = function(instance)
    nThread.WaitForXSeconds(nBasicAttack.GetTimeToRelease())
    nGameObject.TakeDamage(nAbility.GetAgentAttributeSnapshot(instance), nAbility.GetTargetID(), {8, 12}, 0x43, 0, 0, 0)
end

if type(nAbility) == "table" and nAbility.RegisterAbility then
    nAbility.RegisterAbility("BasicAttack", {
        namespace = "nBasicAttack",
        descriptors = 0x3,        -- melee, basic attack
        cooldown = {1}, range = {5},
        noGlobalCooldown = true,
    })
end
