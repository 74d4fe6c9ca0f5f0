local odd = {nil, 0, -1, 1e12, -2147483648, "x", {}, {1, 2}, function() end, true}
nAbility.RegisterAbility("FuzzAbility", {namespace = "nFuzz", descriptors = -1, maxStackCount = {1e9, -5}})
nAbility.RegisterAbility("FuzzAbility", 5)
nModifier.RequestModifier(0, 0, nUtil and nUtil.OVID and nUtil.OVID("FuzzAbility") or 0, 0, 1, {a = 1}, 2)
nModifier.RequestModifier(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16)
local e = nAbility.CreateAbilityEvent(16)
nAbility.SetAbilityEventIntData(e, -1, 5); nAbility.GetAbilityEventFloatData(e, 2147483647)
nAbility.CallFunctionInContext(0, print, 1, 2); nAbility.PreloadAnimation({}, nil); nAbility.PreloadAsset(nil, nil)
nCondition.GetProperty(nil, {}); nAbility.GetProperty(12)
