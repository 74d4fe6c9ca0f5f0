#pragma once
// The built-in debug models: fifteen small procedural models (boxes, spheres, a quad, a
// cylinder, a cone, an arrowhead, the axes gizmo and a null triangle) built through the mesh
// layer's builder into game models and entered in the resource caches under the keys
// (instance, 0x00E6BCE5, 0xD94352ED), so that debug drawing and tools find them like any
// loaded model. The geometry functions are the builder's calls only.

#include <cstdint>
#include <vector>

class IMeshBuilder;
class cGameModel;
class ResourceManager;

inline constexpr uint32_t kDebugModelGroup = 0xD94352ED;

namespace DebugModels {

void Box(IMeshBuilder& builder, const float (&p)[3], const float (&q)[3]);
void NullTriangle(IMeshBuilder& builder);
void Sphere(IMeshBuilder& builder, float radius, uint32_t segments);
void Quad(IMeshBuilder& builder, const float (&a)[3], const float (&b)[3]);
// radius a, length factor b, n segments, m bones, bone span s, per-part groups g.
void Cylinder(IMeshBuilder& builder, float a, float b, uint32_t n, uint32_t m, float s, bool g);
// radius a, half-height b, base cap c, n segments.
void Cone(IMeshBuilder& builder, float a, float b, bool c, uint32_t n);
void Arrowhead(IMeshBuilder& builder, float scale);
void Axes(IMeshBuilder& builder, float scale);

struct Entry
{
    const char* label;
    uint32_t instance;
};
// The fifteen models in building order.
const std::vector<Entry>& Table();

// Builds every model into a new game model (appended to models, one reference each) and
// enters it in the manager's caches (when there is a manager). The number built.
uint32_t Build(IMeshBuilder& builder, ResourceManager* resources, std::vector<cGameModel*>& models);

} // namespace DebugModels

// The mesh layer's builder, made once for the built-in models.
using MeshBuilderCreator = IMeshBuilder* (*)();
MeshBuilderCreator RegisterMeshBuilderCreator(MeshBuilderCreator creator);
MeshBuilderCreator FindMeshBuilderCreator();
