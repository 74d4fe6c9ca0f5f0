#pragma once
// The paint of creature parts as render materials, deform channel presets of a block, and a
// random skin paint for a whole model.
//
// A paint names a property list (the paint id in the paint group) with its gloss, detail, two
// shift values, a scale and two texture keys. A region (the paint kind) of a part's instance
// takes either a colour-only material (entry 530 and a one-byte entry 580) or, for the textured
// kinds, a texture set with entry 531. Main thread only.

#include "editor/model/EditorAllocation.h"

#include <cstdint>

class cEditorModel;
class cEditorRigblock;
class cPropertyList;
class IEditorModelWorld;
class IPaletteIterator;
struct EditorInstance;

namespace Zo::StdC {
class RandomLCG;
}

inline constexpr uint32_t kPaintPropertyGroup = 0x406A0200u;
inline constexpr uint32_t kChannelPresetGroup = 0x047BF35Fu;
inline constexpr uint32_t kMaterialEntryColour = 530;
inline constexpr uint32_t kMaterialEntryTextured = 531;
inline constexpr uint32_t kMaterialEntryFlag = 580;
// What BuildPaintMaterial answers: a material went to the world, none did, or the kind that
// takes no material at all.
inline constexpr int32_t kPaintMaterialSet = 1;
inline constexpr int32_t kPaintMaterialNone = 0;
inline constexpr int32_t kPaintKindWithoutMaterial = 50;

// The regions of a part's instance that a paint is applied to.
class IPaintRegionProvider
{
public:
    virtual void AppendRegions(const cEditorRigblock* owner, tEditorVector<int32_t>& regions) = 0;

protected:
    ~IPaintRegionProvider() = default;
};

// The material of a paint for one region (kind) of the instance.
int32_t BuildPaintMaterial(uint32_t paintId, const float colour1[3], const float colour2[3], IEditorModelWorld* world,
                           EditorInstance* instance, int32_t kind);
int32_t BuildColourMaterial(uint32_t paintId, const float colour1[3], const float colour2[3], IEditorModelWorld* world,
                            EditorInstance* instance, int32_t kind);
// Region -1: every region the provider reports for the owner (-1 itself when it reports none);
// any other region: that region. Nothing without a vector.
void CollectPaintRegions(const cEditorRigblock* owner, IPaintRegionProvider* provider, tEditorVector<int32_t>* regions,
                         int32_t region);
void ApplyAllModelPaints(cEditorModel* model);
// The three arrays of a list that set channels: the channel ids (uint32), their weights and
// their second values (floats).
struct sChannelArrays
{
    uint32_t mChannels = 0;
    uint32_t mWeights = 0;
    uint32_t mSeconds = 0;
    bool mbZeroSecond = false; // second values of 0 instead
    bool mbClamp = false;      // weights clamped to [0, 1]
    bool mbNeedRange = false;  // a channel without a range is left alone (else it counts as [0, 1])
};
// Sets each channel the three arrays all describe to low + (high - low) x its weight in mode 3,
// then its second value, the channel's blend weight (how much of its morph target shows); the
// number of channels set.
int32_t ApplyChannelValues(EditorInstance* instance, IEditorModelWorld* world, const cPropertyList* list,
                           const sChannelArrays& arrays);
// Puts the instance's channels where the block's presets say, later presets over earlier ones;
// the number of channels set.
int32_t ApplyChannelPresets(EditorInstance* instance, IEditorModelWorld* world, uint32_t blockInstanceId,
                            uint32_t blockGroupId, bool zeroSecond);
// Three skin effects with seeds from the swatches of the source and the model's first skin
// colour, drawn from the generator.
void RandomizeSkinPaint(cEditorModel* model, IPaletteIterator* source, Zo::StdC::RandomLCG& random);
float RaiseToPower(float x, int32_t n);
float PaintCurve(float u);
