// Builds a level's physics package from its text geometry source (the format is described at
// the top of data/default/Physics/Test.Level.txt): the level's cooked triangle mesh under its
// physicsMesh key, one cooked convex hull per hull (group "physics") and one physics instance
// record per instance (type 0x2AE9952D in the key's group), in the 68-byte image form or the
// stream form as the line asks.
//   make_physics_data <geometry source> <package>

#include "ai/physics/PhysXSDKHolder.h"
#include "ai/physics/PhysicsInstance.h"
#include "app/kernel/ResourceKeyText.h"
#include "app/shell/DefaultData.h"
#include "compat/physx/CookedMesh.h"
#include "Core/AxlKernel/io/MemoryStream.h"
#include "Core/AxlKernel/memory/FNV1Hash.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using compat::physx::CookedMesh;
using compat::physx::CookedMeshKind;

namespace {

// The result is always false. Callers in main write "return Fail(...), 1", where the comma
// operator drops it and makes 1 the exit code.
bool Fail(int line, const std::string& what)
{
    std::fprintf(stderr, "make_physics_data: line %d: %s\n", line, what.c_str());
    return false;
}

// Reads count numbers (or, with count 0, every remaining number, a multiple of three).
bool Numbers(std::istringstream& in, size_t count, std::vector<float>& out)
{
    // With a count, reading stops there and the rest of the line stays unread. With count 0 it
    // stops at the end or at the first word that is not a number; 12 values pass as four points,
    // 13 are refused.
    out.clear();
    float value;
    while ((count == 0 || out.size() < count) && in >> value)
        out.push_back(value);
    return count != 0 ? out.size() == count : (!out.empty() && out.size() % 3 == 0);
}

// c holds four corners of x, y, z, in order around the edge. The two triangles share the diagonal
// from corner 0 to corner 2.
void Quad(CookedMesh& mesh, const float* c)
{
    // Taken before the insert, so that it is the index of this quad's first corner. With four
    // vertices already in the mesh, the new indices are 4, 5, 6 and 4, 6, 7.
    const uint32_t base = uint32_t(mesh.VertexCount());
    mesh.vertices.insert(mesh.vertices.end(), c, c + 12);
    for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u})
        mesh.indices.push_back(base + i);
}

// b is a centre followed by half extents: 0 0 1 2 2 1 spans -2 to 2 in x and y and 0 to 2 in z.
// The underside gets no face. The corners of each face run counter-clockwise seen from outside, so
// the triangle normals point outwards; keep that order when changing a face.
void Box(CookedMesh& mesh, const float* b)
{
    const float x0 = b[0] - b[3], x1 = b[0] + b[3], y0 = b[1] - b[4], y1 = b[1] + b[4], z0 = b[2] - b[5],
                z1 = b[2] + b[5];
    const float faces[5][12] = {
        {x0, y0, z1, x1, y0, z1, x1, y1, z1, x0, y1, z1}, // top
        {x0, y0, z0, x1, y0, z0, x1, y0, z1, x0, y0, z1}, // -y
        {x1, y1, z0, x0, y1, z0, x0, y1, z1, x1, y1, z1}, // +y
        {x0, y1, z0, x0, y0, z0, x0, y0, z1, x0, y1, z1}, // -x
        {x1, y0, z0, x1, y1, z0, x1, y1, z1, x1, y0, z1}, // +x
    };
    for (const auto& face : faces)
        Quad(mesh, face);
}

void PutLE(std::vector<uint8_t>& out, uint32_t v)
{
    // Shifting gives the low byte first whatever the host's byte order: 0x0000000F becomes 0F 00
    // 00 00.
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}

void PutLEFloat(std::vector<uint8_t>& out, float f)
{
    uint32_t bits;
    // Copies the bit pattern, where a cast would convert the value: 1.0f becomes 0x3F800000, not
    // 1.
    std::memcpy(&bits, &f, 4);
    PutLE(out, bits);
}

// The 68-byte image: mesh key, flags 0x0F and change count 0, position, scale, rotation rows.
std::vector<uint8_t> InstanceImage(const OV::cPhysicsInstanceRecord& record)
{
    // The size adds up as 12 bytes of key, 4 of flags and count, 12 of position, 4 of scale and 36
    // of rotation. The order of the writes is the layout.
    std::vector<uint8_t> out;
    PutLE(out, record.mMeshKey.mInstance);
    PutLE(out, record.mMeshKey.mType);
    PutLE(out, record.mMeshKey.mGroup);
    // One 32-bit write covers both the flags and the change count.
    PutLE(out, 0x000F);
    for (float v : record.mTransform.mPosition)
        PutLEFloat(out, v);
    PutLEFloat(out, record.mTransform.mScale);
    for (float v : record.mTransform.mRotation.m)
        PutLEFloat(out, v);
    return out;
}

