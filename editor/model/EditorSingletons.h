#pragma once
// The editor-wide objects, each in a global slot that the editor host fills at start-up and
// empties at shutdown (before releasing the object). The slots hold plain pointers and start
// empty; no reference is taken.

class cEditorModelDataFactory;
class IBlockDataManager;
class cSwatchManager;
class cEditorEffectPlayer;
class IEditorUIAnimator;
class cEditorTuning;
class PaintSystem;
class cEditorUIHelper;
class cEditorCatalogList;

cEditorModelDataFactory* GetModelDataFactory();
void SetModelDataFactory(cEditorModelDataFactory* object);
IBlockDataManager* GetBlockDataManager();
void SetBlockDataManager(IBlockDataManager* object);
cSwatchManager* GetSwatchManager();
void SetSwatchManager(cSwatchManager* object);
cEditorEffectPlayer* GetEditorEffectPlayer();
void SetEditorEffectPlayer(cEditorEffectPlayer* object);
IEditorUIAnimator* GetEditorUIAnimator();
void SetEditorUIAnimator(IEditorUIAnimator* object);
cEditorTuning* GetEditorTuning();
void SetEditorTuning(cEditorTuning* object);
PaintSystem* GetPaintSystem();
void SetPaintSystem(PaintSystem* object);
cEditorUIHelper* GetEditorUIHelper();
void SetEditorUIHelper(cEditorUIHelper* object);
cEditorCatalogList* GetEditorCatalogList();
void SetEditorCatalogList(cEditorCatalogList* object);
