-- The sample level's script, run as a level thread (TestLevel.Run): it places a guard, has the
-- director spawn a minion at it and names that the boss, places a trigger beside the heroes,
-- waits for time and for a player to come near, orders the guard a step, fires a straight shot
-- and a lob that the level ends early (a false collision), then heals the guard, plays its idle
-- and aggro states, kills it (its death state), finds a heal of the dead refused, and revives it
-- with a heal that may raise the dead and a full heal. Each step is reported through MatchLog
-- when the host gives it.

TestLevel = {}

-- The straight shot's flight, read into the shot's projectile parameters.
TestLevel.BoltParams = {mRange = 3, mSpeed = 6, mDirection = {0, 1, 0}}

local function Log(text)
    if MatchLog then
        MatchLog(text)
    end
end

local function Point(x, y, z)
    return string.format("%.2f %.2f %.2f", x, y, z)
end

function TestLevel.OnEnter(volume, object)
    Log("trigger enter " .. Point(nGameObject.GetPosition(object)))
    return true
end

-- Waits on a shot in the shot's own thread and reports how it ended.
function TestLevel.Shot(caster, shot)
    local hit, hitSomething, x, y, z, left =
        nThread.WaitForProjectile(caster, shot, TestLevel.BoltParams)
    Log("shot " .. tostring(hitSomething) .. " " .. Point(x, y, z) .. string.format(" left %.2f", left))
end

function TestLevel.Lob(caster, shot, x, y)
    local lx, ly, lz = nThread.WaitForLobbedProjectile(caster, shot, x, y, 0, 2, 1)
    Log("lob landed " .. Point(lx, ly, lz))
end

local function Health(object)
    return string.format("hp %.2f of %.2f", nGameObject.GetHitPoints(object), nGameObject.GetMaxHitPoints(object))
end

-- Heals without the healer's bonus (no snapshot, no critical), so a range of one value heals
-- exactly that value.
local function Heal(object, amount, deadAllowed)
    return nGameObject.HealDamage(0, object, {amount, amount}, 0, 0, false, deadAllowed)
end

function TestLevel.HealAndKill(guard)
    Log("guard " .. Health(guard))
    local amount, critical = Heal(guard, 15)
    Log(string.format("healed %.2f %s, ", amount, tostring(critical)) .. Health(guard))
    nGameObject.SetAnimationStateToPreAggroIdle(guard)
    Log(string.format("aggro for %.2f", nGameObject.SetAnimationStateToAggro(guard)))
    nGameObject.KillObject(guard)
    nGameObject.SetAnimationStateToDeath(guard)
    Log("killed, alive " .. tostring(nGameObject.IsAlive(guard)) .. ", " .. Health(guard))
    local refused = Heal(guard, 15)
    Log("dead heal " .. tostring(refused))
    amount = Heal(guard, 10, true)
    Log(string.format("raised %.2f, alive %s, ", amount, tostring(nGameObject.IsAlive(guard))) .. Health(guard))
    nGameObject.KillObject(guard)
    nGameObject.FullHealObject(guard)
    Log("full heal " .. Health(guard))
end

function TestLevel.Run()
    local guard = nObjectManager.CreateCreature(nUtil.GetAsset("SampleGuard.Noun"), nil, 9, 3, 0, 1, -1, 0, 0, 80)
    Log("guard " .. Point(nGameObject.GetPosition(guard)) .. " facing " .. Point(nGameObject.GetFacing(guard)))
    -- The director: a minion of the level's configuration at the guard, with spawn aggro, and
    -- the level's boss from now on.
    local minion = nGameDirector.ActivateMinionSpawn(guard, nUtil.GetAsset("Generic.LevelConfig"), true)
    Log("director minion " .. Point(nGameObject.GetPosition(minion)))
    nGameDirector.SetBossId(minion)
    Log(string.format("boss dead %s, kills %.2f", tostring(nGameDirector.IsBossDead()), nGameDirector.GetKillPercent()))
    -- Around the second hero's feet: it is inside from the first step.
    TestLevel.trigger = nObjectManager.CreateTriggerVolume(4, 2, 0, 1, TestLevel.OnEnter)

    nThread.WaitForXSeconds(0.5)
    Log(string.format("waited %.3f", nThread.GetDurationElapsed()))

    nThread.WaitForPlayerInRadius(guard, 5.5)
    local rows = nThread.CheckForPlayersNear(nGameObject.GetPosition(guard))
    Log(string.format("players near %d, nearest %.2f", #rows, rows[1][2]))

    local moved = nThread.MoveTowardPoint(guard, 9.5, 3, 0, 1)
    Log("guard order done " .. tostring(moved))

    local x, y, z = nGameObject.GetPosition(guard)
    local bolt = nUtil.GetAsset("SampleBolt.Noun")
    local shot = nObjectManager.CreateObject(bolt, x, y + 1, 1)
    nThread.CreateThreadForObject(shot, TestLevel.Shot, guard, shot)
    local lob = nObjectManager.CreateObject(bolt, x, y, 1)
    nThread.CreateThreadForObject(lob, TestLevel.Lob, guard, lob, 6, 3)
    nThread.WaitForXSeconds(0.2)
    nGameObject.TriggerFalseCollision(shot)
    nGameObject.TriggerFalseCollision(lob)
    nThread.WaitForXSeconds(0.1)

    nObjectManager.DestroyTriggerVolume(TestLevel.trigger)
    TestLevel.HealAndKill(guard)
    Log("done " .. nObjectManager.GetNumGameObjects())
end