bool WriteFile(const fs::path& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_physics_data <geometry source> <package>\n");
        return 2;
    }
    std::ifstream source(argv[1]);
    if (!source) {
        std::fprintf(stderr, "make_physics_data: cannot read %s\n", argv[1]);
        return 1;
    }
    const uint32_t physicsGroup = Zo::StdC::FNV1HashString8NoCase("physics");
    // Zero fields mean that no level line has been read yet; the checks on mInstance and mGroup
    // below depend on it.
    Zo::ResourceKey levelKey{};
    CookedMesh mesh;
    mesh.kind = CookedMeshKind::TriangleMesh;
    // Filled as hull lines are read, so a hull must stand above the instances that use it. Lookup
    // here is case-sensitive, but the key's hash ignores case, so hull names must differ in more
    // than case.
    std::map<std::string, Zo::ResourceKey> hulls;
    std::vector<std::pair<Zo::ResourceKey, std::vector<uint8_t>>> records;

    std::string text;
    // The count advances in the loop header, so blank and # lines are counted too and messages
    // give the true line in the source.
    for (int line = 1; std::getline(source, text); ++line) {
        std::istringstream in(text);
        std::string word;
        if (!(in >> word) || word[0] == '#')
            continue;
        std::vector<float> n;
        if (word == "level") {
            std::string key;
            if (!(in >> key) || !ResourceKeyFromNarrowString(levelKey, key.c_str(), 0, 0) || levelKey.mInstance == 0)
                return Fail(line, "a level needs its physicsMesh key"), 1;
        } else if (word == "quad") {
            if (!Numbers(in, 12, n))
                return Fail(line, "a quad has four corners"), 1;
            Quad(mesh, n.data());
        } else if (word == "box") {
            if (!Numbers(in, 6, n))
                return Fail(line, "a box has a centre and half extents"), 1;
            Box(mesh, n.data());
        } else if (word == "hull") {
            std::string name;
            // Four points of three coordinates make the minimum of 12 numbers; fewer cannot
            // enclose a volume.
            if (!(in >> name) || !Numbers(in, 0, n) || n.size() < 12)
                return Fail(line, "a hull has a name and at least four points"), 1;
            CookedMesh hull;
            hull.kind = CookedMeshKind::ConvexHull;
            hull.vertices = n;
            const Zo::ResourceKey key{Zo::StdC::FNV1HashString8NoCase(name.c_str()), OV::kPhysXConvexType,
                                      physicsGroup};
            hulls[name] = key;
            records.push_back({key, compat::physx::WriteCookedMesh(hull)});
        } else if (word == "instance") {
            std::string name, form, hull;
            if (!(in >> name >> form >> hull) || !Numbers(in, 4, n) || (form != "image" && form != "stream"))
                return Fail(line, "an instance has a name, a form, a hull, a position and an angle"), 1;
            if (!hulls.count(hull))
                return Fail(line, "unknown hull " + hull), 1;
            // The instance's key takes its group from the level's key, so the level line has to
            // come first. A level key without a group is accepted on its own line but refused once
            // an instance needs it.
            if (levelKey.mGroup == 0)
                return Fail(line, "instances need the level's key, with a group, first"), 1;
            OV::cPhysicsInstanceRecord record;
            record.mMeshKey = hulls[hull];
            record.mTransform.SetPosition(n.data());
            // The angle is in degrees and turns about z: 90 becomes about 1.5708 radians. At 0 the
            // rotation stays as the record was constructed.
            if (n[3] != 0.0f)
                record.mTransform.RotateZ(n[3] * 3.14159265f / 180.0f);
            const Zo::ResourceKey key{Zo::StdC::FNV1HashString8NoCase(name.c_str()), OV::kPhysicsInstanceType,
                                      levelKey.mGroup};
            if (form == "image") {
                records.push_back({key, InstanceImage(record)});
            } else {
                // The buffer is a fixed upper limit for the stream form. It is cut to the stream's
                // position after writing, so its unused tail does not become part of the record.
                std::vector<uint8_t> bytes(256);
                Zo::IO::MemoryStream stream(bytes.data(), uint32_t(bytes.size()), true, false);
                if (!OV::WritePhysicsInstanceRecord(&stream, record))
                    return Fail(line, "the instance record cannot be written"), 1;
                bytes.resize(size_t(stream.GetPosition()));
                records.push_back({key, bytes});
            }
        } else {
            return Fail(line, "unknown word " + word), 1;
        }
    }
    // Hulls and instances alone are not enough: the source needs a level line and at least one
    // quad or box.
    if (levelKey.mInstance == 0 || mesh.indices.empty()) {
        std::fprintf(stderr, "make_physics_data: %s names no level or no triangles\n", argv[1]);
        return 1;
    }
    // The mesh is written only now, because quads and boxes may stand anywhere in the source and
    // all of them add to it.
    records.push_back({levelKey, compat::physx::WriteCookedMesh(mesh)});

    // The package is made from files: each record goes through a scratch file beside it.
    const fs::path package(argv[2]);
    std::error_code error;
    fs::create_directories(package.parent_path(), error);
    const fs::path scratch = package.parent_path() / (package.filename().string() + ".parts");
    fs::create_directories(scratch, error);
    std::vector<cPackedFile> files;
    for (size_t i = 0; i < records.size(); ++i) {
        // The index serves as file name, so records cannot overwrite each other's file even when
        // their keys share an instance. The key itself travels in the files list.
        const fs::path part = scratch / std::to_string(i);
        if (!WriteFile(part, records[i].second)) {
            std::fprintf(stderr, "make_physics_data: cannot write %s\n", part.string().c_str());
            return 1;
        }
        files.push_back({part.string(), records[i].first.mInstance, records[i].first.mType, records[i].first.mGroup});
    }
    std::string message;
    const bool built = BuildFilePackage(files, package.string(), message);
    // The scratch folder is removed before the result is checked, so it goes away whether or not
    // the package was built.
    fs::remove_all(scratch, error);
    if (!built) {
        std::fprintf(stderr, "make_physics_data: %s\n", message.c_str());
        return 1;
    }
    return 0;
}
