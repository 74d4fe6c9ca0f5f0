-- The game's default render pipeline. The game graphics hub plugs its draw functions into
-- "Custom" (renderModels, renderEffects, drawUI ...) and switches the pipeline on; a function
-- it has not plugged in is skipped.
if not (Render and Render.Register) then
    return
end

local function Call(pipeline, name, ...)
    local custom = pipeline.Custom
    local f = custom and custom[name]
    if f then
        f(...)
    end
end

local default = {}

-- Also published as the game mode's pipeline (0xA6CA81CD, which the game graphics hub binds its
-- stages to) and as the pipeline of the other modes (0x38311BDC).
default.publishedIds = {0xA6CA81CD, 0x38311BDC}

-- Option name = value, or {value, rebuild, flag}: "bloom" changes the targets, so it rebuilds.
default.defaultOptions = {
    bloom = {true, true},
    shadows = true,
    drawUI = true,
}

function default.onRegisterOrChange()
    -- The game's add-ons: the hub's light renderer (rendering config "default") plugs in
    -- renderGlobalLights and renderLocalLights, toon shading its "ToonControl" texture and
    -- setToonType, "drawUI" the UI layer manager's draw and "renderEffects" the effects
    -- renderer's passes. One that cannot install stays off.
    Render.AddOn("LightRenderer", "default")
    Render.AddOn("ToonShading")
    Render.AddOn("0xB7B7055A") -- drawUI
    Render.AddOn("0x77B7AF3C") -- renderEffects
    local targets = {
        main = 21,               -- A8R8G8B8 at the screen size
        depth = {"INTZ", 0, 0},  -- a depth target that can be sampled
    }
    if default.options and default.options.bloom then
        targets.bloomHalf = {21, -1} -- half the screen size
    end
    return targets
end

default.render = {
    clearBuffer = function(t)
        Render.beginR(t.backbuffer)
        Render.clear({color = RUtil.color(0, 0, 0, 1), z = true, s = true})
        Render.endR()
    end,

    -- The sun's shadow map, drawn through the shadow renderer's own viewer.
    shadowMap = function(t)
        if default.options and not default.options.shadows then
            return
        end
        Render.beginR(t.main, t.depth)
        Call(default, "renderGlobalShadows")
        Render.endR()
    end,

    main = function(t)
        Render.beginR(t.main, t.depth)
        -- The scene's background is the camera's background colour.
        Render.clear({color = true, z = true})
        Call(default, "renderModels")
        Call(default, "renderEffects")
        Render.endR()
    end,

    -- The lights over what main drew: the global (parallel) lights, then the local light
    -- volumes; then the picture goes to the screen.
    postMain = function(t)
        Render.beginR(t.main, t.depth)
        Call(default, "renderGlobalLights")
        Call(default, "renderLocalLights")
        Render.endR()
        if t.bloomHalf then
            Render.copyTexture(t.main, t.bloomHalf)
        end
        Render.copyTexture(t.main, t.backbuffer)
    end,

    ui = function(t)
        if default.options and not default.options.drawUI then
            return
        end
        Render.beginR(t.backbuffer)
        Call(default, "drawUI")
        Render.endR()
    end,
}

Render.Register("default", default)
