-- Checks of the simulator's script tables, run as level threads of a match by the match tests.
-- Each failed check is a MatchLog line "fail <what>: <got>"; each function ends with a line of
-- its own, so a script that stopped early is seen too.
--   BindingChecks.Objects: health, damage and life, the guard's animation states, effect slots,
--     the utility tables.
--   BindingChecks.Sleeper and BindingChecks.Waker (started together): waits that return at once,
--     a wait until time 0, and a sleeper woken by the other thread. Their lines carry the tick.

BindingChecks = {}

local function Log(text)
    if MatchLog then
        MatchLog(text)
    end
end

local function Check(what, ok, got)
    if not ok then
        Log("fail " .. what .. ": " .. tostring(got))
    end
end

local function Same(what, got, expected)
    Check(what, got == expected, got)
end

-- The error text of a call that must fail, or nil when it did not.
local function ErrorOf(f, ...)
    local ok, err = pcall(f, ...)
    if ok then
        return nil
    end
    return tostring(err)
end

local function Raises(what, text, f, ...)
    local err = ErrorOf(f, ...)
    Check(what, err ~= nil and string.find(err, text, 1, true) ~= nil, err)
end

function BindingChecks.Objects()
    local o = nGameObject
    -- A guard of the sample class (base health 100, no player-count bonus in the sample tuning)
    -- at 40 hit points.
    local guard = nObjectManager.CreateCreature(nUtil.GetAsset("SampleGuard.Noun"), nil, 5, 5, 0, 1, -1, 0, 0, 40)
    Same("max hit points", o.GetMaxHitPoints(guard), 100)
    Same("hit points", o.GetHitPoints(guard), 40)

    -- The match is the server: the range is checked, then the hit applies. Without a snapshot a
    -- one-value range deals that value.
    Raises("damage range", "Expected a table for damage range in TakeDamage!\n", o.TakeDamage, 0, guard, 5)
    Raises("damage range size", "Expected a table for damage range of size 2 (min, max) in TakeDamage!\n",
        o.TakeDamage, 0, guard, {1, 2, 3})
    local applied, amount, critical = o.TakeDamage(0, guard, {10, 10}, 0, 0, 0, 0)
    Check("damage result", applied == true and amount == 10 and critical == false,
        tostring(applied) .. " " .. tostring(amount) .. " " .. tostring(critical))
    Same("hit points after damage", o.GetHitPoints(guard), 30)
    Raises("heal range", "HealDamage", o.HealDamage, 0, guard, 5, 0)

    -- No snapshot and no healer bonus: a one-value range heals that value, capped at the maximum.
    amount, critical = o.HealDamage(0, guard, {70, 70}, 0, 0, false)
    Check("heal past the maximum", amount == 70 and critical == false, amount)
    Same("hit points after the heal", o.GetHitPoints(guard), 100)
    o.KillObject(guard)
    Same("killed", o.IsAlive(guard), false)
    Same("heal of the dead", select("#", o.HealDamage(0, guard, {5, 5}, 0, 0, false)), 0)
    Same("dead after the refused heal", o.GetHitPoints(guard), 0)
    o.FullHealObject(guard)
    Same("full heal revives", o.GetHitPoints(guard), 100)

    -- A missing object.
    Same("missing hit points", o.GetHitPoints(0), 0)
    Same("missing maximum", o.GetMaxHitPoints(0), 1)
    Same("missing alive", o.IsAlive(0), false)

    -- The guard's record names its aggro state only for the first time (1.5 s); later aggro
    -- plays the default state for the default 3 s, and it has no passive-idle entry.
    Same("first aggro", o.SetAnimationStateToAggro(guard), 1.5)
    Same("later aggro", o.SetAnimationStateToAggro(guard, false), 3)
    Same("passive idle", o.SetAnimationStateToEnterPassiveIdle(guard), 0)

    -- Sixteen effect slots; a freed slot is the next one taken. Any catalogued asset stands in
    -- for an effect.
    local effect = nUtil.GetAsset("SampleBolt.Noun")
    for slot = 0, 15 do
        Same("effect slot " .. slot, o.AddEffect(guard, effect, 0, 0, 1), slot)
    end
    Same("17th effect", o.AddEffect(guard, effect, 0, 0, 1), -1)
    Same("remove slot 3", o.RemoveEffectIndex(guard, 3), 1)
    Same("freed slot", o.AddEffect(guard, effect, 0, 0, 1), 3)

    -- The utility tables.
    for _ = 1, 40 do
        local six = math.random(6)
        Check("random(6)", six >= 1 and six <= 6 and six == math.floor(six), six)
        local five = math.random(1, 6)
        Check("random(1, 6)", five >= 1 and five <= 5 and five == math.floor(five), five)
    end
    Same("random(3, 3)", math.random(3, 3), 3)
    Raises("random with three", "wrong number of arguments", math.random, 1, 2, 3)
    Same("right shift", nBit.RShift(-8, 1), -4)
    Same("xor of one", nBit.Xor(5), 0)
    Same("ids ignore case", nUtil.OVID("Lua"), nUtil.OVID("lua"))

    nObjectManager.RemoveObjectById(guard)
    Log("objects checked")
end

function BindingChecks.Sleeper()
    Log("sleeper started")
    Same("wait 0", select("#", nThread.WaitForXSeconds(0)), 0)
    Same("wait -3", select("#", nThread.WaitForXSeconds(-3)), 0)
    Log("no wait")
    nThread.WaitUntilTime(0)
    Log("until")
    BindingChecks.sleeper = nThread.GetCurrentThreadID()
    nThread.Sleep()
    Log("awake")
end

function BindingChecks.Waker()
    nThread.WaitForXSeconds(0.2)
    nThread.WakeUp(BindingChecks.sleeper)
    Log("wake")
end
