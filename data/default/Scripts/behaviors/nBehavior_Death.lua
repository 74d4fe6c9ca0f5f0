-- A creature at 0 hit points without a death ability of its own: it stops moving, can no longer
-- be targeted, and lies still until the tree or its removal ends the behaviour.
nBehavior_Death = {}

-- The shared helpers are looked up when the behaviour runs (they load with the "lua" scripts).

nBehavior_Death[1] = function()
    local me = nBehaviorSupport.Me()
    if me then
        nBehaviorSupport.Call("nLocomotion", "Stop", me)
        nBehaviorSupport.Call("nGameObject", "SetIsTargetable", me, false)
    end
end

nBehavior_Death[2] = function()
    nBehaviorSupport.WaitForever(5)
end

nBehavior_Death[3] = function()
end
