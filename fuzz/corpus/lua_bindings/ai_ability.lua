local odd = {nil, 0, -1, 1e12, -2147483648, "x", {}, {1, 2}, function() end, true}
for _, space in ipairs({"nAbility"}) do
    for name, f in pairs(_G[space]) do
        if type(f) == "function" then
            for i = 1, #odd + 1 do pcall(f, odd[i], odd[(i % 10) + 1], odd[((i + 3) % 10) + 1], 1, 2, 3, 4, 5) end
            pcall(f)
        end
    end
end
