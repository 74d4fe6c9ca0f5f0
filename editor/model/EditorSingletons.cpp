/*
 * Keeps the editor-wide object pointers in one file-local struct, which the getter and setter
 * pairs read and write directly. A setter overwrites its slot without touching the former object,
 * so that object's lifetime stays with whoever owns it. Nothing here locks, so calls from several
 * threads would need their own ordering.
 */
#include "editor/model/EditorSingletons.h"

namespace {

// A getter returns null until its setter has run and again after null is set, so callers have to
// test the result, as the skin build does with the block data manager.
struct EditorSingletonSlots
{
    cEditorModelDataFactory* mModelDataFactory = nullptr;
    IBlockDataManager* mBlockDataManager = nullptr;
    cSwatchManager* mSwatchManager = nullptr;
    cEditorEffectPlayer* mEffectPlayer = nullptr;
    IEditorUIAnimator* mUIAnimator = nullptr;
    cEditorTuning* mTuning = nullptr;
    PaintSystem* mPaintSystem = nullptr;
    cEditorUIHelper* mUIHelper = nullptr;
    cEditorCatalogList* mCatalogList = nullptr;
};

// The initial values are constants, so the slots are already null before any static constructor
// runs.
EditorSingletonSlots gEditorSlots;

} // namespace

cEditorModelDataFactory* GetModelDataFactory() { return gEditorSlots.mModelDataFactory; }
void SetModelDataFactory(cEditorModelDataFactory* object) { gEditorSlots.mModelDataFactory = object; }
IBlockDataManager* GetBlockDataManager() { return gEditorSlots.mBlockDataManager; }
void SetBlockDataManager(IBlockDataManager* object) { gEditorSlots.mBlockDataManager = object; }
cSwatchManager* GetSwatchManager() { return gEditorSlots.mSwatchManager; }
void SetSwatchManager(cSwatchManager* object) { gEditorSlots.mSwatchManager = object; }
cEditorEffectPlayer* GetEditorEffectPlayer() { return gEditorSlots.mEffectPlayer; }
void SetEditorEffectPlayer(cEditorEffectPlayer* object) { gEditorSlots.mEffectPlayer = object; }
IEditorUIAnimator* GetEditorUIAnimator() { return gEditorSlots.mUIAnimator; }
void SetEditorUIAnimator(IEditorUIAnimator* object) { gEditorSlots.mUIAnimator = object; }
cEditorTuning* GetEditorTuning() { return gEditorSlots.mTuning; }
void SetEditorTuning(cEditorTuning* object) { gEditorSlots.mTuning = object; }
PaintSystem* GetPaintSystem() { return gEditorSlots.mPaintSystem; }
void SetPaintSystem(PaintSystem* object) { gEditorSlots.mPaintSystem = object; }
cEditorUIHelper* GetEditorUIHelper() { return gEditorSlots.mUIHelper; }
void SetEditorUIHelper(cEditorUIHelper* object) { gEditorSlots.mUIHelper = object; }
cEditorCatalogList* GetEditorCatalogList() { return gEditorSlots.mCatalogList; }
void SetEditorCatalogList(cEditorCatalogList* object) { gEditorSlots.mCatalogList = object; }
