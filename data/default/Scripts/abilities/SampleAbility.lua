-- A sample ability namespace: the hooks the ability rules ask for, with plain values.
nSampleAbility = {}

function nSampleAbility.GetManaCost(ability, rank)
    return 10 + 5 * (rank or 1)
end

-- The description's numbers: the channel time of the sample's cast, in seconds.
function nSampleAbility.TranslateToken(token, rank, value)
    if token == "channelduration" then
        return 2.5
    end
    return nil
end

function nSampleAbility.GetDuration(ability, rank)
    return 2.5
end
