/*
 * Turns the bytes of a relocatable model file into a cGameModelAsset, in two stages. MakePlan
 * first walks the file's records through a bounds-checked view and notes offsets, counts and names
 * in a Plan, creating no graphics object. Build then lays the model out in one memory block and
 * fills it, making declarations, buffers, material data and the collision mesh; it relies on the
 * ranges the plan has proved. The asset owns the block before the first step that can fail, so
 * ReadGameModelImage undoes a half-built model with Clear. Parameter arrays are the exception:
 * they live in a process-wide cache under a lock and are shared between models.
 * LoadLevelModelTextures is a separate later step that loads the textures the materials refer to.
 */
#include "graphics/renderers/resources/GameModelReader.h"

#include "graphics/renderers/resources/GameModelFormat.h"

#include "Core/AxlKernel/io/EndianStream.h"
#include "Core/AxlKernel/io/IStream.h"
#include "Core/AxlKernel/io/MemoryStream.h"
#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "Core/AxlKernel/memory/RelocatableBuffer.h"
#include "graphics/core/system/GraphicsObjects.h"
#include "graphics/core/textures/GameModel.h"
#include "graphics/core/textures/Texture.h"
#include "graphics/core/textures/TextureManager.h"
#include "platform/src/collision/KDTreeMesh.h"
#include "platform/src/graphics/core/device/target/dx9/IndexBuffer.h"
#include "platform/src/graphics/core/device/target/dx9/Raster.h"
#include "platform/src/graphics/core/device/target/dx9/VertexBuffer.h"
#include "platform/src/graphics/core/device/target/dx9/VertexDeclaration.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>
#include <string_view>
#include <unordered_map>

namespace GameModelFormat {

// Translates a stored usage byte through the table: usage 4 gives kind 6, which FillMesh counts as
// a texture coordinate. A usage of 8 or more gives -1.
int32_t ElementKind(uint8_t usage)
{
    static constexpr int32_t kKinds[8] = {0, 2, 19, 20, 6, 3, 15, 14};
    return usage < 8 ? kKinds[usage] : -1;
}

} // namespace GameModelFormat

