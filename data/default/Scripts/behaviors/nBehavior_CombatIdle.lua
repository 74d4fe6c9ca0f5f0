-- A creature in combat with nothing to use: it keeps facing its target and waits.
nBehavior_CombatIdle = {}

-- The shared helpers are looked up when the behaviour runs (they load with the "lua" scripts).

nBehavior_CombatIdle[1] = function()
end

nBehavior_CombatIdle[2] = function()
    local me = nBehaviorSupport.Me()
    while true do
        local target = me and nBehaviorSupport.Call("nGameObject", "GetTargetID", me)
        if target then
            nBehaviorSupport.Call("nLocomotion", "TurnToFaceTargetObject", me, target)
        end
        nBehaviorSupport.Wait(1)
    end
end

nBehavior_CombatIdle[3] = function()
end
