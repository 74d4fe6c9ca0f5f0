-- A sample ability namespace: the hooks the ability rules ask for, with plain values.
nSampleAbility = {}

function nSampleAbility.GetManaCost(ability, rank)
    return 10 + 5 * (rank or 1)
end

function nSampleAbility.GetDuration(ability, rank)
    return 2.5
end
