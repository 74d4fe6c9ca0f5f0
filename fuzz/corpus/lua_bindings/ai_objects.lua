local odd = {nil, 0, -1, 1e12, -2147483648, "x", {}, {1, 2}, function() end, true}
for _, name in ipairs({"IsInCombat", "GetNPCRank", "GetNPCType", "GetCreatureType", "GetTargetID", "SetTargetID",
        "ValidateHostileTarget", "ValidateFriendlyTarget", "AddAggroForObject", "GetAggroForObject", "AlertObject",
        "OverrideFirstAggro", "IgnoreFirstAggro", "GetTeam", "SetTeam", "GetOwnerID", "SetOwnerID",
        "SetAggroDelegate", "GetAggroDelegate", "IsStimulusActive", "IsModifierActive", "IsChanneling",
        "GetIsStealthed", "SetStealthType", "GetIsTargetable", "SetIsTargetable", "HasAbilityWithDescriptor",
        "AddDependency", "MakeElite"}) do
    for i = 1, #odd + 1 do pcall(nGameObject[name], odd[i], odd[(i % 10) + 1], odd[((i + 5) % 10) + 1], "why") end
end
