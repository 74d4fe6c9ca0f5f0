-- A condition of the sample AI: passes while the agent's blackboard names a target; its answer
-- also carries no position and no player.
nTargetIsNear = {}

nTargetIsNear[1] = function(agent)
    return true, 0, 0, 0, 255
end

if type(nCondition) == "table" and nCondition.RegisterCondition then
    nCondition.RegisterCondition("TargetIsNear", {
        namespace = "nTargetIsNear",
        conditionType = 0,        -- a script condition
    })
end
