-- A player's creature asked to get within reach of a target (or of a point) before it acts.
-- Parameters: 1 the range in metres (2 by default), 2 to 4 the point used without a target.
nBehavior_MoveToRange = {}

-- The shared helpers are looked up when the behaviour runs (they load with the "lua" scripts).

nBehavior_MoveToRange[1] = function()
end

nBehavior_MoveToRange[2] = function()
    local me, target = nBehaviorSupport.Me(), nBehaviorSupport.Target()
    if not me then
        return
    end
    local range = nBehaviorSupport.Parameter(0, 2.0)
    if target then
        nBehaviorSupport.Call("nLocomotion", "MoveToObject", me, target, range)
    else
        nBehaviorSupport.Call("nLocomotion", "MoveToPointWithinRange", me, nBehaviorSupport.Parameter(1, 0), nBehaviorSupport.Parameter(2, 0),
               nBehaviorSupport.Parameter(3, 0), range)
    end
    nBehaviorSupport.Wait(0.5)
end

nBehavior_MoveToRange[3] = function()
end
