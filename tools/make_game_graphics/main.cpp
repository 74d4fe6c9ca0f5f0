// make_game_graphics <data folder>: writes the sample game graphics into
// <data folder>/SampleGraphics.package (group "SampleGraphics"), beside the data folder's other
// packages, which the client opens at start-up (it does not look into sub-folders):
//   "SampleBox"   a relocatable game model (0x72047DE2): a box with two materials (one with two
//                 textures and four custom floats), two draw groups, two named values and a
//                 collision tree of three nodes;
//   "SampleWaver" the same box with a skeleton of three nodes in a chain (bound at y 0, 1 and 2)
//                 and one clip "wave" (id 11, 30 frames): the root moves from (0, 0, 0) to
//                 (3, 0, 0), the middle node turns from 0 to 90 degrees about z;
//   "SampleTiles" a 64 x 64 DXT1 DDS texture (0x17952E6C) with its seven mip levels;
//   "SampleRoom"  a geometry text (0x268CF698): a floor and a wall of two shop materials;
//   "SampleLevel" a relocatable game model of the sample level's solid parts, where its
//                 collision has them: the 40 x 40 floor painted in 2 m tiles, the wall across
//                 y = 5 with its doorway, the three box obstacles and the ramp; lit and vertex
//                 coloured (materials LevelGround, LevelWall and LevelProp), in level
//                 coordinates (z up).
// Each is read back with the game's readers before the package is written.
#include "tools/make_game_graphics/SampleLevelMesh.h"

#include "app/shell/DefaultData.h"

#include "Core/AxlKernel/io/MemoryStream.h"
#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "compat/d3d9/D3D9Control.h"
#include "graphics/core/textures/GameModel.h"
#include "graphics/renderers/models/Animation.h"
#include "graphics/renderers/resources/DdsSurface.h"
#include "graphics/renderers/resources/GameModelImageBuilder.h"
#include "graphics/renderers/resources/GameModelReader.h"
#include "graphics/renderers/resources/GeometryImport.h"
#include "platform/src/graphics/core/device/target/dx9/DeviceLifetime.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Three of the five packed resources share the model type, so only their name hashes tell them
// apart within the group.
constexpr uint32_t kModelType = 0x72047DE2;
constexpr uint32_t kDdsType = 0x17952E6C;
constexpr uint32_t kGeometryType = 0x268CF698;
// A model material flag: the material's meshes cast shadows (drawn in the shadow-map pass).
constexpr uint32_t kCastsShadowsFlag = 0x100;

// Case is folded to lower before hashing, so "SampleBox" and "samplebox" give the same key. The
// same function makes the texture keys inside the models and the package keys in main, which is
// what lets the two meet.
uint32_t Hash(const char* name)
{
    return Zo::StdC::FNV1HashString8(name, Zo::StdC::kFNV1OffsetBasis, Zo::StdC::kFNV1CaseLower);
}

using Area = cGameModelImageBuilder;

// Writes only the half extents, at +16. The centre at +0 keeps the zeros of the fresh block, so
// this fits only a block that came from Zeros and a cube about the origin; BoxAt handles other
// boxes.
void Box(Area& a, uint32_t at, float half)
{
    for (int i = 0; i < 3; ++i)
        a.Float(at + 16 + 4 * uint32_t(i), half);
}

