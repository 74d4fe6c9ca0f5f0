-- A level affix: a creature that takes a debuff (a modifier event, kind 16, whose debuff
-- descriptors are not zero) becomes enraged and attacks a tenth faster for the rest of the
-- match; each creature is enraged once.
nEnragedAffix = { enraged = {} }

local kModifierApplied = 16
local kAttackSpeedScale = 23 -- attribute slot
local kRage = 0.1

-- Entry 2: an event of a kind the affix handles, with the event's id.
nEnragedAffix[2] = function(kind, event)
    if kind ~= kModifierApplied or nObjective.GetObjectiveEventIntData(event, 3) == 0 then
        return
    end
    local target = nObjective.GetObjectiveEventGUIDData(event, 0)
    if nEnragedAffix.enraged[target] then
        return
    end
    if nAttribute.AddAttributeModifier(target, kAttackSpeedScale, kRage) >= 0 then
        nEnragedAffix.enraged[target] = true
    end
end

if type(nAffix) == "table" and nAffix.RegisterAffix then
    nAffix.RegisterAffix("Enraged", {
        namespace = "nEnragedAffix",
        handledEvents = kModifierApplied,
    })
end