namespace GameModelReader {

namespace {

namespace F = GameModelFormat;
using Zo::cRelocatableView;
using eSlot = cRelocatableView::eSlot;

constexpr uint32_t kIndex16 = 101;
constexpr uint32_t kIndexWriteOnly = 8;
constexpr uint32_t kTriangleList = 4;
constexpr uint32_t kTextureRasterGroup = 0;
constexpr uint32_t kTextureFlags = cTextureManager::kFullDetail;
// The longest name kept, without its terminator; SharedParameters writes the closing zero at index
// 19 at the latest, so mName needs 20 characters.
constexpr uint32_t kParameterNameChars = 19;
constexpr uint32_t kMostElements = 64;
constexpr uint16_t kMaterialSelectBytes = 16;
// Has to be at least kMostCustomFloats times 4, since FillMaterial copies up to that many floats
// into a buffer of this size.
constexpr uint16_t kCustomParamBytes = 256;
// Used for the offsets in the block and for the block's own allocation, so that an aligned offset
// is also an aligned address. Memory from the aligned operator new has to go back through the
// matching aligned delete.
constexpr size_t kPartAlignment = 16;

// The parameter arrays of all models, by key; never freed.
struct ParamArray
{
    // With a count of 0 the params pointer is null, and that pair is cached like the others.
    uint32_t count;
    const cModelMaterialParam* params;
};
// Guards ParamCache. SharedParameters holds it from the lookup to the insertion, so two threads
// that load the same key cannot both build an array.
std::mutex gParamLock;
// The map is made on first use and left on the heap, so no destructor runs at exit and a model
// torn down late still has valid parameter pointers.
std::unordered_map<uint32_t, ParamArray>& ParamCache()
{
    static auto* cache = new std::unordered_map<uint32_t, ParamArray>;
    return *cache;
}

uint32_t NameHash(std::string_view name)
{
    // The hash function takes a terminated string, which a string_view does not promise, hence the
    // copy.
    const std::string text(name);
    return Zo::StdC::FNV1HashString8(text.c_str(), Zo::StdC::kFNV1OffsetBasis, Zo::StdC::kFNV1CaseLower);
}

// Copies the record out instead of casting a pointer, so the offset needs no alignment. On failure
// the output keeps its former value; callers that drop the result have proved the range
// beforehand, mostly through CountedArray.
template <class T>
bool Record(const cRelocatableView& view, uint32_t offset, T& out)
{
    if (!view.Holds(offset, sizeof(T)))
        return false;
    std::memcpy(&out, view.Data() + offset, sizeof(T));
    return true;
}

// A counted array: a negative count or a broken slot is refused; count 0 gives target 0.
bool CountedArray(const cRelocatableView& view, uint32_t slot, int64_t count, uint32_t size, uint32_t& target)
{
    // Set first, so a refusal for a negative count also leaves a defined target.
    target = 0;
    // The 64-bit parameter takes both signed and unsigned 32-bit counts unchanged: an int32_t of
    // -1 stays negative and is refused here, while a uint32_t of 0xFFFFFFFF stays a large positive
    // count for the range check below.
    if (count < 0)
        return false;
    const eSlot state = view.Array(slot, uint64_t(count), size, target);
    if (state == eSlot::kBroken)
        return false;
    // A null slot is accepted for an empty array alone: count 0 with a null slot passes, count 3
    // with a null slot fails.
    return count == 0 || state == eSlot::kTarget;
}

// A text, empty when its slot is null.
bool TextAt(const cRelocatableView& view, uint32_t slot, std::string_view& text)
{
    return view.Text(slot, text) != eSlot::kBroken;
}

// What the planning pass learns about one material. The plain numbers are offsets into the view,
// not pointers, and are meaningful only when the matching count in the record is above 0. The
// string_views own no text, so a plan is usable only while the data behind it stands.
struct MaterialPlan
{
    F::Material record{};
    uint32_t offset;
    std::string_view name;
    uint32_t parameters = 0;
    uint32_t customFloats = 0;
    uint32_t textures = 0;
    // One entry per parameter, in file order; SharedParameters indexes it with the parameter's
    // number.
    std::vector<std::string_view> parameterNames;
};

struct MeshPlan
{
    F::Mesh record{};
    uint32_t offset;
    std::string_view name;
    uint32_t elements = 0;
    // Found by counting up to the terminator, which is not included.
    uint32_t elementCount = 0;
    uint32_t vertices = 0;
    uint32_t indices = 0;
};

struct GroupPlan
{
    F::Group record{};
    uint32_t items = 0;
};

struct NamedPlan
{
    F::NamedValue record{};
    uint32_t offset;
    std::string_view name;
};

// Filled by MakePlan and read by Build. The vectors keep the file's order, so the mesh and
// material indices stored in groups and items can be used on them directly.
struct Plan
{
    F::Model model{};
    uint32_t modelOffset = 0;
    std::string_view name;
    std::vector<MaterialPlan> materials;
    std::vector<MeshPlan> meshes;
    std::vector<GroupPlan> groups;
    std::vector<NamedPlan> named;
    // Tells a model without a collision record from one whose record is there but empty; Build
    // makes a collision mesh for the second.
    bool collision = false;
    F::Collision collisionRecord{};
    uint32_t collisionVertices = 0, collisionTriangles = 0, collisionNodes = 0;
};

// Gives the place of a slot itself. The view's slot functions take that place and work out the
// target, so passing a slot's content instead would be wrong.
constexpr uint32_t Field(uint32_t record, size_t field) { return record + uint32_t(field); }

// Needs plan.materials already sized to the file's count and array to be the offset CountedArray
// found for it; the sum of base and index then stays inside the checked range.
bool PlanMaterials(const cRelocatableView& view, Plan& plan, uint32_t array)
{
    for (size_t i = 0; i < plan.materials.size(); ++i) {
        MaterialPlan& m = plan.materials[i];
        m.offset = array + uint32_t(i * sizeof(F::Material));
        if (!Record(view, m.offset, m.record) || !TextAt(view, Field(m.offset, offsetof(F::Material, name)), m.name))
            return false;
        if (!CountedArray(view, Field(m.offset, offsetof(F::Material, parameters)), m.record.parameterCount,
                          sizeof(F::Parameter), m.parameters) ||
            !CountedArray(view, Field(m.offset, offsetof(F::Material, customFloats)), m.record.customFloatCount, 4,
                          m.customFloats) ||
            !CountedArray(view, Field(m.offset, offsetof(F::Material, textures)), m.record.textureCount,
                          sizeof(F::Texture), m.textures))
            return false;
        // The name slot is the first word of a parameter record, so the record's offset serves as
        // the slot's offset. A negative parameterCount was refused just above.
        for (int32_t p = 0; p < m.record.parameterCount; ++p) {
            std::string_view name;
            if (!TextAt(view, m.parameters + uint32_t(p) * uint32_t(sizeof(F::Parameter)), name))
                return false;
            m.parameterNames.push_back(name);
        }
    }
    return true;
}

// Checks what can be checked without a vertex stride. The size of the vertex data and the values
// of the indices are left to FillMesh.
bool PlanMeshes(const cRelocatableView& view, Plan& plan, uint32_t array)
{
    for (size_t i = 0; i < plan.meshes.size(); ++i) {
        MeshPlan& m = plan.meshes[i];
        m.offset = array + uint32_t(i * sizeof(F::Mesh));
        if (!Record(view, m.offset, m.record) || !TextAt(view, Field(m.offset, offsetof(F::Mesh, name)), m.name))
            return false;
        // The element list runs to its terminator, inside the data area.
        if (view.Slot(Field(m.offset, offsetof(F::Mesh, elements)), m.elements) != eSlot::kTarget)
            return false;
        for (m.elementCount = 0;; ++m.elementCount) {
            F::Element element{};
            // The limit is tested before the read, which also bounds the loop on a list with no
            // terminator. A list of 64 elements passes with its terminator at position 64; a 65th
            // element is refused.
            if (m.elementCount > kMostElements ||
                !Record(view, m.elements + m.elementCount * uint32_t(sizeof(F::Element)), element))
                return false;
            if (element.stream == F::kElementEnd)
                break;
        }
        // The vertex data is checked once the stride is known.
        const eSlot vertices = view.Slot(Field(m.offset, offsetof(F::Mesh, vertices)), m.vertices);
        // A null slot is fine for a mesh with no vertices; with vertices there must be a target.
        if (vertices == eSlot::kBroken || (m.record.vertexCount && vertices != eSlot::kTarget))
            return false;
        if (!CountedArray(view, Field(m.offset, offsetof(F::Mesh, indices)), m.record.indexCount, 2, m.indices))
            return false;
    }
    return true;
}

// Has to run after the sizes of plan.meshes and plan.materials are set and the mesh records read,
// because groups and items are checked against both.
bool PlanGroups(const cRelocatableView& view, Plan& plan, uint32_t array)
{
    for (size_t i = 0; i < plan.groups.size(); ++i) {
        GroupPlan& g = plan.groups[i];
        const uint32_t offset = array + uint32_t(i * sizeof(F::Group));
        // The mesh index is tested here, before it is used to pick the mesh whose index count
        // limits the items.
        if (!Record(view, offset, g.record) || g.record.meshIndex >= plan.meshes.size() ||
            !CountedArray(view, Field(offset, offsetof(F::Group, items)), g.record.itemCount, sizeof(F::Item),
                          g.items))
            return false;
        const F::Mesh& mesh = plan.meshes[g.record.meshIndex].record;
        for (int32_t k = 0; k < g.record.itemCount; ++k) {
            F::Item item{};
            // The result can be dropped: CountedArray has already shown that the whole item array
            // lies in the view.
            Record(view, g.items + uint32_t(k) * uint32_t(sizeof(F::Item)), item);
            // The sum is made in 64 bits so it cannot wrap: first index 0xFFFFFFFF with count 2
            // would come out as 1 in 32 bits and pass. A range that ends exactly at the mesh's
            // index count is accepted.
            if (item.materialIndex >= plan.materials.size() ||
                uint64_t(item.firstIndex) + item.indexCount > mesh.indexCount)
                return false;
        }
    }
    return true;
}

// Whether the count nodes form one full binary tree stored depth first from node 0 (a
// branch's left child next, its right child after the left subtree), no deeper than the
// collision tree's walks go, with every leaf inside the triangles.
bool CheckTree(const cRelocatableView& view, uint32_t nodes, uint32_t count, uint32_t triangles)
{
    struct Pending
    {
        uint32_t index;
        uint32_t depth;
    };
    // An explicit stack replaces recursion, so the shape of the tree in the file has no effect on
    // the call stack.
    std::vector<Pending> stack{{0, 0}};
    uint32_t next = 0; // the node the depth-first walk expects next
    while (!stack.empty()) {
        const Pending at = stack.back();
        stack.pop_back();
        // Comparing with next enforces the depth-first order and rules out cycles and shared
        // nodes, as an index is accepted once at most. Take a root with right child 3 whose left
        // child 1 is a leaf: after node 1 the walk expects 2, pops 3 and refuses the tree.
        if (at.index != next || at.index >= count || at.depth > tz::collision::kMaxTreeDepth)
            return false;
        F::Node node{};
        Record(view, nodes + at.index * uint32_t(sizeof(F::Node)), node);
        ++next;
        if (node.kind == 0) {
            // A leaf: (first, count) of the triangles it lists.
            if (uint64_t(node.wordA) + node.wordB > triangles)
                return false;
            continue;
        }
        // Here the right child is only placed after the left one and inside the array. Whether it
        // follows the left subtree directly shows when it is popped.
        if (node.wordB != at.index + 1 || node.rightChild <= node.wordB || node.rightChild >= count)
            return false;
        // The right child is pushed first so that the left one is popped first, as the expected
        // order demands.
        stack.push_back({node.rightChild, at.depth + 1});
        stack.push_back({node.wordB, at.depth + 1});
    }
    // Refuses nodes that the root does not reach. With branch 0 and leaves 1 and 2 the walk ends
    // at next 3, so a count of 4 fails.
    return next == count;
}

// A null slot means the model has no collision data and counts as success; plan.collision then
// stays false.
bool PlanCollision(const cRelocatableView& view, Plan& plan)
{
    uint32_t target = 0;
    const eSlot slot = view.Slot(Field(plan.modelOffset, offsetof(F::Model, collision)), target);
    if (slot == eSlot::kBroken)
        return false;
    if (slot == eSlot::kNull)
        return true;
    plan.collision = true;
    F::Collision& c = plan.collisionRecord;
    if (!Record(view, target, c) ||
        !CountedArray(view, Field(target, offsetof(F::Collision, vertices)), c.vertexCount, 12,
                      plan.collisionVertices) ||
        !CountedArray(view, Field(target, offsetof(F::Collision, triangles)), c.triangleCount, 16,
                      plan.collisionTriangles) ||
        !CountedArray(view, Field(target, offsetof(F::Collision, nodes)), c.nodeCount, sizeof(F::Node),
                      plan.collisionNodes))
        return false;
    // A triangle takes 16 bytes, of which the first three words are vertex indices. The fourth
    // word is not checked and is later copied along with the rest.
    for (uint32_t t = 0; t < c.triangleCount; ++t)
        for (uint32_t v = 0; v < 3; ++v)
            if (view.Word(plan.collisionTriangles + t * 16 + v * 4) >= c.vertexCount)
                return false;
    // An empty tree is accepted without a walk, since CheckTree expects at least node 0.
    return c.nodeCount == 0 || CheckTree(view, plan.collisionNodes, c.nodeCount, c.triangleCount);
}

// The order matters: the counts are proved first, then the vectors sized, then materials and
// meshes read, and after them the groups that refer to both. False can leave the plan partly
// filled, so it must not go to Build.
bool MakePlan(const cRelocatableView& view, Plan& plan)
{
    if (view.Slot(offsetof(F::Root, model), plan.modelOffset) != eSlot::kTarget || !view.Holds(0, sizeof(F::Root)) ||
        !Record(view, plan.modelOffset, plan.model) ||
        !TextAt(view, Field(plan.modelOffset, offsetof(F::Model, name)), plan.name))
        return false;
    const F::Model& m = plan.model;
    uint32_t materials = 0, meshes = 0, groups = 0, named = 0;
    if (!CountedArray(view, Field(plan.modelOffset, offsetof(F::Model, materials)), m.materialCount,
                      sizeof(F::Material), materials) ||
        !CountedArray(view, Field(plan.modelOffset, offsetof(F::Model, meshes)), m.meshCount, sizeof(F::Mesh),
                      meshes) ||
        !CountedArray(view, Field(plan.modelOffset, offsetof(F::Model, groups)), m.groupCount, sizeof(F::Group),
                      groups) ||
        !CountedArray(view, Field(plan.modelOffset, offsetof(F::Model, namedValues)), m.namedValueCount,
                      sizeof(F::NamedValue), named))
        return false;
    // Resizing waits until CountedArray has passed the counts. They are then not negative, and a
    // huge count without the data to back it has been refused before memory is taken for it.
    plan.materials.resize(size_t(m.materialCount));
    plan.meshes.resize(size_t(m.meshCount));
    plan.groups.resize(size_t(m.groupCount));
    plan.named.resize(size_t(m.namedValueCount));
    if (!PlanMaterials(view, plan, materials) || !PlanMeshes(view, plan, meshes) || !PlanGroups(view, plan, groups))
        return false;
    for (size_t i = 0; i < plan.named.size(); ++i) {
        NamedPlan& n = plan.named[i];
        n.offset = named + uint32_t(i * sizeof(F::NamedValue));
        if (!Record(view, n.offset, n.record) || !TextAt(view, Field(n.offset, offsetof(F::NamedValue, name)), n.name))
            return false;
    }
    return PlanCollision(view, plan);
}

// The file stores a centre and half extents, the model minimum and maximum: centre 2 and half 3 on
// an axis give -1 and 5.
void Bounds(const F::Box& box, float* min, float* max)
{
    for (int a = 0; a < 3; ++a) {
        min[a] = box.centre[a] - box.half[a];
        max[a] = box.centre[a] + box.half[a];
    }
}

// The caller must have reserved the text's size plus one byte at the offset. The returned pointer
// lies inside the block and lives as long as it does.
const char* CopyText(uint8_t* block, size_t offset, std::string_view text)
{
    auto* out = reinterpret_cast<char*>(block + offset);
    // An empty string_view may hold a null pointer, which memcpy must not be given even for 0
    // bytes.
    if (!text.empty())
        std::memcpy(out, text.data(), text.size());
    out[text.size()] = 0;
    return out;
}

// An empty part gives null instead of an address that another part of the block may occupy.
template <class T>
T* PartAt(uint8_t* block, size_t offset, size_t count)
{
    return count ? reinterpret_cast<T*>(block + offset) : nullptr;
}

// A name the manager does not know falls back to the material named InvalidMaterial. The result is
// null without a material manager, so code that uses a model material has to allow for that.
Materials::cMaterial* LookUpMaterial(const GameModelContext& context, std::string_view name)
{
    if (!context.materials)
        return nullptr;
    uint32_t id = NameHash(name);
    if (!context.materials->HasMaterial(id))
        id = NameHash("InvalidMaterial");
    Materials::cMaterial* material = nullptr;
    context.materials->GetMaterials(1, &id, &material);
    return material;
}

// When the first request gives no texture, the one named Invalid is asked for, and that answer is
// returned even if it is null.
cTexture* LookUpTexture(const GameModelContext& context, uint32_t id)
{
    if (!context.textures)
        return nullptr;
    if (cTexture* texture = context.textures->GetTexture(id, kTextureRasterGroup, kTextureFlags))
        return texture;
    return context.textures->GetTexture(NameHash("Invalid"), kTextureRasterGroup, kTextureFlags);
}

// Gives materials with the same stored parameter hash and count one common array. The key alone
// decides: on a hit the parameters are not compared, so the stored hash has to differ wherever the
// contents do. The cache keeps the array, and a model must not free it.
const cModelMaterialParam* SharedParameters(const cRelocatableView& view, const MaterialPlan& m, uint32_t& count)
{
    const int32_t stored = m.record.parameterCount;
    // The count is split into bytes from the lowest up, so the key does not depend on the
    // machine's byte order; a count of 3 is hashed as 3, 0, 0, 0. The stored hash is the starting
    // value.
    uint8_t countBytes[4];
    for (int b = 0; b < 4; ++b)
        countBytes[b] = uint8_t(uint32_t(stored) >> (8 * b));
    const uint32_t key = Zo::StdC::FNV1Hash(countBytes, 4, m.record.parameterHash);
    std::lock_guard<std::mutex> lock(gParamLock);
    auto& cache = ParamCache();
    if (auto it = cache.find(key); it != cache.end()) {
        count = it->second.count;
        return it->second.params;
    }
    count = uint32_t(stored);
    cModelMaterialParam* params = count ? new cModelMaterialParam[count]() : nullptr;
    for (uint32_t p = 0; p < count; ++p) {
        const std::string_view name = m.parameterNames[p];
        // A longer name is cut: of 25 characters the first 19 are kept and the zero goes to index
        // 19.
        const size_t chars = std::min<size_t>(name.size(), kParameterNameChars);
        if (chars)
            std::memcpy(params[p].mName, name.data(), chars);
        params[p].mName[chars] = 0;
        // The three values follow the name slot at bytes 4, 8 and 12 of the record and are carried
        // over as raw 32-bit words.
        for (int w = 0; w < 3; ++w)
            params[p].mValues[w] =
                view.Word(m.parameters + p * uint32_t(sizeof(F::Parameter)) + 4 + uint32_t(w) * 4);
    }
    cache.emplace(key, ParamArray{count, params});
    return params;
}

// Adds up to three entries to the material's info: a texture set if there are textures, then the
// select block and the custom parameters, which are added even when they hold nothing but zeros.
void FillMaterial(const cRelocatableView& view, const MaterialPlan& m, LevelModelMaterial& out,
                  const GameModelContext& context)
{
    out.mFlags = m.record.flags;
    out.mMaterial = LookUpMaterial(context, m.name);
    // Textures past kMostTextures are dropped without failing the load. The cast is sound because
    // planning refused negative counts.
    const uint32_t textures = std::min<uint32_t>(uint32_t(m.record.textureCount), kMostTextures);
    if (textures) {
        auto* entry = new cMITextureSetData;
        for (uint32_t t = 0; t < textures; ++t) {
            // The texture's id is the word at byte 12 of its record. SetTexture returns the slot
            // it used, and the sampler states go to that slot, not to t.
            const uint32_t id = view.Word(m.textures + t * uint32_t(sizeof(F::Texture)) + 12);
            const int32_t slot = entry->mSet.SetTexture(t, LookUpTexture(context, id));
            entry->mSet.SetSlotState0(uint32_t(slot), 1); // wrap
            entry->mSet.SetSlotState1(uint32_t(slot), 2); // linear
            entry->mSet.SetSlotState2(uint32_t(slot), 2); // linear
            entry->mSet.SetSlotState3(uint32_t(slot), 1);
        }
        out.mInfo.AddData(entry);
    }
    uint8_t select[kMaterialSelectBytes] = {};
    if (m.record.flags & F::kMaterialSelectFlag)
        select[0] = 1;
    out.mInfo.AddData(new cMIDataBlock(kShaderDataMaterialSelect, kMaterialSelectBytes, select));
    // Zeroed first, so floats the file does not give read as 0: with 3 floats, 12 bytes are copied
    // and the other 244 stay zero.
    uint8_t custom[kCustomParamBytes] = {};
    const uint32_t floats = std::min<uint32_t>(uint32_t(m.record.customFloatCount), kMostCustomFloats);
    if (floats)
        std::memcpy(custom, view.Data() + m.customFloats, size_t(floats) * 4);
    out.mInfo.AddData(new cMIDataBlock(uint16_t(kShaderDataCustomParams), kCustomParamBytes, custom));
    out.mParameters = SharedParameters(view, m, out.mParameterCount);
}

// Places the element in stream 0 directly after the one before it, whatever stream the record
// names; the stored stream serves only to find the end of the list.
void FillElement(tz::graphics::VertexElement& element, const F::Element& stored)
{
    element = {0, tz::graphics::kOffsetAfterPrevious, stored.type, 0, tz::graphics::kFromKind, stored.usageIndex,
               F::ElementKind(stored.usage)};
}

// The mesh's declarations and buffers; false when the vertex data falls short of count x
// stride (or has no stride), an index names no vertex, or the graphics core refuses an object
// (what was made stays for Clear).
bool FillMesh(const cRelocatableView& view, const MeshPlan& m, LevelModelMesh& out)
{
    const uint32_t n = m.elementCount;
    out.mVertexCount = m.record.vertexCount;
    out.mIndexCount = m.record.indexCount;
    out.mDeclaration = CreateVertexDeclaration(n);
    // The instanced form has the mesh's own elements plus two more that are read from stream 1.
    out.mInstancedDeclaration = CreateVertexDeclaration(n + 2);
    if (!out.mDeclaration || !out.mInstancedDeclaration)
        return false;
    // Counts the texture coordinates the mesh uses, so that the two instance elements can take the
    // usage indices after them. A mesh with two sets gets 2 and 3 for the instance data, provided
    // its own are numbered from 0 without gaps.
    uint8_t textureSets = 0;
    for (uint32_t j = 0; j < n; ++j) {
        F::Element stored{};
        Record(view, m.elements + j * uint32_t(sizeof(F::Element)), stored);
        FillElement(out.mDeclaration->Elements()[j], stored);
        FillElement(out.mInstancedDeclaration->Elements()[j], stored);
        if (F::ElementKind(stored.usage) == 6)
            ++textureSets;
    }
    constexpr uint8_t kFourFloats = 3;
    constexpr int32_t kTextureCoordinate = 6;
    for (uint32_t e = 0; e < 2; ++e)
        out.mInstancedDeclaration->Elements()[n + e] = {1,
                                                       tz::graphics::kOffsetAfterPrevious,
                                                       kFourFloats,
                                                       0,
                                                       tz::graphics::kFromKind,
                                                       uint8_t(textureSets + e),
                                                       kTextureCoordinate};
    // Set before Finalize, which is called with the elements in place; the stride is read only
    // after it has succeeded.
    out.mDeclaration->flags |= tz::graphics::kDeclarationRebuild;
    out.mInstancedDeclaration->flags |= tz::graphics::kDeclarationRebuild;
    if (!out.mDeclaration->Finalize() || !out.mInstancedDeclaration->Finalize())
        return false;
    // Multiplied in 64 bits so a large vertex count cannot wrap to a small size. A stride of 32
    // and 100 vertices need 3200 bytes in the view; vertices with a stride of 0 are refused.
    const uint64_t vertexBytes = uint64_t(out.mDeclaration->stride) * m.record.vertexCount;
    if ((m.record.vertexCount && !vertexBytes) || (vertexBytes && !view.Holds(m.vertices, vertexBytes)))
        return false;
    // Every index names a vertex of the mesh.
    for (uint32_t i = 0; i < m.record.indexCount; ++i) {
        uint16_t index;
        // Copied byte by byte because the index data need not be aligned for a 16-bit read.
        std::memcpy(&index, view.Data() + m.indices + 2 * size_t(i), 2);
        if (index >= m.record.vertexCount)
            return false;
    }
    // A mesh without vertices gets no vertex buffer and is still a success. The same holds for the
    // index buffer below.
    if (vertexBytes) {
        out.mVertexBuffer = CreateVertexBuffer(out.mDeclaration, m.record.vertexCount, 0);
        void* data = out.mVertexBuffer ? out.mVertexBuffer->Lock(tz::graphics::kLockWrite, 0, uint32_t(vertexBytes))
                                       : nullptr;
        if (!data)
            return false;
        std::memcpy(data, view.Data() + m.vertices, size_t(vertexBytes));
        out.mVertexBuffer->Unlock();
    }
    if (m.record.indexCount) {
        out.mIndexBuffer = CreateIndexBuffer(&kIndex16, 0, m.record.indexCount, kIndexWriteOnly, kTriangleList);
        tz::graphics::IndexBufferLock lock{};
        if (!out.mIndexBuffer || !out.mIndexBuffer->Lock(tz::graphics::kLockWrite, &lock) || !lock.data)
            return false;
        std::memcpy(lock.data, view.Data() + m.indices, size_t(m.record.indexCount) * 2);
        out.mIndexBuffer->Unlock(&lock);
    }
    return true;
}

// Rebuilds the file's tree in the collision mesh's form, where only branches are nodes and a leaf
// is folded into its parent's child entry. Depends on the order CheckTree has proved.
bool BuildCollision(const cRelocatableView& view, const Plan& plan, cGameModelAsset& asset)
{
    const F::Collision& c = plan.collisionRecord;
    // In a full binary tree leaves outnumber branches by one, so the node count is odd and halving
    // it rounds down to the branches: 5 nodes hold 2 branches and 3 leaves.
    const uint32_t branches = c.nodeCount / 2;
    tz::collision::BBox box{tz::collision::V4(c.boxMin[0], c.boxMin[1], c.boxMin[2]),
                            tz::collision::V4(c.boxMax[0], c.boxMax[1], c.boxMax[2])};
    tz::collision::KDTreeMesh* mesh = CreateCollisionMesh(c.vertexCount, c.triangleCount, branches, box, nullptr);
    if (!mesh)
        return false;
    // Handed to the asset at once, so a later failure leaves the mesh for Clear.
    asset.mCollision = mesh;
    for (uint32_t v = 0; v < c.vertexCount; ++v)
        mesh->Vertices()[v] = tz::collision::V4(view.Float(plan.collisionVertices + v * 12),
                                                view.Float(plan.collisionVertices + v * 12 + 4),
                                                view.Float(plan.collisionVertices + v * 12 + 8));
    if (c.triangleCount)
        std::memcpy(mesh->Triangles(), view.Data() + plan.collisionTriangles, size_t(c.triangleCount) * 16);
    // Reached with no nodes or with a single leaf as root; there is no branch to write.
    if (branches == 0)
        return true;
    tz::collision::KDTreeNode* out = mesh->Tree()->Nodes();
    std::vector<uint32_t> outputIndex(c.nodeCount, 0);
    // The output index of the next branch. Branches are numbered in file order, so a parent is
    // written before its children.
    uint32_t k = 0;
    for (uint32_t i = 0; i < c.nodeCount; ++i) {
        F::Node node{};
        Record(view, plan.collisionNodes + i * uint32_t(sizeof(F::Node)), node);
        if (node.kind == 0)
            continue;
        outputIndex[i] = k;
        tz::collision::KDTreeNode& branch = out[k];
        // The root gets 0 here. For other branches first is the parent's index, already written
        // when the parent was handled.
        if (k == 0)
            branch.first = 0;
        branch.axis = node.wordA;
        branch.child0Max = node.leftBound;
        branch.child1Min = node.rightBound;
        const uint32_t children[2] = {node.wordB, node.rightChild};
        for (int side = 0; side < 2; ++side) {
            F::Node child{};
            Record(view, plan.collisionNodes + children[side] * uint32_t(sizeof(F::Node)), child);
            if (child.kind == 0) {
                // The child entry takes the triangle count first and the first triangle second,
                // the reverse of the leaf record's order.
                branch.child[side] = {child.wordB, child.wordA};
            } else {
                // A left branch comes directly after its parent. A right branch comes after the
                // branches of the left subtree, which spans children[1] - children[0] nodes, and
                // half of that odd number, rounded down, is its branch count. With k 0, left child
                // 1 and right child 4, the left subtree has 3 nodes and 1 branch, so the right
                // branch lands at 0 + 1 + 1 = 2.
                const uint32_t index = side == 0 ? k + 1 : k + 1 + (children[1] - children[0]) / 2;
                branch.child[side] = {tz::collision::kBranchCount, index};
                if (index < branches)
                    out[index].first = k;
            }
        }
        ++k;
    }
    return tz::collision::KDTreeMesh::Validate(mesh, tz::collision::KDTreeMesh::GetSize(mesh));
}

// Works in two passes over the same parts: the first reserves an offset for each, the second fills
// them. A part added to the model needs its entry in both, with the same size. On false the asset
// holds what was made so far and the caller must clear it.
bool Build(const cRelocatableView& view, const Plan& plan, cGameModelAsset& asset, const GameModelContext& context)
{
    BlockLayout layout(sizeof(LevelModel));
    const size_t nameAt = layout.Add(1, plan.name.size() + 1, kPartAlignment);
    const size_t materialsAt = layout.Add(sizeof(LevelModelMaterial), plan.materials.size(), kPartAlignment);
    const size_t meshesAt = layout.Add(sizeof(LevelModelMesh), plan.meshes.size(), kPartAlignment);
    const size_t groupsAt = layout.Add(sizeof(LevelModelGroup), plan.groups.size(), kPartAlignment);
    const size_t namedAt = layout.Add(sizeof(LevelModelNamedValue), plan.named.size(), kPartAlignment);
    // Offsets of the parts that vary per entry, one per plan entry in the same order, so index i
    // fits both the plan and the vector.
    std::vector<size_t> materialNames, meshNames, groupItems, namedNames;
    for (const MaterialPlan& m : plan.materials)
        materialNames.push_back(layout.Add(1, m.name.size() + 1, kPartAlignment));
    for (const MeshPlan& m : plan.meshes)
        meshNames.push_back(layout.Add(1, m.name.size() + 1, kPartAlignment));
    for (const GroupPlan& g : plan.groups)
        groupItems.push_back(layout.Add(sizeof(LevelModelItem), size_t(g.record.itemCount), kPartAlignment));
    for (const NamedPlan& n : plan.named)
        namedNames.push_back(layout.Add(1, n.name.size() + 1, kPartAlignment));

    auto* block = static_cast<uint8_t*>(::operator new(layout.Size(), std::align_val_t(kPartAlignment)));
    // The mesh, group, item and named value arrays get no constructor call below and start from
    // these zero bytes; materials are constructed one by one.
    std::memset(block, 0, layout.Size());
    auto* model = new (block) LevelModel{};
    model->mMaterialCount = uint32_t(plan.materials.size());
    model->mMaterials = PartAt<LevelModelMaterial>(block, materialsAt, plan.materials.size());
    for (size_t i = 0; i < plan.materials.size(); ++i)
        new (&model->mMaterials[i]) LevelModelMaterial{};
    model->mMeshCount = uint32_t(plan.meshes.size());
    model->mMeshes = PartAt<LevelModelMesh>(block, meshesAt, plan.meshes.size());
    model->mGroupCount = uint32_t(plan.groups.size());
    model->mGroups = PartAt<LevelModelGroup>(block, groupsAt, plan.groups.size());
    model->mNamedValueCount = uint32_t(plan.named.size());
    model->mNamedValues = PartAt<LevelModelNamedValue>(block, namedAt, plan.named.size());
    // Has to come before the fill steps, as FillMesh and BuildCollision can fail with objects
    // already made.
    asset.mModel = model; // from here on Clear takes it apart

    Bounds(plan.model.box, model->mBoxMin, model->mBoxMax);
    model->mName = CopyText(block, nameAt, plan.name);
    model->mValue = plan.model.value;
    for (size_t i = 0; i < plan.materials.size(); ++i) {
        model->mMaterials[i].mName = CopyText(block, materialNames[i], plan.materials[i].name);
        FillMaterial(view, plan.materials[i], model->mMaterials[i], context);
    }
    for (size_t i = 0; i < plan.meshes.size(); ++i) {
        const MeshPlan& m = plan.meshes[i];
        LevelModelMesh& out = model->mMeshes[i];
        Bounds(m.record.box, out.mBoxMin, out.mBoxMax);
        out.mName = CopyText(block, meshNames[i], m.name);
        out.mValue = m.record.value;
        if (!FillMesh(view, m, out))
            return false;
    }
    for (size_t i = 0; i < plan.groups.size(); ++i) {
        const GroupPlan& g = plan.groups[i];
        LevelModelGroup& out = model->mGroups[i];
        Bounds(g.record.box, out.mBoxMin, out.mBoxMax);
        out.mMeshIndex = g.record.meshIndex;
        out.mItemCount = uint32_t(g.record.itemCount);
        out.mItems = PartAt<LevelModelItem>(block, groupItems[i], out.mItemCount);
        for (uint32_t k = 0; k < out.mItemCount; ++k) {
            F::Item item{};
            Record(view, g.items + k * uint32_t(sizeof(F::Item)), item);
            Bounds(item.box, out.mItems[k].mBoxMin, out.mItems[k].mBoxMax);
            // Points into the material array of the same block, which does not move. PlanGroups
            // has checked the index.
            out.mItems[k].mMaterial = &model->mMaterials[item.materialIndex];
            out.mItems[k].mFirstIndex = item.firstIndex;
            out.mItems[k].mIndexCount = item.indexCount;
        }
        // Sums the items over the groups: groups with 3 and 2 items give 5.
        model->mTotalItemCount += out.mItemCount;
    }
    for (size_t i = 0; i < plan.named.size(); ++i) {
        model->mNamedValues[i].mName = CopyText(block, namedNames[i], plan.named[i].name);
        model->mNamedValues[i].mValue = plan.named[i].record.value;
    }
    return !plan.collision || BuildCollision(view, plan, asset);
}

} // namespace

// The asset is cleared on entry and again when planning or building fails, so a false result does
// not leave a partial model behind. The header is compared before the rest of the image is looked
// at.
bool ReadGameModelImage(const uint8_t* image, size_t size, cGameModelAsset& asset, const GameModelContext& context)
{
    asset.Clear();
    F::Header header{};
    if (!image || size < sizeof header)
        return false;
    std::memcpy(&header, image, sizeof header);
    if (header.magic != F::kMagic || header.headerWord != F::kHeaderWord || header.version != F::kVersion)
        return false;
    cRelocatableView view;
    if (!Zo::FixupRelocatableBuffer(image, size, view))
        return false;
    Plan plan;
    if (!MakePlan(view, plan) || !Build(view, plan, asset, context)) {
        asset.Clear();
        return false;
    }
    F::Root root{};
    // The result can be dropped, since MakePlan succeeds only if the view holds a whole root at
    // offset 0.
    Record(view, 0, root);
    asset.mRootWords[0] = root.word1;
    asset.mRootWords[1] = root.word2;
    asset.mRootWords[2] = root.word3;
    // The image is kept only when word1 or word3 is set; word2 alone does not cause it. The data
    // offset is stored with it so places in the data area can be found in the copy.
    if (root.word1 || root.word3) {
        asset.mFileImage.assign(image, image + size);
        asset.mDataOffset = header.dataOffset;
    }
    return true;
}

bool ReadGameModelBuffer(Zo::IO::IStream* stream, cGameModelAsset& asset, const Zo::ResourceKey& key,
                         const GameModelContext& context)
{
    asset.Clear();
    asset.SetResourceKey(key);
    uint32_t left = 0;
    if (!stream || !Zo::IO::GetBytesLeft(stream, left))
        return false;
    // A stream over memory is read where it lies (taken to its end, as a read would); the
    // model keeps its own copy of the image where it needs one.
    if (stream->GetType() == Zo::IO::MemoryStream::kType) {
        auto* memory = static_cast<Zo::IO::MemoryStream*>(stream);
        // Read before the stream is moved to its end below, because the image starts at this
        // position.
        const int32_t position = memory->GetPosition();
        const auto* data = static_cast<const uint8_t*>(memory->GetData());
        if (position < 0 || (left && !data))
            return false;
        // Moved before the image is parsed, so the stream stands at its end even when the image is
        // refused.
        memory->SetPosition(0, Zo::IO::kPositionTypeEnd);
        return ReadGameModelImage(left ? data + position : nullptr, left, asset, context);
    }
    std::vector<uint8_t> image(left);
    if (left && !Zo::IO::ReadBytes(stream, image.data(), left))
        return false;
    if (!ReadGameModelImage(image.data(), image.size(), asset, context))
        return false;
    // The asset has made its own copy of the same bytes. Replacing it with the buffer read here
    // frees one of the two, and mDataOffset stays right because the content is equal.
    if (!asset.mFileImage.empty())
        asset.mFileImage = std::move(image);
    return true;
}

// Goes through the texture sets that FillMaterial attached. Needs a built model and a texture
// manager, and does nothing without either.
void LoadLevelModelTextures(const cGameModelAsset& asset, const GameModelContext& context)
{
    if (!asset.mModel || !context.textures)
        return;
    for (uint32_t i = 0; i < asset.mModel->mMaterialCount; ++i) {
        const cMaterialInfo& info = asset.mModel->mMaterials[i].mInfo;
        // Negative for a material without textures, as FillMaterial adds no set for it.
        const int32_t index = info.FindData(uint16_t(kShaderDataTextureSet));
        if (index < 0)
            continue;
        const auto* set = static_cast<const cMITextureSetData*>(info.GetEntries()[size_t(index)]);
        for (uint32_t t = 0; t < set->mSet.mCount && t < kTextureSetSlots; ++t) {
            cTexture* texture = set->mSet.mSlots[t].mTexture;
            // Empty slots and textures already loaded are passed over, so a repeated call or a
            // texture shared by several materials does not load it again once its loaded state is
            // set.
            if (!texture || (texture->GetState() & cTexture::kStateLoaded))
                continue;
            // Holds a use on the texture for the length of the load call and gives it back
            // afterwards.
            texture->AddUse();
            context.textures->LoadTexture(texture);
            texture->DropUse();
        }
    }
}

size_t ModelMaterialParamCacheSize()
{
    // The size is read under the lock because another thread may be adding an entry while it loads
    // a model.
    std::lock_guard<std::mutex> lock(gParamLock);
    return ParamCache().size();
}

} // namespace GameModelReader
