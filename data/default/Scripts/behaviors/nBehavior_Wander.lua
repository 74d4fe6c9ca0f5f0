-- The idle of a creature that has nothing better to do: it rests a few seconds, then strolls to
-- a point within four metres of where it stood when the behaviour began, and again.
nBehavior_Wander = {}

-- The shared helpers are looked up when the behaviour runs (they load with the "lua" scripts).
local kRadius = 4.0

nBehavior_Wander[1] = function()
end

nBehavior_Wander[2] = function()
    local me = nBehaviorSupport.Me()
    local hx, hy, hz
    if me then
        hx, hy, hz = nBehaviorSupport.Call("nGameObject", "GetPosition", me)
    end
    while true do
        nBehaviorSupport.Wait(2 + 2 * math.random())
        if hx then
            local angle = 2 * math.pi * math.random()
            local distance = kRadius * math.random()
            nBehaviorSupport.Call("nLocomotion", "MoveToPointExact", me, hx + distance * math.cos(angle),
                   hy + distance * math.sin(angle), hz)
        end
    end
end

nBehavior_Wander[3] = function()
    local me = nBehaviorSupport.Me()
    if me then
        nBehaviorSupport.Call("nLocomotion", "Stop", me)
    end
end
