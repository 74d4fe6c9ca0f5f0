# The layers of the tree's libraries, lowest first: each qm_library_layer call declares the next
# layer up (see cmake/LinkCycles.cmake for what an entry names). A library links libraries of its
# own layer and of the layers below; a link to one above fails the configure step. A new library
# folder goes in the lowest layer above everything it links.
#
# The App kernel, resources and script libraries stand in layers of their own, in that order,
# with the line-script language below them.

# Layer 0
qm_library_layer(. ai:interface audio/game:interface audio/middleware:interface client:interface compat/d3d9
                 compat:interface editor/mode:interface editor/model:interface editor/parts:interface
                 graphics/renderers:interface sharing:interface testing/buildcheck testing/paths
                 ui/flash:interface)

# Layer 1
qm_library_layer(compat/d3dx9 compat/xinput)

# Layer 2
qm_library_layer(Core/AxlKernel)

# Layer 3
qm_library_layer(animation/procedural:interface audio/patches AxlNetwork/AxlInternet AxlNetwork/KeldSDK
                 bake/trace compat/dsound compat/flashkit compat/navpower compat/physx compat/webengine
                 compat/win32 Core/AxlKernel/tests/plugin data/descriptors graphics/core/maths
                 graphics/core/pixor graphics/lighting:interface graphics/renderers/stats sharing/feeds
                 sharing/keys:interface sharing/vp6 text:interface web:interface web/crash)

# Layer 4
qm_library_layer(animation/runtime/maths app/script/linescript app/shell/window/clipboard app/shell/window/ime
                 AxlNetwork/Axlssl AxlNetwork/HTTPServer Core/VardaSDK graphics/world:interface KeldTestSupport
                 platform SharingVP6TestSupport text/engine ui/flash/host/renderer)

# Layer 5
qm_library_layer(animation/runtime/clips animation/runtime/lists app/kernel audio/game/layer audio/middleware
                 AxlNetTestSupport graphics/core/system src text VardaTestSupport)

# Layer 6
qm_library_layer(animation/runtime/rigs app/resources graphics/renderers/effects/paint)

# Layer 7
qm_library_layer(animation/runtime/binding animation/runtime/resources app/script)

# Layer 8
qm_library_layer(animation/procedural/gait audio/game/layer/middleware audio/game/resources
                 audio/middleware/sfx4 AudioLayerTestSupport bake bake/blockdata/publish editor/model/files
                 effects:interface gameplay graphics/core/renderer graphics/lighting/sh
                 graphics/renderers/gamma sharing/metadata simulator/assets skinner ui/controls/framework
                 ui/windows:interface web/shared)

# Layer 9
qm_library_layer(animation/procedural/parts animation/runtime/attachments AxlWinFrameworkTestSupport
                 editor/parts/bake effects/core graphics/core/renderer/filters graphics/core/textures
                 graphics/objects:interface graphics/renderers/effects/blocks lua:interface simulator/core
                 simulator/globaldata ui/controls web/telemetry)

# Layer 10
qm_library_layer(ai/replay animation/runtime/bodies bake/stages effects/resources graphics/core/materials
                 graphics/core/renderer/targets graphics/world simulator/components simulator/replication
                 tools/morph_model ui/flash/host ui/windows/core web/api)

# Layer 11
qm_library_layer(ai/messages animation/procedural/solver animation/runtime/globals effects/world
                 gameplay/rules graphics/core/renderer/capture graphics/core/renderer/device
                 graphics/core/renderer/draw graphics/mesh graphics/renderers/common
                 graphics/renderers/effects/creatureloader graphics/renderers/shaderdata
                 GraphicsWorldTestSupport lua SamplePartModels sharing/movie ui/flash/hud ui/windows/ime)

# Layer 12
qm_library_layer(animation/procedural/locomotion animation/runtime/players)

# Layer 13
qm_library_layer(animation/procedural/baked animation/procedural/events animation/runtime/creatures)

# Layer 14
qm_library_layer(animation/procedural/provider animation/runtime/manager ProceduralAnimation)

# Layer 15
qm_library_layer(ai/behavior ai/physics animation/runtime animation/runtime/startup animation/runtime/tools
                 bake/export bake/skin effects/components graphics/core/text SimulatorTestSupport web/webkit)

# Layer 16
qm_library_layer(ai/navigation effects/console graphics/core/system/services web/ui)

# Layer 17
qm_library_layer(ai/director graphics/core/renderer/capture/system graphics/core/renderer/filters/system
                 graphics/lighting/sh/manager graphics/mesh/upload)

# Layer 18
qm_library_layer(graphics/mesh/instance graphics/mesh/simplify lua/bindings)

# Layer 19
qm_library_layer(graphics/mesh/cut graphics/mesh/morph graphics/world/plexa graphics/world/transfer
                 MatchTesting)

# Layer 20
qm_library_layer(graphics/mesh/loading graphics/objects/effects_renderer)

# Layer 21
qm_library_layer(editor/model graphics/mesh/build graphics/world/models skinner/paint)

# Layer 22
qm_library_layer(bake/blockdata bake/model bake/probe bake/stages/targets client graphics/lighting/bake graphics/renderers
                 graphics/renderers/pipeline GameRenderCore sharing/assets ui/windows/render)

# Layer 23
qm_library_layer(bake/stages/creature bake/stages/geometry/job graphics/renderers/mapcapture graphics/renderers/resources graphics/renderers/scene
                 graphics/renderers/weblayer sharing/client ui/flash ui/flash/manager/texts ui/windows/layouts)

# Layer 24
qm_library_layer(app/shell graphics/renderers/models sharing/jobs ui/windows/behaviours ui/windows/widgets)

# Layer 25
qm_library_layer(audio/game/sound editor/ui FrontEndFakes graphics/renderers/lights ui/flash/collection ui/flash/manager ui/windows/root)

# Layer 26
qm_library_layer(editor/tools GameClientTestSupport graphics/renderers/effects graphics/renderers/effects/components
                 graphics/renderers/effects/console graphics/renderers/pipeline/addons UIWindows)

# Layer 27
qm_library_layer(editor/tools/spine graphics/objects/game_components graphics/objects/hub ui/windows/devtools
                 ui/windows/editor ui/windows/settings UIWindowsTestSupport)

# Layer 28
qm_library_layer(editor/mode)

# Layer 29
qm_library_layer(editor/mode/game)

# Layer 30
qm_library_layer(fuzz)
