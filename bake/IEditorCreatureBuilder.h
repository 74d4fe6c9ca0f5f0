#pragma once
// The bake pipeline as the editor's animation world reaches it: an animated-creature
// description built from a skin mesh with build options, the model-and-mesh bake step, the
// parts' vertex bake step and the editor model's three vectors copied in. Header-only; the
// bake pipeline implements it.

#include <cstdint>

class cEditorModel;
namespace Skinner {
class cSkinMesh;
}

// What the animation world reads and writes of a description.
struct sCreatureDescription
{
    uint32_t mFirst = 0; // when set, the model's three vectors are copied in
    float mVectors[3][3] = {};
};

class IEditorCreatureBuilder
{
public:
    // A new description (freed with FreeDescription), null when none could be built.
    virtual sCreatureDescription* BuildDescription(Skinner::cSkinMesh* mesh, uint32_t options) = 0;
    // The model-and-mesh bake step; the mesh's two lists are copied into the description.
    virtual void BakeModelAndMesh(cEditorModel* model, Skinner::cSkinMesh* mesh, sCreatureDescription* description) = 0;
    // The parts' vertex bake step of a description.
    virtual void BakeDescription(sCreatureDescription* description) = 0;
    // The editor model's vector of the index (0 to 2).
    virtual void GetModelVector(cEditorModel* model, int32_t index, float out[3]) = 0;
    virtual void FreeDescription(sCreatureDescription* description) = 0;

protected:
    ~IEditorCreatureBuilder() = default;
};
