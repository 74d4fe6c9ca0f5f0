-- What the behaviour scripts share: the agent and target of the running behaviour, its
-- parameters, and calls into the bound tables that do nothing where a table is missing, so that a
-- behaviour still runs (and waits) in a simulator that binds less.
nBehaviorSupport = {}

-- namespace.name(...) when both exist, else nil.
function nBehaviorSupport.Call(namespace, name, ...)
    local t = _G[namespace]
    if type(t) ~= "table" or type(t[name]) ~= "function" then
        return nil
    end
    return t[name](...)
end

local Call = nBehaviorSupport.Call

function nBehaviorSupport.Me()
    return Call("nBehaviorTree", "GetMyObjectID")
end

-- The target of the behaviour (the null id when it has none).
function nBehaviorSupport.Target()
    return Call("nBehaviorTree", "GetTargetObjectID")
end

-- Parameter i (0 to 7) of the behaviour, or the default.
function nBehaviorSupport.Parameter(i, default)
    local value = Call("nThreadData", "GetFloat", i)
    if value == nil or value == 0 then
        return default
    end
    return value
end

-- Waits the seconds on the thread's clock, or one tick where the clock is not bound.
function nBehaviorSupport.Wait(seconds)
    if type(nThread) == "table" and type(nThread.WaitForXSeconds) == "function" then
        nThread.WaitForXSeconds(seconds)
    else
        coroutine.yield()
    end
end

-- Keeps the behaviour's thread alive until the tree stops it.
function nBehaviorSupport.WaitForever(seconds)
    while true do
        nBehaviorSupport.Wait(seconds or 1)
    end
end
