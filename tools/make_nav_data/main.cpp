// Builds a level's nav-mesh package from its text geometry source (the quads and boxes of
// data/default/Physics/Test.Level.txt; hulls and instances are not walked on): one nav-mesh
// record (type 0x1999AE0B) under the given key, with one layer per agent radius of the
// navigation tuning's layers, in their order.
//   make_nav_data <geometry source> <navigation tuning xml> <navMesh key> <package>

#include "ai/navigation/LevelGeometryText.h"
#include "app/kernel/ResourceKeyText.h"
#include "app/shell/DefaultData.h"
#include "compat/navpower/NavMeshRecord.h"
#include "compat/navpower/navpower.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
namespace np = compat::navpower;

namespace {

// The result of ok comes from the file stream, not the string stream. A file that cannot be opened
// gives false, while an empty one gives true with an empty string.
std::string ReadAll(const char* path, bool& ok)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    ok = bool(in);
    return text.str();
}

// The <agentRadius> values of the tuning's layers, in order.
std::vector<float> AgentRadii(const std::string& xml)
{
    std::vector<float> radii;
    const std::string open = "<agentRadius>";
    // The tag is matched as plain text, so it must be spelled exactly and carry no attributes.
    // std::stof stops at the first character that cannot continue the number: "0.5</agentRadius>"
    // gives 0.5. It throws when no number follows the tag.
    for (size_t at = xml.find(open); at != std::string::npos; at = xml.find(open, at + 1))
        radii.push_back(std::stof(xml.substr(at + open.size())));
    return radii;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: make_nav_data <geometry source> <navigation tuning xml> <navMesh key> <package>\n");
        return 2;
    }
    bool ok = false;
    const std::string source = ReadAll(argv[1], ok);
    if (!ok) {
        std::fprintf(stderr, "make_nav_data: cannot read %s\n", argv[1]);
        return 1;
    }
    const std::string tuning = ReadAll(argv[2], ok);
    // An unreadable tuning file and one without any radius both end as an empty list, so the check
    // below covers the two cases with one message.
    const std::vector<float> radii = ok ? AgentRadii(tuning) : std::vector<float>{};
    if (radii.empty()) {
        std::fprintf(stderr, "make_nav_data: %s gives no layer radius\n", argv[2]);
        return 1;
    }
    Zo::ResourceKey key{};
    // A key that parses is still refused when it names another resource type, because key.mType is
    // stored with the record in the package.
    if (!ResourceKeyFromNarrowString(key, argv[3], 0, 0) || key.mType != np::kNavMeshResourceType) {
        std::fprintf(stderr, "make_nav_data: %s is no nav-mesh key\n", argv[3]);
        return 1;
    }
    np::NavMeshGeometry geometry;
    std::string error;
    if (!Navigation::ReadLevelGeometryText(source, geometry, error)) {
        std::fprintf(stderr, "make_nav_data: %s\n", error.c_str());
        return 1;
    }
    std::vector<np::NavMeshLayerSettings> layers;
    for (float radius : radii) {
        // Only the radius is set here; the other settings keep what the type gives them.
        np::NavMeshLayerSettings layer;
        layer.radius = radius;
        layers.push_back(layer);
    }
    const std::vector<uint8_t> record = np::BuildNavMeshRecord(geometry, layers, error);
    if (record.empty()) {
        std::fprintf(stderr, "make_nav_data: %s\n", error.c_str());
        return 1;
    }
    const fs::path package(argv[4]);
    std::error_code fsError;
    // The error code is not examined: a folder that could not be made shows up when the record
    // file fails to open. A bare file name has an empty parent path, and the files then go to the
    // current folder.
    fs::create_directories(package.parent_path(), fsError);
    const fs::path part = package.parent_path() / (package.filename().string() + ".record");
    {
        // The enclosing block closes the stream, so the bytes are flushed before BuildFilePackage
        // is given the path.
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(record.data()), std::streamsize(record.size()));
        if (!out) {
            std::fprintf(stderr, "make_nav_data: cannot write %s\n", part.string().c_str());
            return 1;
        }
    }
    const bool built = BuildFilePackage({{part.string(), key.mInstance, key.mType, key.mGroup}}, package.string(), error);
    // Removing comes before the check of built, so the intermediate record file goes away after a
    // failed build too.
    fs::remove(part, fsError);
    if (!built) {
        std::fprintf(stderr, "make_nav_data: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
