-- A popup tip: once the active creature runs low on health, the player is told to swap it.
-- Element 1 runs when the tip starts, element 2 is its coroutine (resumed once a frame),
-- element 3 hears every game-state change.
nLowHealthTip = {
    function()
    end,
    function()
        while not nClientHud.CheckHealth() do
            coroutine.yield()
        end
        nPopupTip.DisplayText("Your creature is badly hurt: swap to another one!")
    end,
    function(state)
    end,
}

nPopupTip.RegisterPopupTip("LowHealth", { namespace = "nLowHealthTip" })
