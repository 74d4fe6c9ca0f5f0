-- The client's HUD reactions to the local player's creature: the health bar blinks while the
-- active creature is below a quarter of its health.
nClientHud = nClientHud or {}
nClientHud.kLowHealthPercent = 25

-- True (and the health bar blinks) when the active creature's health is low.
function nClientHud.CheckHealth()
    local deck = nPlayer.GetCurrentDeckIndex()
    local health = nPlayer.GetHealthOfCreatureAtDeckIndex(deck)
    local maximum = nPlayer.GetMaxHealthOfCreatureAtDeckIndex(deck)
    if maximum > 0 and health * 100 < maximum * nClientHud.kLowHealthPercent then
        nUIManager.PlayHealthBlink()
        return true
    end
    return false
end
