#pragma once
// cPartRenderMeshes: the render meshes of a creature's rigid parts as the skin paint system's
// gather reads them. A record's part is loaded by its model key (the centre, left or right
// model key of its property list, the first there is, else the block's own key; its compiled
// model, else its object arena), its meshes are appended to the skin mesh (unpacked and triangulated, tangents
// made when missing) and placed where the record stands: position + scale x (x row 0 + y row 1
// + z row 2) of the record's rotation, normals and tangents turned alike; the program's own
// loader poses the model with the part's saved handle values first. Any thread (the gather runs
// on a job thread).

#include "bake/IPartMeshSource.h"

#include "Core/AxlKernel/resources/ResourceKey.h"

#include <cstdint>
#include <vector>

class cMeshData;
class cPropertyList;

namespace Skinner {

class cPartRenderMeshes final : public IPartMeshSource
{
public:
    // The meshes of the part model (instance, group), one reference each appended to out;
    // false when there is none.
    using tLoadMeshes = bool (*)(uint32_t instance, uint32_t group, std::vector<cMeshData*>& out);

    // load: null for the program's model instances.
    explicit cPartRenderMeshes(tLoadMeshes load = nullptr);

    bool AppendPartRenderMesh(const cCreatureSkin& skin, int32_t record, cSkinMesh& out) override;

    // The program's loader: the model instance of the key and its source meshes.
    static bool LoadModelMeshes(uint32_t instance, uint32_t group, std::vector<cMeshData*>& out);
    // The same with the model's morph targets at the weights given (none: the model as stored).
    static bool LoadMorphedModelMeshes(uint32_t instance, uint32_t group, const std::vector<float>& weights,
                                       std::vector<cMeshData*>& out);
    // A handle value a part saves: its deform channel, its value (0 to 1) and its blend weight.
    struct sHandleValue
    {
        uint32_t mChannel = 0;
        float mValue = 0.0f;
        float mWeight = 1.0f;
    };
    // The weights of the morph targets of a part model whose block description is description
    // for the handle values given, as PartMorphWeights reads them (empty when none of them
    // names one of its channels).
    static std::vector<float> MorphWeights(const cPropertyList* description, const std::vector<sHandleValue>& values);
    // The weights of the record's part model's morph targets, in the order its block's
    // description names its deform channels (uint32 array "deformChannelIds"): a channel the
    // part saves a handle value v for (0 to 1) weighs low + (high - low) v of the channel's range
    // ("deformChannelRanges", 0 to 1 without one) times the value's blend weight, the others 0;
    // empty when the part saves none of them.
    static std::vector<float> PartMorphWeights(const cCreatureSkin& skin, int32_t record);
    // The model key of the record's part: its property list's centre, left or right model key,
    // the first there is, else the block's own key (type 0).
    static Zo::ResourceKey PartModelKey(const cCreatureSkin& skin, int32_t record);
    // The meshes of the record's part model (PartModelKey), one reference each appended to out:
    // through load when one is given, else through the program's loader with the model posed by
    // the part's saved handle values (PartMorphWeights; posed, when given, tells whether it saves
    // any). False when there is none.
    static bool LoadPartMeshes(const cCreatureSkin& skin, int32_t record, tLoadMeshes load,
                               std::vector<cMeshData*>& out, bool* posed = nullptr);
    // The same for the part model of key whose block description is description, posed by the
    // handle values given (MorphWeights).
    static bool LoadPartMeshes(const Zo::ResourceKey& model, const cPropertyList* description,
                               const std::vector<sHandleValue>& values, tLoadMeshes load, std::vector<cMeshData*>& out,
                               bool* posed = nullptr);
    // The parts this source was asked for whose models the program's loader posed with their
    // saved handle values (whether their meshes loaded or not).
    int32_t GetPosedPartCount() const { return mPosedParts; }

private:
    tLoadMeshes mLoad;
    int32_t mPosedParts = 0;
};

} // namespace Skinner
