#pragma once
// Drawing a mesh without buffers of its own: each primitive group's indexed vertices are
// expanded into the graphics core's dynamic vertex ring in batches (packed in the part's
// stream order, the layout of the part's declaration) and each batch is drawn at once.
// Materials, material infos and the overlay material apply per group as on the static
// path, each group inside its own shader-data scope.
//
// Batches hold as many vertices as the ring allows for the stride, rounded down to whole
// triangles (a multiple of 3); a strip's batches overlap by two vertices and start on an
// even triangle, so every triangle is drawn once with its winding. Indices left over after
// the last whole triangle of a list are dropped. A failed reservation skips that batch only.
// A part without an index list streams its vertices in order.

#include <cstdint>
#include <utility>
#include <vector>

class cMeshData;
class cMaterialInfo;
struct cDrawStatistics;
namespace Materials {
struct cMaterial;
}
namespace tz::graphics {
struct RenderStateBlock;
}

namespace OV {

// A per-vertex colour source: count 32-bit colours (D3DCOLOR, as the colour streams hold them),
// stride bytes apart, for the part's vertices 0 to count - 1.
struct VertexColours
{
    const void* colours = nullptr;
    uint32_t count = 0;
    uint32_t stride = 4;
    uint32_t reserved[2] = {};
};

// (material key, info) sorted by key, as a model instance keeps its infos by key.
using MaterialInfoByKey = std::vector<std::pair<uint32_t, cMaterialInfo*>>;

// The material's state for the pass: the state its pass entry names when the entry is
// enabled, else state 0; null without a material or for a pass past the table.
tz::graphics::RenderStateBlock* MaterialStateOrBase(const Materials::cMaterial* material, uint32_t pass);
// The overlay material's (shader-data id 600) state for the pass when its pass entry is
// enabled; null otherwise.
tz::graphics::RenderStateBlock* OverlayStateForPass(uint32_t pass);
// The App's material manager's compiled material of id, or null without a manager.
Materials::cMaterial* LookupMaterial(uint32_t id);
// The value of the state's shader-data item when the state carries shader data and the
// item; null otherwise.
const void* StateShaderItem(tz::graphics::RenderStateBlock* state, uint32_t id);

// Draws the mesh now. statistics (may be null) counts each batch; materialInfo (may be
// null) applies to every group after its material; infosByKey (may be null) gives the info
// of a group whose state carries a material key (item 527) equal to an entry's key.
// colours (may be null) gives the first colour of the vertices it covers: it replaces the
// part's first colour stream there (vertices past its count keep the stream's colour), and a
// part without one is streamed with a colour element added (0 past the source's count).
void StreamMeshToTz(const cMeshData* mesh, cDrawStatistics* statistics, const cMaterialInfo* materialInfo,
                    const MaterialInfoByKey* infosByKey, const VertexColours* colours = nullptr);

} // namespace OV
