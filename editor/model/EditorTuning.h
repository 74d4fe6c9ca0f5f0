#pragma once
// cEditorTuning: the editor-wide tunable colours, distances and handle models. One record,
// made with its defaults by the editor start-up and stored in the editor singleton slot
// (SetEditorTuning); the editor configuration list then overwrites every field it holds a
// value of the right type for. Readers fetch it each time through GetEditorTuning, or through
// GetEditorTuningOrDefaults, which answers a record of the defaults while the slot is empty.

#include "editor/model/EditorAllocation.h"

#include "Core/AxlKernel/resources/ResourceKey.h"

#include <cstdint>

class cPropertyList;

class cEditorTuning : public cEditorAllocated
{
public:
    // Property ids of the configuration list.
    static constexpr uint32_t kSpareColor = 0x04DC44CBu;
    static constexpr uint32_t kSpareScale1 = 0x04DC44CCu;
    static constexpr uint32_t kSpareScale2 = 0x04DC44CDu;
    static constexpr uint32_t kSpareFraction = 0x04DC44CEu;
    static constexpr uint32_t kEndHandleDistance = 0x04DC44CFu;
    static constexpr uint32_t kHighlightColorFirst = 0x04FE1603u; // + 0 to 3
    static constexpr uint32_t kHighlightFadeTime = 0x04FE1607u;
    static constexpr uint32_t kEndHandleModelKey = 0x050FC283u;
    static constexpr uint32_t kHandleModelKey2 = 0x050FC284u;
    static constexpr uint32_t kHandleModelKey3 = 0x050FC285u;
    static constexpr uint32_t kHandleModelKey4 = 0x050FC286u;
    static constexpr uint32_t kHandleModelKey = 0x050FC287u;
    static constexpr uint32_t kHandleModelKeyAlt = 0xB8E88BECu;

    cEditorTuning() = default;
    virtual ~cEditorTuning() = default;

    // Overwrites each field whose property the list holds with the right type; answers whether
    // the last key read (kHandleModelKeyAlt) was found. A null list changes nothing (false).
    bool ReadProperties(const cPropertyList* list);

    // Read by no editor code; kept so that a configuration that sets them loads.
    float mSpareColor[3] = {1, 1, 1};
    float mSpareScale1 = 1.0f;
    float mSpareScale2 = 1.0f;
    float mSpareFraction = 0.25f;
    // Distance of the spine's end handles from their part's centre along its y axis.
    float mEndHandleDistance = 1.0f;
    // Part highlight colours: flag B alone, flag A (or a spine tool), the active part, idle.
    float mHighlightColorFlagB[4] = {1, 1, 1, 1};
    float mHighlightColorFlagA[4] = {1, 1, 1, 1};
    float mHighlightColorActive[4] = {1, 1, 1, 1};
    float mHighlightColorIdle[4] = {1, 1, 1, 1};
    Zo::ResourceKey mEndHandleModelKey;
    Zo::ResourceKey mHandleModelKey;
    Zo::ResourceKey mHandleModelKeyAlt;
    Zo::ResourceKey mHandleModelKey2;
    Zo::ResourceKey mHandleModelKey3;
    Zo::ResourceKey mHandleModelKey4;
    // Seconds a highlight takes to fade fully; 0 switches at once.
    float mHighlightFadeTime = 0.2f;

    // The handle kinds' tuning list keys, in the record's order of the five: deform, deform for
    // the style 0x503283AA, size, direction, axis.
    const Zo::ResourceKey& GetDeformHandleKey() const { return mHandleModelKey; }
    const Zo::ResourceKey& GetStyledDeformHandleKey() const { return mHandleModelKeyAlt; }
    const Zo::ResourceKey& GetSizeHandleKey() const { return mHandleModelKey2; }
    const Zo::ResourceKey& GetDirectionHandleKey() const { return mHandleModelKey3; }
    const Zo::ResourceKey& GetAxisHandleKey() const { return mHandleModelKey4; }
};

// The record in the editor singleton slot, or one of constructor defaults while it is empty.
const cEditorTuning& GetEditorTuningOrDefaults();
