-- The hooks the ability rules call by name. Each finds the ability's own table by its
-- namespace and asks it; an ability without the function gives the rules' default.
-- The table may already hold the functions the simulator binds under this name.
nAbility = nAbility or {}

local function Ask(namespace, name, ...)
    local abilityTable = _G[namespace]
    if type(abilityTable) ~= "table" or type(abilityTable[name]) ~= "function" then
        return nil
    end
    return abilityTable[name](...)
end

local function Field(namespace, name)
    local abilityTable = _G[namespace]
    if type(abilityTable) ~= "table" then
        return 0
    end
    return abilityTable[name] or 0
end

function nAbility.GetManaCost(namespace, caster, rank)
    return Ask(namespace, "GetManaCost", caster, rank)
end

-- The raw number of a ~token~ of the ability's description (the UI scales and rounds it);
-- nil for a token the ability does not know, which then stays in the text.
function nAbility.TranslateToken(namespace, token, rank, value)
    return Ask(namespace, "TranslateToken", string.lower(token or ""), rank, value)
end

function nAbility.GetDuration(namespace, target, source, rank)
    return Ask(namespace, "GetDuration", target, source, rank)
end

function nAbility.GetTimeToRelease(namespace, caster, rank, animation)
    return Ask(namespace, "GetTimeToRelease", caster, rank, animation)
end

function nAbility.GetNumAnims(namespace)
    return Field(namespace, "numAnims")
end

function nAbility.GetAnimSequenceType(namespace)
    return Field(namespace, "animSequenceType")
end

function nAbility.GetWarmupData_New(namespace, caster, target, x, y, z, rank, animation)
    return Ask(namespace, "GetWarmupData", caster, target, x, y, z, rank, animation)
end
