-- A creature whose target got too far: it runs after the target and stays within reach of it.
-- Parameter 1 (0.5 by default) is the margin, in metres, it keeps beyond the target's edge.
nBehavior_Follow = {}

-- The shared helpers are looked up when the behaviour runs (they load with the "lua" scripts).

nBehavior_Follow[1] = function()
end

nBehavior_Follow[2] = function()
    local me, target = nBehaviorSupport.Me(), nBehaviorSupport.Target()
    if not me or not target then
        return
    end
    nBehaviorSupport.Call("nLocomotion", "MoveToObject", me, target, nBehaviorSupport.Parameter(0, 0.5))
    nBehaviorSupport.WaitForever(0.5)
end

nBehavior_Follow[3] = function()
    local me = nBehaviorSupport.Me()
    if me then
        nBehaviorSupport.Call("nLocomotion", "Stop", me)
    end
end
