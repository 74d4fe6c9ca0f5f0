#pragma once
// cEffectsModel: the light-weight drawable of effects: a list of meshes with their materials
// and a bounding box. The effects resource cache makes them empty and builds them from a
// model resource now or when its load completes; the effects renderer draws them as single
// models and as the particles of model particle sets.
//
// Reference counted (starting at 0: the creator takes the first reference); the last
// release frees the owner, the kept resources and the pending load.

#include "graphics/objects/IEffectsModel.h"
#include "Core/AxlKernel/memory/RefCountTemplate.h"

#include <cstdint>
#include <array>
#include <functional>
#include <vector>

class IResourceObject;
class cAsyncRequest;
namespace tz::graphics {
struct Geometry;
struct RenderStateBlock;
struct VertexDeclaration;
}
namespace Materials {
struct cMaterial;
}

namespace Plexa {

class cEffectsModel final : public Zo::tCounted<IEffectsModel, int32_t>
{
public:
    static constexpr uint32_t kLoadedMessage = 0x1F62DA38; // "MessageEffectsModelLoaded"

    // One mesh as built: its vertex count, first-three-float positions, material id and
    // format text ("V3F" then the optional "N4B", "G4B", "T2F").
    struct Mesh
    {
        uint32_t mVertexCount = 0;
        std::vector<float> mPositions;
        uint32_t mMaterialId = 0;
        const void* mMaterial = nullptr;
        const char* mFormat = "";
        bool mHasGeometry = false;
        // The device geometry and its declaration: the model's own when it made them, else
        // the source model's.
        tz::graphics::Geometry* mGeometry = nullptr;
        tz::graphics::VertexDeclaration* mDeclaration = nullptr;
        bool mOwnsGeometry = false;
        const void* mMaterialInfo = nullptr; // the source model's, not held
    };

    // The elements of a model container, as the model-resource reader hands them over.
    struct ContainerElements
    {
        struct VertexData
        {
            uint32_t mMeshKey = 0;
            std::vector<float> mPositions; // three floats a vertex
            bool mNormals = false, mTangents = false, mTexCoords = false;
        };
        struct MeshElement
        {
            uint32_t mKey = 0;
            uint32_t mMaterialId = 0;
            bool mHasGeometry = false;
            std::vector<float> mPositions; // with geometry: three floats a vertex
            // The geometry and material of a container's mesh (the container's own).
            tz::graphics::Geometry* mGeometry = nullptr;
            tz::graphics::VertexDeclaration* mDeclaration = nullptr;
            const void* mMaterial = nullptr;
        };
        std::vector<VertexData> mVertexData;
        std::vector<MeshElement> mMeshes;
        std::vector<std::array<float, 6>> mBoxes;
    };

    // Sends a message with the model as payload (the message server in the program).
    using Messenger = std::function<void(uint32_t id, cEffectsModel* model)>;
    static Messenger& MessengerSlot();

    cEffectsModel();

    bool InitFromArena(IResourceObject* resource) override;
    bool InitFromCompiledModel(IResourceObject* resource) override;
    void KeepRequest(cAsyncRequest* request) override;

    // Builds from a container's elements: boxes merged into the bounds, else the vertex
    // positions; (-1, -1, -1)-(1, 1, 1) when still empty; then the loaded message.
    void BuildFromElements(const ContainerElements& elements);
    // The meshes and bounds of an already built model (no message).
    void BuildFromMeshes(std::vector<Mesh> meshes, const float bounds[6]);
    // True when a pending load completed (the model is then built from it).
    bool FinishLoad();

    void SetOwner(Zo::COM::IRefCount* owner);
    Zo::COM::IRefCount* GetOwner() const { return mOwner; }

    const std::vector<Mesh>& GetMeshes() const { return mMeshes; }
    const float* GetBounds() const { return mBounds; }
    float GetRadius() const { return mRadius; }
    bool HasPendingLoad() const { return mPending != nullptr; }

    // Draws every mesh once: its material's state for the current pass, then the override
    // and pass states on top; the colour constant is set only when it differs.
    void Draw(const float color[4], const Materials::cMaterial* overrideMaterial, uint32_t overrideIndex,
              const Materials::cMaterial* passMaterial);
    // The material's state for the current pass (index 0: its pass entry, else its first
    // state; other indices: that state), or null.
    static tz::graphics::RenderStateBlock* PassState(const Materials::cMaterial* material, uint32_t index = 0);
    // Meshes drawn so far (for tests and statistics).
    static uint32_t& DrawnMeshes();

    // The default cube: 24 vertices (position, normal) four a face, 36 indices.
    static void CubeGeometry(float vertices[24][6], uint16_t indices[36]);
    static constexpr uint32_t kCubeMaterialId = 0x9473A597;
    // A built default cube with one reference.
    static cEffectsModel* MakeDefaultCube(const void* material);

private:
    ~cEffectsModel() override;
    void ComputeRadius();
    void MergePoints(const std::vector<float>& positions);

    std::vector<Mesh> mMeshes;
    float mBounds[6];
    float mRadius = 0.0f;
    cAsyncRequest* mPending = nullptr;
    std::vector<IResourceObject*> mKept;
    Zo::COM::IRefCount* mOwner = nullptr;
};

} // namespace Plexa
