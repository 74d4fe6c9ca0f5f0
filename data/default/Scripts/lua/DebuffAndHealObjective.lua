-- An objective of the sample level: the party lands three debuffs (modifier events, kind 16,
-- whose debuff descriptors are not zero) and heals 100 points of health (heal events, kind 64).
-- The party shares its counts: group 255 writes all four groups, and group 0 is read back.
--   slot 0: debuffs landed (integer)
--   slot 1: health healed (number)
nDebuffAndHealObjective = {}

local kModifierApplied = 16
local kHealDone = 64
local kAllGroups = 255
local kDebuffsNeeded = 3
local kHealingNeeded = 100
local kInProgress = 1
local kComplete = 4

-- Entry 1: the objective starts.
nDebuffAndHealObjective[1] = function()
    nObjective.SetObjectiveIntData(kAllGroups, 0, 0)
    nObjective.SetObjectiveFloatData(kAllGroups, 1, 0)
end

-- Entry 2: an event of a kind the objective handles, with the event's id.
nDebuffAndHealObjective[2] = function(kind, event)
    if kind == kModifierApplied then
        -- data 3: the modifier's debuff descriptors
        if nObjective.GetObjectiveEventIntData(event, 3) ~= 0 then
            nObjective.SetObjectiveIntData(kAllGroups, 0, nObjective.GetObjectiveIntData(0, 0) + 1, true)
        end
    elseif kind == kHealDone then
        -- data 3: the amount healed
        local healed = nObjective.GetObjectiveFloatData(0, 1) + nObjective.GetObjectiveEventFloatData(event, 3)
        nObjective.SetObjectiveFloatData(kAllGroups, 1, healed, true)
    end
end

-- Entry 3: the objective's state for a group (255: the party).
nDebuffAndHealObjective[3] = function(group)
    if group == kAllGroups then
        group = 0
    end
    if nObjective.GetObjectiveIntData(group, 0) >= kDebuffsNeeded
        and nObjective.GetObjectiveFloatData(group, 1) >= kHealingNeeded then
        return kComplete
    end
    return kInProgress
end

-- Registered where the objective table is bound.
if type(nObjective) == "table" and nObjective.RegisterObjective then
    nObjective.RegisterObjective("DebuffAndHeal", {
        namespace = "nDebuffAndHealObjective",
        handledEvents = kModifierApplied + kHealDone,
        requiredObjective = true,
        groupObjective = true,
    })
end