// The skeleton and the clip of "SampleWaver", and the root words that name them.
void AddWave(Area& a)
{
    // Each node takes 80 bytes: the parent index at +8 and a 4 x 4 inverse bind matrix of 64 bytes
    // at +16, which ends exactly at the next node.
    std::vector<uint8_t> nodes(80 * 3, 0);
    // The root names itself as parent; node 1 hangs from 0 and node 2 from 1, so every parent
    // comes no later than its child.
    const int32_t parents[3] = {0, 0, 1};
    for (int i = 0; i < 3; ++i) {
        // The translation stands in the last row and undoes the bind position: node 2, bound at y
        // 2, gets -2 and so comes back to the origin.
        const float inverseBind[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -float(i), 0, 1};
        std::memcpy(&nodes[size_t(80 * i + 8)], &parents[i], 4);
        std::memcpy(&nodes[size_t(80 * i + 16)], inverseBind, sizeof inverseBind);
    }
    const uint32_t nodesAt = a.Add(nodes.data(), nodes.size(), 16);
    const uint32_t skeleton = a.Zeros(8);
    a.Word(skeleton, 3);
    a.Ref(skeleton + 4, nodesAt);

    // The track record written below stores a key count but no value count, so values must hold
    // exactly 3 floats a key for kind 1 (a position) and 4 for kind 2 (a rotation).
    struct Track
    {
        uint32_t node, kind;
        std::vector<float> times, values;
    };
    // Sine and cosine of 45 degrees, the half angle: the quaternion (0, 0, h, h), with w last, is
    // a turn of 90 degrees about z.
    const float h = 0.70710678f;
    // The one-key tracks hold nodes 1 and 2 one unit above their parents, which agrees with the
    // bind heights 1 and 2. Without them the chain would have no animated offset to match its
    // inverse bind matrices. Times run in frames, 0 to 30.
    const Track tracks[4] = {{0, 1, {0.0f, 30.0f}, {0, 0, 0, 3, 0, 0}},
                             {1, 1, {0.0f}, {0, 1, 0}},
                             {1, 2, {0.0f, 30.0f}, {0, 0, 0, 1, 0, 0, h, h}},
                             {2, 1, {0.0f}, {0, 1, 0}}};
    const uint32_t tracksAt = a.Zeros(20 * 4);
    // Positions in the image are kept as offsets, not pointers, so the track table can still be
    // filled while Add and Text append more data behind it.
    for (uint32_t i = 0; i < 4; ++i) {
        const uint32_t at = tracksAt + 20 * i;
        a.Word(at, tracks[i].node);
        a.Word(at + 4, tracks[i].kind);
        a.Word(at + 8, uint32_t(tracks[i].times.size()));
        a.Ref(at + 12, a.Add(tracks[i].times.data(), 4 * tracks[i].times.size()));
        a.Ref(at + 16, a.Add(tracks[i].values.data(), 4 * tracks[i].values.size()));
    }
    const uint32_t clip = a.Zeros(20);
    a.Ref(clip, a.Text("wave"));
    a.Word(clip + 4, 11);
    a.Float(clip + 8, 30.0f);
    // Must equal the number of track records above; ReadBack asks for the same 4 tracks, as well
    // as 3 nodes and 1 clip.
    a.Word(clip + 12, 4);
    a.Ref(clip + 16, tracksAt);
    // These root words follow the model reference that SampleModel puts at 0: skeleton at 4, clip
    // count at 8, clips at 12. The plain box never writes them, and that is the whole difference
    // in its root.
    a.Ref(4, skeleton);
    a.Word(8, 1);
    a.Ref(12, clip);
}

