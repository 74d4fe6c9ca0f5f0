#pragma once
// The editor callback table: the answers that depend on the application around the editor
// model (part prices, part relations, model-type id mapping, baked material set-up and a few
// editor UI hooks) are asked through one static table of function pointers. Every slot starts
// null; the editor core fills them at its start-up (on the main thread) and nothing clears
// them. A caller reads its slot and falls back to its built-in behaviour while it is null.

#include <cstdint>

class cEditorModel;
class cEditorRigblock;
struct ModelHeader;
class cPropertyList;
class cPaletteItemWinProc;

// The slots by index.
enum kEditorCallbackSlot : int32_t
{
    kEditorCallbackMapModelType = 0,      // (model type id) -> configuration list instance
    kEditorCallbackConfigurationList = 1, // (out count) -> the configuration instances to load
    kEditorCallbackPartPrice = 2,         // (price id 1, price id 2) -> price
    kEditorCallbackTranslucency = 3,      // (property list, model): sets the model's translucency
    kEditorCallbackBakeMaterial = 4,      // bake material set-up, writes the material id
    kEditorCallbackBakeParameters = 5,    // bake material parameter block
    kEditorCallbackPaletteItem = 6,       // (item type id) -> a palette item object, or null
    kEditorCallbackEntryVisible = 7,      // (palette entry words) -> whether the entry is listed
    kEditorCallbackCreationBaseId = 8,    // (model) -> the id of the creature a creation is based on
    kEditorCallbackShowScreen = 9,        // () -> true once the editor screen was shown
    kEditorCallbackRelatesTo = 10,        // (part, other part, relation kind) -> related
    kEditorCallbackItemWindow = 11,       // (item kind) -> a palette item window procedure
    kEditorCallbackSettings = 12,         // () opens the editor's settings in place of the game's
    kEditorCallbackSlotCount = 13,
};

struct cEditorCallbackTable
{
    using MapModelTypeFn = uint32_t (*)(uint32_t modelType);
    using ConfigurationListFn = const uint32_t* (*)(int32_t* count);
    using PartPriceFn = int32_t (*)(uint32_t priceId1, uint32_t priceId2);
    // Sets the list's "modelTranslucent" bool for the model.
    using TranslucencyFn = void (*)(cPropertyList* list, const cEditorModel* model);
    // (material info, out material id, the model's header, kind id, three textures, float, flag).
    // The header is the model's whole header as its callers fill it (its model type first, its
    // paint settings and material effect behind), or null.
    using BakeMaterialFn = void (*)(void* object, uint32_t* outId, const ModelHeader* header, int32_t kind,
                                    const void* texture1, const void* texture2, const void* texture3, float amount,
                                    int32_t flags);
    // (material info, the model's header, its first field the kind id, three floats, bool)
    using BakeParametersFn = void (*)(void* object, const ModelHeader* header, float a, float b, float c, bool flag);
    using PaletteItemFn = void* (*)(uint32_t itemTypeId);
    // The entry's three id words: the first is the low half of the item id, the third the high.
    using EntryVisibleFn = bool (*)(const uint32_t* entryWords);
    using CreationBaseIdFn = uint64_t (*)(const cEditorModel* model);
    using ShowScreenFn = bool (*)();
    using RelatesToFn = bool (*)(const cEditorRigblock* part, const cEditorRigblock* other, uint32_t kind);
    // (item kind) -> a new palette item window procedure (count 0), or null; while the slot is
    // filled, palette pages show swatch kinds of item through it instead of as swatch cells.
    using ItemWindowFactoryFn = cPaletteItemWinProc* (*)(uint32_t itemKind);
    // Opens the editor's own settings screen; while the slot is filled the editor's settings
    // command runs it instead of the game settings screen.
    using SettingsFn = void (*)();

    MapModelTypeFn mMapModelType = nullptr;
    ConfigurationListFn mConfigurationList = nullptr;
    PartPriceFn mPartPrice = nullptr;
    TranslucencyFn mTranslucency = nullptr;
    BakeMaterialFn mBakeMaterial = nullptr;
    BakeParametersFn mBakeParameters = nullptr;
    PaletteItemFn mCreatePaletteItem = nullptr;
    EntryVisibleFn mIsPaletteEntryVisible = nullptr;
    CreationBaseIdFn mCreationBaseId = nullptr;
    ShowScreenFn mShowEditorScreen = nullptr;
    RelatesToFn mRelatesTo = nullptr;
    ItemWindowFactoryFn mItemWindowFactory = nullptr;
    SettingsFn mSettings = nullptr;
};

// The table (never null).
cEditorCallbackTable* GetEditorCallbackTable();
