# Includes of headers above the including library's layer that stood when the layer check came
# to see includes: each still to be mended (the declaration moved to the layer it belongs in,
# or the library's layer reconsidered). The check passes over these and fails on any other,
# and on one of these that is gone, so the list only shrinks. Most are interfaces (I*.h) and
# records declared in the folder of the library that implements them, and header-only
# libraries (layer 0 by their links alone) whose headers include the kernel.

qm_upward_includes(AppInputMethod app/shell/window/CanvasMessage.h)
qm_upward_includes(AppKernel app/resources/IDatabase.h app/resources/IResourceFactory.h
                   app/resources/ResourceKeyOrder.h)
qm_upward_includes(AudioLayer app/resources/IDatabase.h app/resources/IResourceFactory.h
                   app/resources/ResourceKeyOrder.h)
qm_upward_includes(AudioLayerRecords app/resources/IResourceFactory.h app/resources/ResourceKeyOrder.h)
qm_upward_includes(BakeProbe editor/tools/ToolVectors.h)
qm_upward_includes(CreatureAnimStartup app/shell/IFrameObject.h)
qm_upward_includes(CreaturePartsInterface Core/AxlKernel/memory/IRefCount.h
                   Core/AxlKernel/resources/ResourceKey.h Core/AxlKernel/time/Stopwatch.h
                   graphics/core/maths/Transform.h graphics/core/textures/GameModel.h)
qm_upward_includes(EditorModeInterface Core/AxlKernel/memory/IRefCount.h
                   Core/AxlKernel/memory/RefCountTemplate.h Core/AxlKernel/messaging/MessageRC.h
                   Core/AxlKernel/messaging/MessageServer.h Core/AxlKernel/resources/ResourceKey.h
                   Core/AxlKernel/time/RandomLCG.h app/script/linescript/Command.h app/shell/GameAppMode.h
                   bake/export/collada/ColladaPartMeshes.h editor/tools/IPartDragSteps.h
                   editor/tools/IPartEditOperations.h editor/tools/IRigblockChain.h
                   editor/tools/IRotationHandle.h editor/tools/ISkinSurface.h editor/tools/ISliderHandle.h
                   editor/ui/EditorNameDetokenizer.h editor/ui/IEditorPreviewWorld.h editor/ui/Palette.h
                   graphics/core/renderer/RenderLayer.h)
qm_upward_includes(EditorModel editor/ui/IPaletteItemIterator.h editor/ui/IPaletteIterator.h)
qm_upward_includes(EditorModelInterface Core/AxlKernel/memory/CoreAllocatorNew.h
                   Core/AxlKernel/memory/RefCountTemplate.h Core/AxlKernel/messaging/MessageRC.h
                   Core/AxlKernel/resources/ResourceKey.h Core/AxlKernel/time/Stopwatch.h
                   app/kernel/IJobManager.h app/kernel/LocalizedAssetString.h app/kernel/PropertyList.h
                   graphics/core/maths/Transform.h skinner/SkinnerInterface.h)
qm_upward_includes(EditorModelWorldInterface graphics/core/materials/IFragmentSelector.h)
qm_upward_includes(FlashScreens app/shell/GameAppMode.h app/shell/states/ArenaResultsRecord.h
                   app/shell/states/ObjectiveTracker.h app/shell/states/PartyManager.h
                   app/shell/states/StateMachine.h app/shell/states/StateServices.h
                   ui/flash/manager/UITimeTelemetry.h)
qm_upward_includes(FlashUIInterface Core/AxlKernel/memory/InlineVector.h
                   Core/AxlKernel/messaging/MessageBasicRC.h app/shell/GameAppMode.h)
qm_upward_includes(GameClient app/shell/GameAppMode.h app/shell/states/StateMachine.h
                   editor/mode/game/ILootInventory.h)
qm_upward_includes(GameRenderCore app/shell/GameAppMode.h)
qm_upward_includes(GameRenderersInterface Core/AxlKernel/memory/IRefCount.h app/shell/GameAppMode.h
                   graphics/core/maths/Transform.h)
qm_upward_includes(GameplayRules ai/director/ILevelDirector.h ai/navigation/IObjectNavigation.h
                   ai/physics/IGroundQuery.h ai/physics/IPhysicsWorld.h)
qm_upward_includes(GraphicsTextures graphics/core/materials/IMaterialContainer.h
                   graphics/core/materials/MaterialRecords.h)
qm_upward_includes(GraphicsWorldInterface graphics/core/materials/IFragmentSelector.h)
qm_upward_includes(GraphicsWorldTestSupport graphics/core/system/services/DebugModels.h
                   graphics/mesh/instance/ModelInstance.h graphics/mesh/upload/GameModelMeshBuilder.h
                   graphics/mesh/upload/MeshUpload.h)
qm_upward_includes(SharingFeeds editor/model/files/WideExpat.h)
qm_upward_includes(SharingInterface AxlNetwork/AxlInternet/HTTPJob.h Core/AxlKernel/io/IStream.h
                   Core/AxlKernel/resources/ResourceKey.h app/resources/IResourceFactory.h)
qm_upward_includes(SharingMovie graphics/core/system/services/GraphicsSystem.h)
qm_upward_includes(SimComponents ai/behavior/AbilityDataContainer.h ai/behavior/AbilityEvents.h
                   ai/behavior/AbilityInstances.h ai/behavior/AgentBrain.h ai/behavior/BehaviorTreeData.h
                   ai/navigation/IObjectNavigation.h ai/physics/IPhysicsWorld.h ai/physics/PhysXObjectData.h
                   gameplay/rules/AttributeSnapshot.h)
qm_upward_includes(SimulatorCore ai/director/ILevelDirector.h ai/navigation/IObjectNavigation.h
                   ai/physics/IPhysicsWorld.h ai/replay/IReplayState.h)
qm_upward_includes(SimulatorTestSupport ai/director/ILevelDirector.h ai/navigation/IObjectNavigation.h)
qm_upward_includes(WebApi app/shell/patch/IPatchServices.h)
qm_upward_includes(WebKit graphics/core/system/services/GraphicsSystem.h)