// Builds the image from the leaves up: materials, mesh, groups, named values and collision are
// laid down first, and the model record then refers to them by offset. Both variants share all of
// this; waver changes the model's name and adds the skeleton and clip.
std::vector<uint8_t> SampleModel(bool waver)
{
    Area a;
    // Two material records of 44 bytes. Fields not written below stay zero, so the second
    // material, at +44, has no parameters, floats or textures: its counts and references are all
    // zero.
    const uint32_t materials = a.Zeros(88);
    a.Ref(materials, a.Text("SampleMetal"));
    a.Word(materials + 4, 0x600D);
    // Material select (0x200); cast shadows (0x100), as every material of these models does.
    a.Word(materials + 8, 0x200 | kCastsShadowsFlag);
    const uint32_t parameter = a.Zeros(16);
    a.Ref(parameter, a.Text("gloss"));
    a.Word(parameter + 4, 1);
    a.Word(materials + 12, 1);
    a.Ref(materials + 16, parameter);
    const float floats[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    a.Word(materials + 20, 4);
    a.Ref(materials + 24, a.Add(floats, sizeof floats));
    // Two texture entries of 16 bytes, each with its name hash in the last word (+12 and +28). The
    // first must spell the name under which main packs the texture.
    const uint32_t textures = a.Zeros(32);
    a.Word(textures + 12, Hash("SampleTiles"));
    a.Word(textures + 28, Hash("SampleTilesNormal"));
    a.Word(materials + 28, 2);
    a.Ref(materials + 32, textures);
    a.Ref(materials + 44, a.Text("SamplePlain"));
    a.Word(materials + 44 + 8, kCastsShadowsFlag);

    // Eight corners: position, normal, texture coordinate.
    std::vector<float> vertices;
    // The bits of the corner number choose the signs: 4 for x, 2 for y, 1 for z. Corner 5 is
    // binary 101, so it lies at (1, -1, 1) with texture coordinate (1, 0). The index table below
    // depends on this numbering.
    for (int i = 0; i < 8; ++i) {
        const float x = i & 4 ? 1.0f : -1.0f, y = i & 2 ? 1.0f : -1.0f, z = i & 1 ? 1.0f : -1.0f;
        vertices.insert(vertices.end(), {x, y, z, x, y, z, (x + 1) / 2, (y + 1) / 2});
    }
    // Six indices a face, wound so that the triangles face outwards, in the order -x, +x, -y, +y,
    // -z, +z. The first 18 indices are therefore three whole faces, which is where the draw groups
    // divide the box.
    const uint16_t indices[36] = {0, 1, 3, 0, 3, 2, 4, 6, 7, 4, 7, 5, 0, 4, 5, 0, 5, 1,
                                  2, 3, 7, 2, 7, 6, 0, 2, 6, 0, 6, 4, 1, 5, 7, 1, 7, 3};
    const uint8_t elements[] = {0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 2, 0, 1, 0,
                                0, 0, 0, 0, 1, 0, 4, 0, 0xFF, 0, 0, 0, 17, 0, 0, 0};
    const uint32_t mesh = a.Zeros(68);
    Box(a, mesh, 1.0f);
    a.Ref(mesh + 32, a.Text("SampleBoxMesh"));
    a.Ref(mesh + 48, a.Add(elements, sizeof elements));
    a.Ref(mesh + 52, a.Add(vertices.data(), vertices.size() * 4));
    a.Ref(mesh + 56, a.Add(indices, sizeof indices, 2));
    // The vertex count, then the index count; eight floats a vertex make the vertex data 8 x 32 =
    // 256 bytes. Both must change together with the arrays above.
    a.Word(mesh + 60, 8);
    a.Word(mesh + 64, 36);

    const uint32_t groups = a.Zeros(88);
    // Each group has one item of its own, naming its material, first index and index count. Group
    // 1 draws with material 1 from index 18 for 18 indices, so the two groups cover all 36 without
    // overlap.
    for (uint32_t g = 0; g < 2; ++g) {
        Box(a, groups + 44 * g, 1.0f);
        const uint32_t item = a.Zeros(44);
        Box(a, item, 1.0f);
        a.Word(item + 32, g);
        a.Word(item + 36, 18 * g);
        a.Word(item + 40, 18);
        a.Word(groups + 44 * g + 36, 1);
        a.Ref(groups + 44 * g + 40, item);
    }
    const uint32_t named = a.Zeros(16);
    a.Ref(named, a.Text("door"));
    a.Word(named + 4, 1);
    a.Ref(named + 8, a.Text("light"));
    a.Word(named + 12, 2);

    // The collision tree: one branch splitting x at 0, two leaves of six triangles.
    std::vector<uint32_t> triangles;
    // Four words a triangle: its three corner numbers and then its own number. Triangle 1 becomes
    // 0, 3, 2, 1.
    for (uint32_t t = 0; t < 12; ++t)
        triangles.insert(triangles.end(), {indices[3 * t], indices[3 * t + 1], indices[3 * t + 2], t});
    std::vector<float> corners;
    // Collision takes bare positions, so only the first three of each vertex's eight floats are
    // copied. The order is kept, which lets the triangles use the mesh's corner numbers unchanged.
    for (size_t v = 0; v < 8; ++v)
        corners.insert(corners.end(), {vertices[v * 8], vertices[v * 8 + 1], vertices[v * 8 + 2]});
    const uint32_t nodes[18] = {1, 0, 1, 0, 2, 0, 0, 0, 6, 0, 0, 0, 0, 6, 6, 0, 0, 0};
    const uint32_t collision = a.Zeros(48);
    // The bounds here are a low and a high corner, at +0 and +12, not the centre and half extents
    // that Box writes elsewhere.
    for (int i = 0; i < 3; ++i) {
        a.Float(collision + 4 * uint32_t(i), -1.0f);
        a.Float(collision + 12 + 4 * uint32_t(i), 1.0f);
    }
    a.Word(collision + 24, 8);
    a.Ref(collision + 28, a.Add(corners.data(), corners.size() * 4));
    a.Word(collision + 32, 12);
    a.Ref(collision + 36, a.Add(triangles.data(), triangles.size() * 4));
    a.Word(collision + 40, 3);
    a.Ref(collision + 44, a.Add(nodes, sizeof nodes));

    const uint32_t model = a.Zeros(76);
    Box(a, model, 1.0f);
    a.Ref(model + 32, a.Text(waver ? "SampleWaver" : "SampleBox"));
    a.Word(model + 40, 2);
    a.Ref(model + 44, materials);
    a.Word(model + 48, 1);
    a.Ref(model + 52, mesh);
    a.Word(model + 56, 2);
    a.Ref(model + 60, groups);
    a.Word(model + 64, 2);
    a.Ref(model + 68, named);
    a.Ref(model + 72, collision);
    // The root's first word leads to the model; everything else is reached through it, apart from
    // the skeleton and clip.
    a.Ref(0, model);
    if (waver)
        AddWave(a);
    return a.Image();
}

// Turns low and high corners into the centre (+0) and half extents (+16) that Box also uses. The
// level's z range of 0 to 3 gives centre 1.5 and half extent 1.5.
void BoxAt(Area& a, uint32_t at, const float low[3], const float high[3])
{
    for (int i = 0; i < 3; ++i) {
        a.Float(at + 4 * uint32_t(i), (low[i] + high[i]) / 2);
        a.Float(at + 16 + 4 * uint32_t(i), (high[i] - low[i]) / 2);
    }
}

// Packs the level mesh as one model with one mesh and one draw group of three items, one for each
// material. It has no named values and no collision; those words of the model stay zero.
std::vector<uint8_t> SampleLevelModel()
{
    const cLevelMesh m = SampleLevelMesh();

    Area a;
    const char* names[3] = {"LevelGround", "LevelWall", "LevelProp"};
    const uint32_t materials = a.Zeros(44 * 3);
    for (uint32_t i = 0; i < 3; ++i) {
        a.Ref(materials + 44 * i, a.Text(names[i]));
        a.Word(materials + 44 * i + 8, kCastsShadowsFlag);
    }
    // Position, normal, colour (D3DCOLOR) and one texture coordinate.
    const uint8_t elements[] = {0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 2, 0, 1, 0, 0, 0, 0, 0, 4, 0, 5, 0,
                                0, 0, 0, 0, 1, 0, 4, 0, 0xFF, 0, 0, 0, 17, 0, 0, 0};
    // The three lists are joined end to end. They all index the one shared vertex list, so no
    // index needs shifting. The floor's 400 quads give 2400 indices, walls and props 96 each, so
    // the items start at 0, 2400 and 2496.
    std::vector<uint16_t> indices;
    uint32_t firsts[3], counts[3];
    for (uint32_t i = 0; i < 3; ++i) {
        firsts[i] = uint32_t(indices.size());
        counts[i] = uint32_t(m.mIndices[i].size());
        indices.insert(indices.end(), m.mIndices[i].begin(), m.mIndices[i].end());
    }
    const uint32_t mesh = a.Zeros(68);
    BoxAt(a, mesh, m.mLow, m.mHigh);
    a.Ref(mesh + 32, a.Text("SampleLevelMesh"));
    a.Ref(mesh + 48, a.Add(elements, sizeof elements));
    // The vertices are copied as they lie in memory, so the field order and size of
    // cLevelMesh::Vertex are part of the format. A change there needs a matching change to the
    // elements above.
    a.Ref(mesh + 52, a.Add(m.mVertices.data(), m.mVertices.size() * sizeof(cLevelMesh::Vertex)));
    a.Ref(mesh + 56, a.Add(indices.data(), indices.size() * 2, 2));
    a.Word(mesh + 60, uint32_t(m.mVertices.size()));
    a.Word(mesh + 64, uint32_t(indices.size()));

    const uint32_t group = a.Zeros(44);
    BoxAt(a, group, m.mLow, m.mHigh);
    const uint32_t items = a.Zeros(44 * 3);
    for (uint32_t i = 0; i < 3; ++i) {
        // Every item carries the box of the whole mesh, which encloses its own triangles though it
        // is larger than they need.
        BoxAt(a, items + 44 * i, m.mLow, m.mHigh);
        // The item's position doubles as its material number, so names, the mesh's index lists and
        // the items must keep the same order: ground, wall, prop.
        a.Word(items + 44 * i + 32, i);
        a.Word(items + 44 * i + 36, firsts[i]);
        a.Word(items + 44 * i + 40, counts[i]);
    }
    a.Word(group + 36, 3);
    a.Ref(group + 40, items);

    const uint32_t model = a.Zeros(76);
    BoxAt(a, model, m.mLow, m.mHigh);
    a.Ref(model + 32, a.Text("SampleLevel"));
    a.Word(model + 40, 3);
    a.Ref(model + 44, materials);
    a.Word(model + 48, 1);
    a.Ref(model + 52, mesh);
    a.Word(model + 56, 1);
    a.Ref(model + 60, group);
    a.Ref(0, model);
    return a.Image();
}

// 64 x 64 DXT1 with its seven levels: each level's blocks one colour of its own.
std::vector<uint8_t> SampleTexture()
{
    // The DDS magic and header together fill 128 bytes; fields not set below stay zero. The 2048
    // is the byte size of the top level: 16 x 16 blocks of 8 bytes.
    std::vector<uint8_t> out(128, 0);
    const uint32_t header[] = {0x20534444, 124, 0x000A1007, 64, 64, 2048, 0, 7};
    std::memcpy(out.data(), header, sizeof header);
    const uint32_t format[] = {32, 4, 0x31545844};
    std::memcpy(out.data() + 76, format, sizeof format);
    const uint32_t caps = 0x401008;
    std::memcpy(out.data() + 108, &caps, 4);
    static const uint16_t colours[7] = {0xF800, 0x07E0, 0x001F, 0xFFE0, 0xF81F, 0x07FF, 0xFFFF};
    uint32_t side = 64;
    for (uint16_t colour : colours) {
        // Rounding up keeps one whole block for the levels smaller than 4 x 4. Sides 64 down to 1
        // take 256, 64, 16, 4, 1, 1 and 1 blocks, 343 in all, or 2744 bytes after the header.
        const uint32_t blocks = ((side + 3) / 4) * ((side + 3) / 4);
        for (uint32_t b = 0; b < blocks; ++b) {
            // Both end colours are the same and every texel index is 0, so the whole block shows
            // that one colour. The 16-bit colour is stored low byte first.
            const uint8_t block[8] = {uint8_t(colour), uint8_t(colour >> 8), uint8_t(colour), uint8_t(colour >> 8),
                                      0, 0, 0, 0};
            out.insert(out.end(), block, block + 8);
        }
        side = side > 1 ? side / 2 : 1;
    }
    return out;
}

// A floor (two triangles) and a wall (a quad) of two shop materials.
std::string SampleRoom()
{
    // The counts in the text must follow its lines: 6 points, 3 primitives, and a run of 3
    // polygons. Here y is up: the floor lies at y 0 and the wall rises to y 3 at z 0, sharing
    // points 0 and 1. The number in the last brackets picks the material path, so the import
    // yields two geometries.
    return "PGEOMETRY V5\n"
           "NPoints 6 NPrims 3\n"
           "NPointGroups 0 NPrimGroups 0\n"
           "NPointAttrib 0 NVertexAttrib 1 NPrimAttrib 1 NAttrib 0\n"
           "0 0 0 1\n4 0 0 1\n4 0 4 1\n0 0 4 1\n0 3 0 1\n4 3 0 1\n"
           "VertexAttrib\nuv 3 float 0 0 0\n"
           "PrimitiveAttrib\n"
           "shop_materialpath 1 index 2 /shop/levelshop_floor /shop/levelshop_wall\n"
           "Run 3 Poly\n"
           "3 < 0 (0 0 0) 1 (1 0 0) 2 (1 1 0) [0]\n"
           "3 < 0 (0 0 0) 2 (1 1 0) 3 (0 1 0) [0]\n"
           "4 < 0 (0 0 0) 4 (0 1 0) 5 (1 1 0) 1 (1 0 0) [1]\n";
}

// Reads the four back with the game's readers on the headless device.
bool ReadBack(const std::vector<uint8_t>& model, const std::vector<uint8_t>& waver, const std::vector<uint8_t>& texture,
              const std::string& room, const std::vector<uint8_t>& level, std::string& error)
{
    compat::d3d9::ResetConfig();
    if (tz::graphics::Initialize() != 1) {
        error = "no graphics core";
        return false;
    }
    tz::graphics::DeviceSettings settings{};
    settings.InitForResolution(4);
    if (tz::graphics::CreateDevice(settings) != 1) {
        error = "no headless device";
        return false;
    }
    // From here a failure only clears ok instead of returning, so each object is still released
    // and the graphics core shut down. Later checks are skipped once ok is false, which keeps the
    // first error message.
    bool ok = true;
    auto* asset = new cGameModelAsset;
    asset->AddRef();
    if (!GameModelReader::ReadGameModelImage(model.data(), model.size(), *asset, {}) || !asset->mModel ||
        asset->mModel->mTotalItemCount != 2 || !asset->mCollision) {
        error = "the sample model does not read back";
        ok = false;
    }
    asset->Release();
    auto* scenery = new cGameModelAsset;
    scenery->AddRef();
    if (ok && (!GameModelReader::ReadGameModelImage(level.data(), level.size(), *scenery, {}) || !scenery->mModel ||
               scenery->mModel->mTotalItemCount != 3)) {
        error = "the sample level model does not read back";
        ok = false;
    }
    scenery->Release();
    auto* waving = new cGameModelAsset;
    waving->AddRef();
    if (ok && (!GameModelReader::ReadGameModelImage(waver.data(), waver.size(), *waving, {}) || !waving->mModel ||
               waving->mModel->mTotalItemCount != 2)) {
        error = "the sample animated model does not read back";
        ok = false;
    }
    // The animation is built only after the model has read back, so it never starts from an asset
    // whose reading failed. It is released before the asset it was made from.
    if (ok) {
        auto* animation = new Animation(waving);
        animation->AddRef();
        if (!animation->HasData() || animation->GetNodeCount() != 3 || animation->GetClipCount() != 1 ||
            animation->GetTrackCount(0) != 4) {
            error = "the sample animated model's animation does not read back";
            ok = false;
        }
        animation->Release();
    }
    waving->Release();
    // The stream reads a copy, so the bytes that main writes out afterwards are the ones
    // SampleTexture made.
    std::vector<uint8_t> ddsBytes = texture;
    Zo::IO::MemoryStream dds(ddsBytes.data(), uint32_t(ddsBytes.size()), true, false);
    DdsStaging staging;
    if (ok && (!ReadDdsBuffer(&dds, staging) || staging.mDesc.mMipCount != 7)) {
        error = "the sample texture does not read back";
        ok = false;
    }
    auto* old = new cGameModel;
    old->AddRef();
    // Two geometries are expected from three polygons, because the two floor triangles share a
    // material and the wall has the other.
    if (ok && (!GeometryImport::ImportGeometryText(room.data(), room.size(), *old, {}) || old->mGeometries.size() != 2)) {
        error = "the sample geometry does not import";
        ok = false;
    }
    old->Release();
    tz::graphics::Shutdown();
    return ok;
}

// Replaces any file already there. If the file cannot be opened the stream is already in a failed
// state, the write does nothing and the result is false.
bool WriteFile(const fs::path& path, const void* bytes, size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(bytes), std::streamsize(size));
    return bool(out);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_game_graphics <data folder>\n");
        return 2;
    }
    // Everything is built in memory and read back before the data folder is touched, so an image
    // that fails its check leaves an existing package as it was.
    const std::vector<uint8_t> model = SampleModel(false);
    const std::vector<uint8_t> waver = SampleModel(true);
    const std::vector<uint8_t> texture = SampleTexture();
    const std::string room = SampleRoom();
    const std::vector<uint8_t> level = SampleLevelModel();
    std::string error;
    if (!ReadBack(model, waver, texture, room, level, error)) {
        std::fprintf(stderr, "make_game_graphics: %s\n", error.c_str());
        return 1;
    }
    const fs::path folder = fs::path(argv[1]) / "Graphics";
    std::error_code code;
    // The error is not looked at here: if the folder is missing, the first WriteFile fails and
    // reports it.
    fs::create_directories(folder, code);
    // BuildFilePackage takes its input as files, so these are only temporary. The order matters:
    // the writes below and the package entries pick them by position, for example 3 for
    // SampleWaver.
    const fs::path files[5] = {folder / "SampleBox.bmdl", folder / "SampleTiles.dds", folder / "SampleRoom.geo",
                               folder / "SampleWaver.bmdl", folder / "SampleLevel.bmdl"};
    if (!WriteFile(files[0], model.data(), model.size()) || !WriteFile(files[1], texture.data(), texture.size()) ||
        !WriteFile(files[2], room.data(), room.size()) || !WriteFile(files[3], waver.data(), waver.size()) ||
        !WriteFile(files[4], level.data(), level.size())) {
        std::fprintf(stderr, "make_game_graphics: cannot write into %s\n", folder.string().c_str());
        return 1;
    }
    const uint32_t group = Hash("SampleGraphics");
    const std::vector<cPackedFile> packed = {{files[0].string(), Hash("SampleBox"), kModelType, group},
                                             {files[1].string(), Hash("SampleTiles"), kDdsType, group},
                                             {files[2].string(), Hash("SampleRoom"), kGeometryType, group},
                                             {files[3].string(), Hash("SampleWaver"), kModelType, group},
                                             {files[4].string(), Hash("SampleLevel"), kModelType, group}};
    const bool built = BuildFilePackage(packed, (fs::path(argv[1]) / "SampleGraphics.package").string(), error);
    // The temporary files go whether or not the package was built, and only then is a failure
    // reported. The calls with an error code do not throw, so a file that cannot be removed does
    // not stop the run.
    for (const fs::path& file : files)
        fs::remove(file, code);
    fs::remove(folder / "SampleGraphics.package", code); // where earlier builds wrote it
    fs::remove(folder, code);                            // only when empty
    if (!built) {
        std::fprintf(stderr, "make_game_graphics: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
