-- The live match's creatures under hostile arguments: movement past any length, damage, heals,
-- targeting, aggro and the pattern functions.
local nan, inf = 0 / 0, 1 / 0
for _, o in ipairs({hero1, hero2, grunt1, grunt2, 0, nil, "x", {}}) do
    pcall(nLocomotion.SlideToPoint, o, 1e8, 1e8, 0, 3)
    pcall(nLocomotion.SlideToPoint, o, nan, 0, inf, 3)
    pcall(nLocomotion.JumpInDirection, o, 1, 0, 0, 2147483648, 1, 1, 0, 0, 0, 0, 0)
    pcall(nLocomotion.JumpInDirection, o, nan, nan, nan, nan, 1, 1, 0, 0, 0, 0, 0)
    pcall(nLocomotion.MoveToPointExact, o, 1e30, -1e30, 0)
    pcall(nGameObject.TakeDamage, 0, o, {1e30, -1e30}, -1, 99, nan, -7, inf, nan, 0, 1)
    pcall(nGameObject.TakeDamage, 0, o, {5, 5}, 0x43, 0, 0, 0)
    pcall(nGameObject.HealDamage, 0, o, {nan, inf}, 1, 0, true, true)
    pcall(nGameObject.ValidateHostileTarget, 2, o)
    pcall(nGameObject.GetRecentDamage, o, inf, -1, true)
    pcall(nGameObject.AddAggroForObject, o, grunt1, nan)
    pcall(nGameObject.SetPosition, o, inf, nan, 0)
    pcall(nGameObject.KillObject, o)
    pcall(nGameObject.FullHealObject, o)
end
pcall(string.find, ("a"):rep(2000), ("a?"):rep(2000) .. "b")
pcall(string.gsub, ("a"):rep(30), ("a?"):rep(30) .. ("a"):rep(30), "")
nThread.WaitForXSeconds(0.05)
pcall(nGameObject.TakeDamage, 0, grunt2, {1, 2}, 0, 0, 0, 0)
