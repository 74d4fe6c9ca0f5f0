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
-- stages to). The creature editor has a pipeline of its own ("editor", below).
default.publishedIds = {0xA6CA81CD}

-- Option name = value, or {value, rebuild, flag}: "bloom" changes the targets, so it rebuilds.
-- "GrayScale" is the game graphics hub's screen effect of that name (the HUD switches it on
-- while the followed creature is down): the scene reaches the screen in grey. "RedTinge" is
-- the hub's red tinge (on while the player's creature is hit or low on health): the scene
-- reaches the screen with the tinge block's red added and its green and blue scaled.
default.defaultOptions = {
    bloom = {true, true},
    shadows = true,
    drawUI = true,
    GrayScale = false,
    RedTinge = false,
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
    -- The bloom's half-size target. No stage of this pipeline draws bloom yet, so nothing
    -- copies the scene into it: a copy that no stage reads would cost a frame its time.
    if default.options and default.options.bloom then
        targets.bloomHalf = {21, -1} -- half the screen size
    end
    return targets
end

-- The stages the hub plugs in, each called once a frame: the camera and statistics first, then
-- the scene (shadows; the models, the ground's grass, water, decals and auras, the effects, the
-- occluders and the debug draws; the lights), then on the back buffer what lies above the
-- scene (highlight, minimap, UI, web view) and last the gamma ramp, the statistics' end, the
-- telemetry tick and the map capture. "renderFlashUI" is not called here: the Flash UI is a
-- render layer of its own above the pipeline, which would otherwise draw it twice.
default.render = {
    clearBuffer = function(t)
        Render.beginR(t.backbuffer)
        Call(default, "setupCamera")
        Call(default, "beginStats")
        Call(default, "setupDebugSD")
        Call(default, "setMinimapData")
        Call(default, "buildMinimap")
        -- The back buffer is not cleared here: postMain covers all of it with the scene, and
        -- the ui stage clears its depth and stencil as it begins (a pass of its own here
        -- would cost the device a whole-screen fill for nothing).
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
        -- The scene's background is the camera's background colour, or a pale sky where no
        -- camera gives one.
        Render.clear({color = true, fallback = RUtil.color(0.55, 0.66, 0.78, 1), z = true})
        Call(default, "setStencilRef")
        Call(default, "renderModels")
        Call(default, "renderGrass")
        Call(default, "renderWater")
        Call(default, "renderDecals")
        Call(default, "renderAuras")
        -- The effects renderer's passes of the scene: its models, particle layers, sorting and
        -- labels (the main stage's pass bits).
        Call(default, "renderEffectsMain")
        Call(default, "renderOccluders")
        Call(default, "renderModelsDebug")
        Call(default, "DrawBlocksMode")
        Call(default, "drawStateMachine")
        Call(default, "DrawDebug")
        Call(default, "renderArrow")
        Render.endR()
    end,

    -- The lights over what main drew: the global (parallel) lights, then the local light
    -- volumes; then the picture goes to the screen, as it is or, while "GrayScale" is on,
    -- through the grey-screen material (its luminance over the whole screen), or else, while
    -- "RedTinge" is on, through the red-tinge material (a creature that is down shows grey
    -- whatever tinge its last hits left).
    postMain = function(t)
        Render.beginR(t.main, t.depth)
        Call(default, "renderGlobalLights")
        Call(default, "renderLocalLights")
        Render.endR()
        if default.options and default.options.GrayScale then
            Render.beginR(t.backbuffer)
            Render.drawRect(t.main, -1, -1, 2, 2, RUtil.color(1, 1, 1, 1), "ScreenGrayScale")
            Render.endR()
        elseif default.options and default.options.RedTinge then
            Render.beginR(t.backbuffer)
            Render.drawRect(t.main, -1, -1, 2, 2, RUtil.color(1, 1, 1, 1), "ScreenRedTinge")
            Render.endR()
        else
            Render.copyTexture(t.main, t.backbuffer)
        end
    end,

    ui = function(t)
        Render.beginR(t.backbuffer)
        Render.clear({z = true, s = true})
        Call(default, "renderHighlight")
        Call(default, "renderMinimapFloor")
        Call(default, "renderMinimapMarkers")
        if not (default.options and not default.options.drawUI) then
            Call(default, "drawUI")
        end
        Call(default, "renderWebView")
        -- The display's gamma ramp from the player's gamma (App property "gammaRamp"), on.
        Call(default, "gammaRamp", 1)
        Call(default, "endStats")
        Call(default, "tickTelemetry")
        Call(default, "saveMap")
        Render.endR()
    end,
}

Render.Register("default", default)

-- The creature editor's pipeline, published under the id the editor starts the game graphics
-- on (0x38311BDC): the backdrop level's scene, lit as the game lights it, drawn behind the
-- creature. The editor's render hook draws the creature itself on render layers 15, 16, 18,
-- 20, 23 and 29, so this pipeline takes only layers below those and the screen's UI stays on
-- its own layer. It never places the camera ("setupCamera" would take the game's): the pass
-- viewer looks through the editor's camera, and the scene's background is that camera's
-- background colour. The back buffer's depth is cleared and left so, so the creature is drawn
-- in front of the whole backdrop. Every bracket draws the scene's main pass (render type 0):
-- the frame's viewer comes in the pass the editor's layers last left it in.
local editor = {}

editor.publishedIds = {0x38311BDC}

editor.defaultOptions = {
    shadows = true,
}

function editor.onRegisterOrChange()
    Render.AddOn("LightRenderer", "default")
    Render.AddOn("ToonShading")
    return {
        main = 21,
        depth = {"INTZ", 0, 0},
    }
end

editor.render = {
    clearBuffer = function(t)
        Render.beginR(t.backbuffer)
        Render.clear({color = true, z = true, s = true})
        Render.endR()
    end,

    shadowMap = function(t)
        if editor.options and not editor.options.shadows then
            return
        end
        Render.beginR(t.main, t.depth)
        Render.renderType(0)
        Call(editor, "renderGlobalShadows")
        Render.endR()
    end,

    -- The level's models, ground and decals with the level's lights over them, then the
    -- picture on the back buffer, before the editor's layers draw the creature.
    level = function(t)
        Render.beginR(t.main, t.depth)
        Render.renderType(0)
        Render.clear({color = true, z = true})
        Call(editor, "setStencilRef")
        Call(editor, "renderModels")
        Call(editor, "renderGrass")
        Call(editor, "renderWater")
        Call(editor, "renderDecals")
        Call(editor, "DrawDebugEditor")
        Render.endR()
        Render.beginR(t.main, t.depth)
        Render.renderType(0)
        Call(editor, "renderGlobalLights")
        Call(editor, "renderLocalLights")
        Render.endR()
        Render.copyTexture(t.main, t.backbuffer)
    end,
}

Render.Register("editor", editor)
