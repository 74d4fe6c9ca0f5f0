// Builds the default data folder: copies the text sources and writes the binary package of
// the App property list, the default preferences, the camera settings, the camera lists, the
// editor camera and the placement weights of the editor, made from their property text, the gameplay tuning list's package in the levels folder, and
// the string tables of Locale/<locale>/ in "Locale/<locale>/Text.package" (each "<table>.txt"
// in its text form under the string table type and group, instance = the table's id: the
// name when it is written "0x" and hexadecimal, else its lower-case FNV-1),
// the Lua scripts of Scripts/<folder>/ in "Scripts.package" (type "lua", the folder name's id
// as group and the file name's, without ".lua", as instance), the default material set in
// "Materials.package" (with the shader fragments and generated shaders of
// Materials/Fragments.txt), the audio data of Audio/ in "Audio.package" (each file of
// "Audio.manifest" under the key it names), and the animation state definitions of Animation/
// in "Animation.package" (each "<name>.<type>" file under instance = the name's id, its
// hexadecimal type, and the "animState" group; with them the gait descriptions of
// Animation/Gaits/ ("<name>.gait" under the name's id, the gait type and group 0; "gait4" and
// "gait_robot2" as GAIT images) and the part capabilities of Animation/PartCaps/ (each
// "<name>.txt" under the name's id, the partscaps type and group 0; "partscaps_override" as a
// "pctp" image)), and the editor's sample creature of
// Editor/SampleCreature.crt in "Editor.package" (as XML, and as a binary copy) with the sample
// building of Editor/SampleBuilding.bld (as XML) and the block lists of its four parts, the
// editor's configuration lists of Editor/Config/ in "EditorConfig.package", the stand-in
// faces of the packaged game fonts that Fonts/GameFonts.txt names in "Fonts.package" (type
// 0x027C5CEF, group 0x0248E873, the lower-case FNV-1 of the font's name as instance) with
// the UI's "UITextStyles" style sheet of Fonts/UITextStyles.styles (type 0x0248F226), and,
// given a folder of animation files (written from AnimationFiles/SampleAnimations.json), those
// files in "AnimationFiles.package" (each "<name>.anim" under instance = the name's id, the
// animation type 0xEE17C6AD and group 0), and the small textures of the scene renderers in
// "SceneTextures.package" (rasters and a density-map image, instance = the name's id), and the
// block data of the sample creature's parts from Editor/BlockData/SampleBlockData.txt, each
// part's boxes sampled over its handles into a ".blockdata" record written into
// "Editors_BlockData.package" and as the loose file "BlockData/0x<group>!0x<instance>.blockdata",
// with the hull list and the six GeomInfo lists of Editor/BlockData/ in the same package, and
// the models of the sample creature's and the sample building's parts (SamplePartModels.h)
// as compiled models in "EditorParts.package" under their blocks' keys, and a picture of each loot part that names
// one (a raster under its picture key) in "LootPictures.package", and an icon picture of each
// ability the sample player classes name (a raster under the icon key the HUD asks for) in
// "AbilityIcons.package", and a picture of each paint of the paint palette that names one (a
// raster of its two colours under its picture key) in "PaintPictures.package".
//   make_default_data <source folder> <output folder> [<animation file folder>]

#include "animation/procedural/gait/GaitImage.h"
#include "animation/procedural/gait/GaitLibrary.h"
#include "animation/procedural/parts/PartCapabilities.h"
#include "app/kernel/PropertyList.h"
#include "app/kernel/ResourceKeyText.h"
#include "app/kernel/StringTable.h"
#include "app/shell/DefaultData.h"
#include "app/shell/EditorConfigData.h"
#include "app/shell/ModelDataFactoryStartup.h"
#include "editor/model/files/ModelKinds.h"
#include "bake/blockdata/BlockDataRecord.h"
#include "bake/blockdata/BlockDataStore.h"
#include "graphics/core/materials/DefaultMaterials.h"
#include "tools/make_default_data/SamplePartModels.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::vector<uint8_t> ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The file of path holding the bytes alone; false when they could not all be written.
bool WriteBytes(const fs::path& path, const void* data, size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), std::streamsize(size));
    return bool(out);
}

bool WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes)
{
    return WriteBytes(path, bytes.data(), bytes.size());
}

// The gait descriptions and part capabilities of the animation folder; the ones packed as
// images are written into the staging folder first. False with a message.
bool AddGaitAndPartCapFiles(const fs::path& animation, const fs::path& staging, std::vector<cPackedFile>& out,
                            std::string& message)
{
    std::error_code error;
    const struct
    {
        const char* folder;
        const char* extension;
        uint32_t type;
    } kinds[] = {{"Gaits", ".gait", ProceduralAnim::Gait::kGaitResourceTypeId},
                 {"PartCaps", ".txt", ProceduralAnim::Parts::kPartCapsResourceTypeId}};
    for (const auto& kind : kinds)
    {
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(animation / kind.folder, error))
            if (entry.is_regular_file() && entry.path().extension() == kind.extension)
                files.push_back(entry.path());
        std::sort(files.begin(), files.end());
        for (const fs::path& file : files)
        {
            const std::string name = file.stem().string();
            std::string path = file.string();
            std::vector<uint8_t> image;
            if (name == "gait4" || name == "gait_robot2")
            {
                std::unique_ptr<ProceduralAnim::Gait::GaitSet> set = ProceduralAnim::Gait::ReadGaitSet(ReadBytes(file));
                if (set)
                    image = ProceduralAnim::Gait::BuildGaitImage(*set);
            }
            else if (name == "partscaps_override")
            {
                ProceduralAnim::Parts::PartCapabilities caps([] { return std::vector<std::vector<uint8_t>>{}; });
                if (caps.LoadResource(ReadBytes(file)))
                {
                    caps.FinishLoading();
                    image = ProceduralAnim::Parts::BuildPartCapsImage(caps, caps.GlobalPriority());
                }
            }
            else
            {
                out.push_back({path, Zo::StdC::FNV1HashString8NoCase(name.c_str()), kind.type, 0});
                continue;
            }
            fs::create_directories(staging, error);
            path = (staging / (name + ".image")).string();
            if (image.empty() || !WriteBytes(path, image))
            {
                message = "cannot make the image of Animation/" + std::string(kind.folder) + "/" +
                          file.filename().string();
                return false;
            }
            out.push_back({path, Zo::StdC::FNV1HashString8NoCase(name.c_str()), kind.type, 0});
        }
    }
    return true;
}

void PutLittle(std::string& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(char((v >> (8 * i)) & 0xFF));
}

void PutBig(std::string& out, uint32_t v)
{
    for (int i = 3; i >= 0; --i)
        out.push_back(char((v >> (8 * i)) & 0xFF));
}

// A raster record of one level (raster flags 8, a texture): little-endian words, then the
// level's byte count and bytes.
std::string RasterRecordBytes(uint32_t width, uint32_t height, uint32_t format, const std::vector<uint8_t>& pixels)
{
    std::string out;
    for (uint32_t word : {1u, width, height, 1u, 8u, format, uint32_t(pixels.size())})
        PutLittle(out, word);
    out.append(pixels.begin(), pixels.end());
    return out;
}

// An image-data record: big-endian version 0, width, height, format and byte count, the bytes.
std::string ImageDataBytes(uint32_t width, uint32_t height, uint32_t format, const std::vector<uint8_t>& pixels)
{
    std::string out;
    for (uint32_t word : {0u, width, height, format, uint32_t(pixels.size())})
        PutBig(out, word);
    out.append(pixels.begin(), pixels.end());
    return out;
}

void PutArgb(std::vector<uint8_t>& pixels, size_t at, uint32_t argb)
{
    for (int i = 0; i < 4; ++i)
        pixels[at * 4 + size_t(i)] = uint8_t((argb >> (8 * i)) & 0xFF);
}

// A record of a package written from bytes: its staging file's name, key and bytes.
struct cPackedRecord
{
    std::string mName;
    uint32_t mInstance;
    uint32_t mType;
    uint32_t mGroup;
    std::string mBytes;
};

// Writes the records into "<name>.package" of the output folder, through staging files.
bool BuildRecordPackage(const std::vector<cPackedRecord>& records, const fs::path& output, const std::string& name,
                        std::string& message)
{
    const fs::path staging = output / (name + ".staging");
    std::error_code error;
    fs::create_directories(staging, error);
    std::vector<cPackedFile> files;
    for (const cPackedRecord& record : records) {
        const fs::path path = staging / record.mName;
        if (!WriteBytes(path, record.mBytes.data(), record.mBytes.size())) {
            message = "cannot write " + path.string();
            return false;
        }
        files.push_back({path.string(), record.mInstance, record.mType, record.mGroup});
    }
    const bool ok = BuildFilePackage(files, (output / (name + ".package")).string(), message);
    fs::remove_all(staging, error);
    return ok;
}

// The small textures of the scene renderers: the water's "round_brush" (32 x 32, white with
// an alpha falling off from the centre), the minimap's "nodes" (64 x 64, four 32 x 32 icons:
// a disc, a ring, a square and an arrow), the sample pond's "pond_mask" (256 x 256 L8, an
// ellipse) and the sample meadow's "meadow_density" (a 16 x 16 image: height in alpha, a green
// that darkens across the patch).
bool BuildSceneTexturesPackage(const fs::path& output, std::string& message)
{
    constexpr uint32_t kRasterType = 0x2F4E681Cu, kDensityMapType = 0x03E421EDu;
    constexpr uint32_t kArgb = 21, kL8 = 50, kImage32 = 2;
    struct Entry
    {
        const char* name;
        uint32_t type;
        std::string bytes;
    };
    std::vector<Entry> entries;

    std::vector<uint8_t> brush(32 * 32 * 4);
    for (uint32_t y = 0; y < 32; ++y)
        for (uint32_t x = 0; x < 32; ++x) {
            const double r = std::hypot(double(x) - 15.5, double(y) - 15.5) / 16.0;
            const uint32_t a = r >= 1.0 ? 0u : uint32_t((1.0 - r) * 255.0);
            PutArgb(brush, y * 32 + x, (a << 24) | 0xFFFFFFu);
        }
    entries.push_back({"round_brush", kRasterType, RasterRecordBytes(32, 32, kArgb, brush)});

    std::vector<uint8_t> nodes(64 * 64 * 4);
    for (uint32_t y = 0; y < 64; ++y)
        for (uint32_t x = 0; x < 64; ++x) {
            const uint32_t icon = (y / 32) * 2 + x / 32;
            const double u = double(x % 32) - 15.5, v = double(y % 32) - 15.5, r = std::hypot(u, v);
            bool on = false;
            if (icon == 0)
                on = r < 12.0;
            else if (icon == 1)
                on = r < 13.0 && r > 9.0;
            else if (icon == 2)
                on = std::fabs(u) < 11.0 && std::fabs(v) < 11.0;
            else
                on = v > -13.0 && v < 13.0 && std::fabs(u) < (v + 13.0) * 0.45; // points up
            PutArgb(nodes, y * 64 + x, on ? 0xFFFFFFFFu : 0x00FFFFFFu);
        }
    entries.push_back({"nodes", kRasterType, RasterRecordBytes(64, 64, kArgb, nodes)});

    std::vector<uint8_t> mask(256 * 256);
    for (uint32_t y = 0; y < 256; ++y)
        for (uint32_t x = 0; x < 256; ++x) {
            const double u = (double(x) - 127.5) / 120.0, v = (double(y) - 127.5) / 100.0;
            mask[y * 256 + x] = u * u + v * v <= 1.0 ? 255 : 0;
        }
    entries.push_back({"pond_mask", kRasterType, RasterRecordBytes(256, 256, kL8, mask)});

    std::vector<uint8_t> density(16 * 16 * 4);
    for (uint32_t y = 0; y < 16; ++y)
        for (uint32_t x = 0; x < 16; ++x) {
            const uint32_t height = 255 - x * 8, green = 255 - y * 6;
            PutArgb(density, y * 16 + x, (height << 24) | (0x30u << 16) | (green << 8) | 0x20u);
        }
    entries.push_back({"meadow_density", kDensityMapType, ImageDataBytes(16, 16, kImage32, density)});

    std::vector<cPackedRecord> records;
    for (const Entry& e : entries)
        records.push_back({e.name, Zo::StdC::FNV1HashString8NoCase(e.name), e.type, 0u, e.bytes});
    return BuildRecordPackage(records, output, "SceneTextures", message);
}

// The loot parts' pictures: for each loot part of the asset data that names its picture
// ("<rigblockPngKey>0x<group>!0x<instance>..."), a 32 x 32 colour raster under that group and
// instance: a plate in its part type's colour ("weapon" C04030, "defense" 3070C0, "utility"
// 40A050, others 8060A0; the type's case aside) with a border of 0.6 times it, one texel in
// from the edge, and a light blade (the colour halfway to white) across from the lower left to
// the upper right.
uint32_t LootPictureColour(std::string partType)
{
    std::transform(partType.begin(), partType.end(), partType.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    if (partType == "weapon")
        return 0xC04030u;
    if (partType == "defense")
        return 0x3070C0u;
    if (partType == "utility")
        return 0x40A050u;
    return 0x8060A0u;
}

// The opaque colour taken towardWhite of the way to white, then times f (each channel rounded).
uint32_t PictureShade(uint32_t colour, double f, double towardWhite)
{
    uint32_t out = 0xFF000000u;
    for (int shift : {16, 8, 0}) {
        const double c = double((colour >> shift) & 0xFF);
        out |= uint32_t(std::lround((c + (255.0 - c) * towardWhite) * f)) << shift;
    }
    return out;
}

// A 32 x 32 picture framed as the loot pictures and icons are: a transparent edge, a border of
// 0.6 times the plate one texel in, and inside it the plate, lightened halfway to white where
// mark(x, y) holds.
std::vector<uint8_t> FramedPicture(uint32_t plate, const std::function<bool(uint32_t x, uint32_t y)>& mark)
{
    std::vector<uint8_t> pixels(32 * 32 * 4);
    for (uint32_t y = 0; y < 32; ++y)
        for (uint32_t x = 0; x < 32; ++x) {
            const bool edge = x == 0 || y == 0 || x == 31 || y == 31;
            const bool border = !edge && (x == 1 || y == 1 || x == 30 || y == 30);
            uint32_t argb = 0x00000000u;
            if (border)
                argb = PictureShade(plate, 0.6, 0.0);
            else if (!edge)
                argb = PictureShade(plate, 1.0, mark(x, y) ? 0.5 : 0.0);
            PutArgb(pixels, y * 32 + x, argb);
        }
    return pixels;
}

// A loot part's picture: its colour's plate with a light blade along the rising diagonal.
std::vector<uint8_t> LootPicture(uint32_t colour)
{
    return FramedPicture(colour, [](uint32_t x, uint32_t y) {
        return x >= 6 && x <= 25 && std::abs(int(x) - int(31 - y)) <= 2;
    });
}

// The text of a file (empty when it cannot be read).
std::string FileText(const fs::path& path)
{
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool BuildLootPicturesPackage(const fs::path& source, const fs::path& output, std::string& message)
{
    constexpr uint32_t kRasterType = 0x2F4E681Cu, kArgb = 21;
    std::vector<cPackedRecord> records;
    std::error_code error;
    std::vector<fs::path> parts;
    for (const fs::directory_entry& entry : fs::directory_iterator(source / "AssetData" / "Xml", error))
        if (entry.path().filename().string().find(".LootRigblock.xml") != std::string::npos)
            parts.push_back(entry.path());
    std::sort(parts.begin(), parts.end());
    for (const fs::path& part : parts) {
        const std::string text = FileText(part);
        const auto field = [&text](const std::string& name) {
            const std::string open = "<" + name + ">";
            const size_t at = text.find(open);
            if (at == std::string::npos)
                return std::string();
            const size_t end = text.find('<', at + open.size());
            return text.substr(at + open.size(), end == std::string::npos ? std::string::npos : end - at - open.size());
        };
        const std::string key = field("rigblockPngKey");
        if (key.empty())
            continue;
        Zo::ResourceKey read;
        if (key.find('!') == std::string::npos ||
            !ResourceKeyFromNarrowString(read, key.c_str(), kRasterType, 0)) {
            message = part.filename().string() + ": its picture key \"" + key + "\" is not 0x<group>!0x<instance>";
            return false;
        }
        const uint32_t group = read.mGroup, instance = read.mInstance;
        const std::vector<uint8_t> pixels = LootPicture(LootPictureColour(field("rigblockPartType")));
        records.push_back({part.stem().stem().string(), instance, kRasterType, group,
                           RasterRecordBytes(32, 32, kArgb, pixels)});
    }
    return BuildRecordPackage(records, output, "LootPictures", message);
}

// A paint's picture in its palette cell, 32 x 32: a transparent edge one texel wide, and inside
// it the paint's first colour over its second, rows 1 to 15 the first and rows 16 to 30 the
// second (each channel the colour's share of 255, rounded to the nearest).
std::vector<uint8_t> PaintPicture(const float first[3], const float second[3])
{
    const auto argb = [](const float c[3]) {
        uint32_t out = 0xFF000000u;
        for (int i = 0; i < 3; ++i)
            out |= uint32_t(std::lround(std::clamp(c[i], 0.0f, 1.0f) * 255.0f)) << (16 - 8 * i);
        return out;
    };
    std::vector<uint8_t> pixels(32 * 32 * 4);
    for (uint32_t y = 0; y < 32; ++y)
        for (uint32_t x = 0; x < 32; ++x) {
            const bool edge = x == 0 || y == 0 || x == 31 || y == 31;
            PutArgb(pixels, y * 32 + x, edge ? 0u : argb(y < 16 ? first : second));
        }
    return pixels;
}

// The pictures of the paint palette's paints (Properties/Editor/Palette/Paints/*.txt): each
// paint that names its picture key (key property 0x088EBB26, which the palette page takes as
// its cell's picture) gets the picture of its two colours (colour properties 0x921A7B98 and
// 0x921A7B99) as a raster under that key's instance and group. A colour item (kind 0x17D37D90)
// has one colour, its first: its picture is that colour in both halves.
bool BuildPaintPicturesPackage(const fs::path& source, const fs::path& output, std::string& message)
{
    constexpr uint32_t kRasterType = 0x2F4E681Cu, kArgb = 21;
    constexpr uint32_t kPicture = 0x088EBB26u, kFirst = 0x921A7B98u, kSecond = 0x921A7B99u;
    constexpr uint32_t kKind = 0x02196AD5u, kColourKind = 0x17D37D90u;
    std::error_code error;
    std::vector<fs::path> paints;
    for (const fs::directory_entry& entry :
         fs::directory_iterator(source / "Properties" / "Editor" / "Palette" / "Paints", error))
        if (entry.path().extension() == ".txt")
            paints.push_back(entry.path());
    std::sort(paints.begin(), paints.end());
    std::vector<cPackedRecord> records;
    for (const fs::path& paint : paints) {
        cPropertyList* list = new cPropertyList;
        list->AddRef();
        Zo::ResourceKey picture;
        float first[3], second[3];
        bool ok = ReadPropertyText(paint.string(), *list, message);
        if (ok && cPropertyList::GetKey(list, kPicture, picture)) {
            Zo::ResourceKey kind;
            const bool colourItem = cPropertyList::GetKey(list, kKind, kind) && kind.mInstance == kColourKind;
            ok = cPropertyList::GetColorRGB(list, kFirst, first);
            if (ok && colourItem)
                std::copy(first, first + 3, second);
            else if (ok)
                ok = cPropertyList::GetColorRGB(list, kSecond, second);
            if (!ok)
                message = paint.filename().string() +
                          (colourItem ? ": a colour item with a picture needs its colour"
                                      : ": a paint with a picture needs both its colours");
            else
                records.push_back({paint.stem().string(), picture.mInstance, kRasterType, picture.mGroup,
                                   RasterRecordBytes(32, 32, kArgb, PaintPicture(first, second))});
        }
        list->Release();
        if (!ok)
            return false;
    }
    return BuildRecordPackage(records, output, "PaintPictures", message);
}

// The ability ids a player class names: the instance of each "<...Ability>0x<group>!0x<instance>
// ..." element (the basic ability among them), in the order they stand.
std::vector<uint32_t> ClassAbilityIds(const std::string& text)
{
    std::vector<uint32_t> ids;
    for (size_t at = text.find('<'); at != std::string::npos; at = text.find('<', at + 1)) {
        const size_t close = text.find('>', at);
        if (close == std::string::npos)
            break;
        const std::string name = text.substr(at + 1, close - at - 1);
        if (name.empty() || name[0] == '/' || name.size() < 7 || name.compare(name.size() - 7, 7, "Ability") != 0)
            continue;
        const size_t end = text.find('<', close);
        const std::string key = text.substr(close + 1, end == std::string::npos ? std::string::npos : end - close - 1);
        Zo::ResourceKey read;
        if (key.find('!') != std::string::npos && ResourceKeyFromNarrowString(read, key.c_str(), 0, 0) &&
            read.mInstance != 0)
            ids.push_back(read.mInstance);
    }
    return ids;
}

// The icon id each ability the scripts register gets, by the ability's id (the case-folded FNV-1
// of its name): the number its registration table gives "icon" (decimal or 0x hexadecimal), 0
// (the record's default) when it gives none. The first registration of a name holds.
std::map<uint32_t, uint32_t> AbilityIconIds(const std::vector<std::string>& scripts)
{
    std::map<uint32_t, uint32_t> icons;
    const std::string call = "RegisterAbility(\"";
    for (const std::string& text : scripts)
        for (size_t at = text.find(call); at != std::string::npos; at = text.find(call, at + 1)) {
            const size_t nameStart = at + call.size(), nameEnd = text.find('"', nameStart);
            if (nameEnd == std::string::npos)
                continue;
            const uint32_t id = Zo::StdC::FNV1HashString8NoCase(text.substr(nameStart, nameEnd - nameStart).c_str());
            if (icons.count(id) != 0)
                continue;
            uint32_t& icon = icons[id];
            // The registration's table: from its opening brace to the brace that closes it.
            const size_t open = text.find('{', nameEnd);
            size_t close = open;
            for (int depth = 0; close != std::string::npos && close < text.size(); ++close) {
                depth += text[close] == '{' ? 1 : text[close] == '}' ? -1 : 0;
                if (depth == 0)
                    break;
            }
            if (open == std::string::npos || close >= text.size())
                continue;
            const std::string table = text.substr(open, close - open);
            for (size_t field = table.find("icon"); field != std::string::npos; field = table.find("icon", field + 4)) {
                const bool word = (field == 0 || !std::isalnum(static_cast<unsigned char>(table[field - 1]))) &&
                                  (field + 4 >= table.size() || !std::isalnum(static_cast<unsigned char>(table[field + 4])));
                size_t value = table.find_first_not_of(" \t", field + 4);
                if (!word || value == std::string::npos || table[value] != '=')
                    continue;
                value = table.find_first_not_of(" \t", value + 1);
                if (value != std::string::npos)
                    icon = uint32_t(std::strtoul(table.c_str() + value, nullptr, 0));
                break;
            }
        }
    return icons;
}

// An ability's icon picture, 32 x 32, in the loot pictures' look: a plate of amber C08030 with a
// border of 0.6 times it one texel in from the transparent edge, and a light diamond (the colour
// halfway to white, E0C098) of radius 8 about the middle (|x - 15.5| + |y - 15.5| <= 8).
std::vector<uint8_t> AbilityIconPicture()
{
    return FramedPicture(0xC08030u, [](uint32_t x, uint32_t y) {
        return std::fabs(double(x) - 15.5) + std::fabs(double(y) - 15.5) <= 8.0;
    });
}

// The icons of the abilities the sample player classes (AssetData/Xml/*.PlayerClass.xml) name,
// each under the key the HUD asks the image loader for: the icon id as instance in the icons'
// group 0x099DFB95 (one picture a key). An ability no script registers has no icon.
bool BuildAbilityIconsPackage(const fs::path& source, const fs::path& output, std::string& message)
{
    constexpr uint32_t kRasterType = 0x2F4E681Cu, kArgb = 21, kIconGroup = 0x099DFB95u;
    std::error_code error;
    std::vector<fs::path> classes, scriptFiles;
    for (const fs::directory_entry& entry : fs::directory_iterator(source / "AssetData" / "Xml", error))
        if (entry.path().filename().string().find(".PlayerClass.xml") != std::string::npos)
            classes.push_back(entry.path());
    for (const fs::directory_entry& entry : fs::directory_iterator(source / "Scripts" / "abilities", error))
        if (entry.path().extension() == ".lua")
            scriptFiles.push_back(entry.path());
    std::sort(classes.begin(), classes.end());
    std::sort(scriptFiles.begin(), scriptFiles.end());
    std::vector<std::string> scripts;
    for (const fs::path& script : scriptFiles)
        scripts.push_back(FileText(script));
    const std::map<uint32_t, uint32_t> abilityIcons = AbilityIconIds(scripts);
    const std::string iconBytes = RasterRecordBytes(32, 32, kArgb, AbilityIconPicture());
    std::vector<cPackedRecord> records;
    std::vector<uint32_t> icons;
    for (const fs::path& playerClass : classes)
        for (const uint32_t ability : ClassAbilityIds(FileText(playerClass))) {
            const auto found = abilityIcons.find(ability);
            if (found == abilityIcons.end() || std::find(icons.begin(), icons.end(), found->second) != icons.end())
                continue;
            const uint32_t icon = found->second;
            icons.push_back(icon);
            char name[32];
            std::snprintf(name, sizeof name, "icon_%08x", icon);
            records.push_back({name, icon, kRasterType, kIconGroup, iconBytes});
        }
    return BuildRecordPackage(records, output, "AbilityIcons", message);
}

} // namespace

// One part of the block data source: its box with every handle at 0 and, per handle, how far
// the faces move out at 1.
struct cSampleBlock
{
    uint32_t mGroup = 0;
    uint32_t mInstance = 0;
    BlockData::sBox mRest{};
    std::vector<BlockData::sBox> mGrowth;
};

bool ReadSampleBlocks(const fs::path& path, std::vector<cSampleBlock>& out, std::string& message)
{
    std::ifstream in(path);
    if (!in) {
        message = "cannot read " + path.string();
        return false;
    }
    std::string line;
    int number = 0;
    auto box = [](std::istringstream& words, BlockData::sBox& b) {
        return bool(words >> b.mMin[0] >> b.mMin[1] >> b.mMin[2] >> b.mMax[0] >> b.mMax[1] >> b.mMax[2]);
    };
    while (std::getline(in, line)) {
        ++number;
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        std::string word;
        if (!(words >> word))
            continue;
        const std::string where = path.string() + ":" + std::to_string(number);
        if (word == "part") {
            std::string group, instance;
            cSampleBlock block;
            if (!(words >> group >> instance) || !box(words, block.mRest)) {
                message = where + ": part <group> <instance> <min x y z> <max x y z> expected";
                return false;
            }
            block.mGroup = uint32_t(std::stoul(group, nullptr, 16));
            block.mInstance = uint32_t(std::stoul(instance, nullptr, 16));
            out.push_back(block);
        } else if (word == "grow" && !out.empty()) {
            BlockData::sBox growth{};
            if (!box(words, growth) || out.back().mGrowth.size() >= size_t(BlockData::kMaxHandles)) {
                message = where + ": grow <min x y z> <max x y z> expected, at most 8 a part";
                return false;
            }
            out.back().mGrowth.push_back(growth);
        } else {
            message = where + ": part or grow expected";
            return false;
        }
    }
    return true;
}

// Samples each part on the record writer's grid (each handle at 0, 1/3, 2/3 and 1, the last
// handle fastest), writes the records as loose files and packs them with the lists.
bool BuildBlockDataPackage(const fs::path& folder, const fs::path& output, std::string& message)
{
    std::vector<cSampleBlock> blocks;
    if (!ReadSampleBlocks(folder / "SampleBlockData.txt", blocks, message))
        return false;
    std::error_code error;
    const fs::path loose = output / "BlockData";
    fs::create_directories(loose, error);
    std::vector<cPackedFile> files;
    for (const cSampleBlock& block : blocks) {
        const int32_t handles = int32_t(block.mGrowth.size());
        size_t combinations = 1;
        for (int32_t i = 0; i < handles; ++i)
            combinations *= size_t(BlockData::kWriterSteps);
        std::vector<BlockData::sBox> boxes;
        for (size_t c = 0; c < combinations; ++c) {
            BlockData::sBox b = block.mRest;
            size_t rest = c;
            for (int32_t i = handles - 1; i >= 0; --i) {
                const float value = float(rest % size_t(BlockData::kWriterSteps)) / float(BlockData::kWriterSteps - 1);
                rest /= size_t(BlockData::kWriterSteps);
                for (int axis = 0; axis < 3; ++axis) {
                    b.mMin[axis] -= block.mGrowth[size_t(i)].mMin[axis] * value;
                    b.mMax[axis] += block.mGrowth[size_t(i)].mMax[axis] * value;
                }
            }
            boxes.push_back(b);
        }
        const std::vector<uint8_t> record = BlockData::BuildBlockDataRecord(boxes, handles);
        if (record.empty()) {
            message = "the block data of a sample part has an empty box";
            return false;
        }
        char name[64];
        std::snprintf(name, sizeof(name), "0x%08x!0x%08x.blockdata", block.mGroup, block.mInstance);
        if (!WriteBytes(loose / name, record)) {
            message = "cannot write " + (loose / name).string();
            return false;
        }
        files.push_back({(loose / name).string(), block.mInstance, BlockData::kTypeId, block.mGroup});
    }
    const std::vector<cPackedPropertyList> lists = {
        {(folder / "SampleHullGroup.txt").string(), 0x7B1C0100u, BlockData::kHullGroup},
        {(folder / "SampleHulls.txt").string(), 0x7B1C0101u, BlockData::kHullGroup},
        {(folder / "GeomInfoCell.txt").string(), BlockData::kGeomInfoInstance, BlockData::kGeomInfoGroup},
        {(folder / "GeomInfoCreature.txt").string(), BlockData::kGeomInfoInstance, BlockData::kGeomInfoGroup + 0x10000u},
        {(folder / "GeomInfoBuilding.txt").string(), BlockData::kGeomInfoInstance, BlockData::kGeomInfoGroup + 0x20000u},
        {(folder / "GeomInfoVehicle.txt").string(), BlockData::kGeomInfoInstance, BlockData::kGeomInfoGroup + 0x30000u},
        {(folder / "GeomInfoSpaceCraft.txt").string(), BlockData::kGeomInfoInstance, BlockData::kGeomInfoGroup + 0x40000u},
        {(folder / "GeomInfoFlora.txt").string(), BlockData::kGeomInfoInstance, BlockData::kGeomInfoGroup + 0x50000u},
    };
    return BuildFilePackage(files, (output / "Editors_BlockData.package").string(), message, lists);
}

int main(int argc, char** argv)
{
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: make_default_data <source folder> <output folder> [<animation file folder>]\n");
        return 2;
    }
    fs::path source(argv[1]);
    fs::path output(argv[2]);
    std::error_code error;
    fs::create_directories(output, error);
    for (const char* part : {"Config", "QuillmoorData.marker"}) {
        fs::copy(source / part, output / part, fs::copy_options::recursive | fs::copy_options::overwrite_existing,
                 error);
        if (error) {
            std::fprintf(stderr, "make_default_data: cannot copy %s: %s\n", part, error.message().c_str());
            return 1;
        }
    }
    std::string message;
    // The camera settings list (instance 0x83DF93AB, group 0x3B01D7F6) and the camera lists
    // of the game, keyframe, overview and inspect cameras (group 0x40410100).
    const std::vector<cPackedPropertyList> settings = {
        {(source / "Properties/CameraSettings.txt").string(), 0x83DF93ABu, 0x3B01D7F6u},
        {(source / "Properties/Cameras/GameCamera.txt").string(), 0x06DE3415u, 0x40410100u},
        {(source / "Properties/Cameras/KeyframeCamera.txt").string(), 0x088ACA0Au, 0x40410100u},
        {(source / "Properties/Cameras/OverviewCamera.txt").string(), 0x00F47A49u, 0x40410100u},
        {(source / "Properties/Cameras/InspectCamera.txt").string(), 0x0A31E31Bu, 0x40410100u},
        // The editor camera, and the placement weights of the limb drag tool (group 0x40606500):
        // one list per chain node kind and the blend list of kind 1.
        {(source / "Properties/Editor/EditorCamera.txt").string(), 0x2678728Bu, 0x40410100u},
        {(source / "Properties/Editor/PlacementWeightsEnd.txt").string(), 0xC6064659u, 0x40606500u},
        {(source / "Properties/Editor/PlacementWeightsJoint.txt").string(), 0x29B23B97u, 0x40606500u},
        {(source / "Properties/Editor/PlacementWeightsNearEnd.txt").string(), 0x34D61CCDu, 0x40606500u},
        {(source / "Properties/Editor/PlacementWeightsEndBlend.txt").string(), 0x14E0BE29u, 0x40606500u},
        // The spine tuning of the editor's spine chain (group 0x40600100).
        {(source / "Properties/Editor/SpineTuning.txt").string(), 0xBEF6F201u, 0x40600100u},
        // The animal creature's model-type configuration (group 0x40600100).
        {(source / "Properties/Editor/AnimalCreature.txt").string(), 0x465C50BAu, 0x40600100u},
        // The creature editor's parts palette: its definition (and the game's), its page list,
        // two pages and the item lists of the pages; the paint palette's definition.
        {(source / "Properties/Editor/Palette/BuildPalette.txt").string(), 0x4A0B0001u, 0x406B7000u},
        {(source / "Properties/Editor/Palette/GamePartsPalette.txt").string(), 0x0A11E001u, 0x40000000u},
        {(source / "Properties/Editor/Palette/PaintPalette.txt").string(), 0x4A0B0002u, 0x406B7000u},
        {(source / "Properties/Editor/Palette/BuildPalettePages.txt").string(), 0x4A0B6001u, 0x406B6B01u},
        {(source / "Properties/Editor/Palette/PageTrunk.txt").string(), 0x4A0B2001u, 0x406B7101u},
        {(source / "Properties/Editor/Palette/PageLimbs.txt").string(), 0x4A0B2002u, 0x406B7101u},
        {(source / "Properties/Editor/Palette/ItemsTrunk.txt").string(), 0x4A0B3001u, 0x406B6D01u},
        {(source / "Properties/Editor/Palette/ItemsLimbs.txt").string(), 0x4A0B3002u, 0x406B6D01u},
        // The paint palette's page list, its page of three paints, the page's item list and the
        // paints (group 0x406A0200).
        {(source / "Properties/Editor/Palette/PaintPalettePages.txt").string(), 0x4A0B6002u, 0x406B6B02u},
        {(source / "Properties/Editor/Palette/PagePaints.txt").string(), 0x4A0B2003u, 0x406B7102u},
        {(source / "Properties/Editor/Palette/ItemsPaints.txt").string(), 0x4A0B3003u, 0x406B6D02u},
        {(source / "Properties/Editor/Palette/Paints/SamplePaint.txt").string(), 0x2E4F6A81u, 0x406A0200u},
        {(source / "Properties/Editor/Palette/Paints/EmberPaint.txt").string(), 0x4A0B4001u, 0x406A0200u},
        {(source / "Properties/Editor/Palette/Paints/SlatePaint.txt").string(), 0x4A0B4002u, 0x406A0200u},
        // The colour items (group 0x406A0200) of the colour sub-palette's page.
        {(source / "Properties/Editor/Palette/Paints/TealColour.txt").string(), 0x4A0B4101u, 0x406A0200u},
        {(source / "Properties/Editor/Palette/Paints/VioletColour.txt").string(), 0x4A0B4102u, 0x406A0200u},
        {(source / "Properties/Editor/Palette/Paints/AmberColour.txt").string(), 0x4A0B4103u, 0x406A0200u},
        // The paint palette's sub-palette: its definition, page list, page and items.
        {(source / "Properties/Editor/Palette/PaintSubPalette.txt").string(), 0x4A0B0003u, 0x406B7000u},
        {(source / "Properties/Editor/Palette/PaintSubPalettePages.txt").string(), 0x4A0B6003u, 0x406B6B03u},
        {(source / "Properties/Editor/Palette/PageSubPaints.txt").string(), 0x4A0B2004u, 0x406B7103u},
        {(source / "Properties/Editor/Palette/ItemsSubPaints.txt").string(), 0x4A0B3004u, 0x406B6D03u},
        // The paint palette's colour sub-palette: its definition, page list, page and items.
        {(source / "Properties/Editor/Palette/PaintColourPalette.txt").string(), 0x4A0B0004u, 0x406B7000u},
        {(source / "Properties/Editor/Palette/PaintColourPalettePages.txt").string(), 0x4A0B6004u, 0x406B6B04u},
        {(source / "Properties/Editor/Palette/PageColours.txt").string(), 0x4A0B2005u, 0x406B7104u},
        {(source / "Properties/Editor/Palette/ItemsColours.txt").string(), 0x4A0B3005u, 0x406B6D04u},
        // The sub-palette's paint template item, the sample creature: its own list names its picture.
        {(source / "Properties/Editor/Palette/Paints/SampleCreatureTemplate.txt").string(), 0x92BEA8A0u, 0x496BFB26u},
        // The paint palette's preview creature: the model its swatch shows (group 0x40606000).
        {(source / "Properties/Editor/Palette/PaintPreview.txt").string(), 0xEF4519FFu, 0x40606000u},
        // The game's creature configuration (group 0x40600100).
        {(source / "Properties/Editor/GameCreature.txt").string(), 0xF86BD1D6u, 0x40600100u},
        // The game configuration's paint palette book.
        {(source / "Properties/Editor/Palette/PaintPaletteBook.txt").string(), 0x4A0BB002u, 0x40600100u},
        // The deform handles' tuning, which the creature configurations name.
        {(source / "Properties/Editor/DeformHandle.txt").string(), 0x4A0B8001u, 0x40600100u},
        // The spine end handles' tuning, which the creature configurations name.
        {(source / "Properties/Editor/SpineEndHandle.txt").string(), 0x4A0B8002u, 0x40600100u},
        // The lighting setups (group 0x40200100): a plain one, a sky one and the sample level's.
        {(source / "Properties/Lighting/PlainLighting.txt").string(), 0x22769207u, 0x40200100u},
        {(source / "Properties/Lighting/SkyLighting.txt").string(), 0x572BA448u, 0x40200100u},
        {(source / "Properties/Lighting/LevelLighting.txt").string(), 0xC93306BDu, 0x40200100u},
        // The ambient-occlusion settings of the bake manager (group 0x40200100): creature and
        // flora skins.
        {(source / "Properties/Bake/CreatureOcclusion.txt").string(), 0xF1CF8A9Du, 0x40200100u},
        {(source / "Properties/Bake/FloraOcclusion.txt").string(), 0xF01F7F52u, 0x40200100u},
        // The default description the registered models' lists inherit: the bakes' sprites.
        {(source / "Properties/Bake/BuiltModels.txt").string(), 0xF5895EAEu, 0x44A7F6AFu},
        // The creature animation runtime's tuning list.
        {(source / "Properties/CreatureAnimTuning.txt").string(), 0x1347BA4Du, 0u},
        // The content-sharing client's time-out, limits and feed requests.
        {(source / "Properties/SeedvaultClient.txt").string(), 0x021D4B8Cu, 0x021403E6u},
        // The rendering config of the toon shading add-on, and a light add-on's config with
        // the four light lists it names.
        {(source / "Properties/Rendering/DefaultRenderingConfig.txt").string(), 0x809744DAu, 0u},
        {(source / "Properties/Rendering/SampleLights.txt").string(), 0xCCC21264u, 0u},
        {(source / "Properties/Rendering/SampleLightPoint.txt").string(), 0xA7777735u, 0u},
        {(source / "Properties/Rendering/SampleLightSpot.txt").string(), 0xF3C9B0D5u, 0u},
        {(source / "Properties/Rendering/SampleLightLine.txt").string(), 0xBCA9DBE7u, 0u},
        {(source / "Properties/Rendering/SampleLightParallel.txt").string(), 0xEF0D3100u, 0u},
        // The paint effects' names, materials and groups.
        {(source / "Properties/Rendering/PaintEffects.txt").string(), 0xA27D8F3Au, 0u},
        // The game UI's settings: the "ui" list.
        {(source / "Properties/UI.txt").string(), 0x5C770DB7u, 0u},
        // The parameters of UI materials without a list of their own ("ui_material_default").
        {(source / "Properties/ui_material_default.txt").string(), 0x598FADF3u, 0u},
        // The settings screen's credits list and its confirmation of an option change.
        {(source / "Properties/UI/Credits.txt").string(), 0x80A8E567u, 0x0463D0B7u},
        {(source / "Properties/UI/ConfirmOptionChange.txt").string(), 0x65ADD164u, 0x490F6945u},
        // The editor's question before its save button saves a changed creation.
        {(source / "Properties/UI/ConfirmSaveCreation.txt").string(), 0x811778DAu, 0x490F6945u},
        // The editor's box when a creation was saved while one of its commands waited.
        {(source / "Properties/UI/EditorCreationSaved.txt").string(), 0x3CC9F2F3u, 0x490F6945u},
        // The editor's other questions and boxes, in its own message box layout: before its
        // reload button reloads the creature; before it is left or the game quits; before it is
        // left with changes not saved; before a dropped creation is loaded, before it goes back
        // to its build mode and before any other command, each with the creation unchanged and
        // changed; and when another creature is asked for while this one is over its budget.
        {(source / "Properties/UI/EditorReloadCreature.txt").string(), 0xD3FB10B5u, 0x490F6945u},
        {(source / "Properties/UI/EditorConfirmLeave.txt").string(), 0xC6BDFCCCu, 0x490F6945u},
        {(source / "Properties/UI/EditorLeaveChanged.txt").string(), 0x8BF4D3F2u, 0x490F6945u},
        {(source / "Properties/UI/EditorLoadCreation.txt").string(), 0xB016B570u, 0x490F6945u},
        {(source / "Properties/UI/EditorBackToBuild.txt").string(), 0x48EE60F0u, 0x490F6945u},
        {(source / "Properties/UI/EditorGoOn.txt").string(), 0x7C1EA6A4u, 0x490F6945u},
        {(source / "Properties/UI/EditorLoadChangedCreation.txt").string(), 0xC2B30789u, 0x490F6945u},
        {(source / "Properties/UI/EditorBackToBuildChanged.txt").string(), 0xEB3BC709u, 0x490F6945u},
        {(source / "Properties/UI/EditorGoOnChanged.txt").string(), 0xEBDC80D5u, 0x490F6945u},
        {(source / "Properties/UI/EditorOverBudgetLeave.txt").string(), 0x4EE2DEE1u, 0x490F6945u},
        // The settings screen's audio defaults.
        {(source / "Properties/UI/AudioDefaults.txt").string(), 0x4483E856u, 0u},
        // The web engine's settings: the resource scheme of the game's own pages.
        {(source / "Properties/WebEngine.txt").string(), 0x9DD4AB9Bu, 0u},
        // The creature editor's hints (group 0x0522DE06): a triggered one, a "normal" one with
        // conditions and a kind-2 one with a target window and an icon in its text.
        {(source / "Properties/Editor/Hints/HintDragPart.txt").string(), 0xB4300B0Fu, 0x0522DE06u},
        {(source / "Properties/Editor/Hints/HintPaintNormal.txt").string(), 0xAF9F69ABu, 0x0522DE06u},
        {(source / "Properties/Editor/Hints/HintPaletteIcon.txt").string(), 0xA8CBA50Cu, 0x0522DE06u},
        // The hints the editor activates by id: a creation it cannot load, a hand or a foot with
        // no limb end to take it, a hand and a foot over a limb end, and a turned part.
        {(source / "Properties/Editor/Hints/HintNoLoading.txt").string(), 0xFFC453C6u, 0x0522DE06u},
        {(source / "Properties/Editor/Hints/HintPlaceLimbEnd.txt").string(), 0x0F49E842u, 0x0522DE06u},
        {(source / "Properties/Editor/Hints/HintPlaceHand.txt").string(), 0x7918A61Cu, 0x0522DE06u},
        {(source / "Properties/Editor/Hints/HintPlaceFoot.txt").string(), 0x25180EF4u, 0x0522DE06u},
        {(source / "Properties/Editor/Hints/HintPartTurned.txt").string(), 0x44F89E14u, 0x0522DE06u},
        // The hints that explain the validation reasons, one per reason, under the reason's
        // text id.
        {(source / "Properties/Editor/Hints/Validation/Reason00.txt").string(), 0x3106FE9Bu, 0x0522DE06u},
        {(source / "Properties/Editor/Hints/Validation/Reason01.txt").string(), 0x53371DFFu, 0x0522DE06u},
        {(source / "Properties/Editor/Hints/Validation/Reason02.txt").string(), 0xD87C7621u, 0x0522DE06u},
        {(source / "Properties/Editor/Hints/Validation/Reason03.txt").string(), 0xCC15F723u, 0x0522DE06u},
        {(source / "Properties/Editor/Hints/Validation/Reason04.txt").string(), 0x6A1E1CCAu, 0x0522DE06u},
        {(source / "Properties/Editor/Hints/Validation/Reason05.txt").string(), 0x74E889BFu, 0x0522DE06u},
        {(source / "Properties/Editor/Hints/Validation/Reason06.txt").string(), 0x8EC0F9B6u, 0x0522DE06u},
        {(source / "Properties/Editor/Hints/Validation/Reason07.txt").string(), 0xF3915F1Au, 0x0522DE06u},
        {(source / "Properties/Editor/Hints/Validation/Reason08.txt").string(), 0xED466ADAu, 0x0522DE06u},
        {(source / "Properties/Editor/Hints/Validation/Reason09.txt").string(), 0x86257FF9u, 0x0522DE06u},
        {(source / "Properties/Editor/Hints/Validation/Reason10.txt").string(), 0x1F83D13Cu, 0x0522DE06u},
        {(source / "Properties/Editor/Hints/Validation/Reason11.txt").string(), 0x4AEE3558u, 0x0522DE06u},
        {(source / "Properties/Editor/Hints/Validation/Reason12.txt").string(), 0x7FD1B365u, 0x0522DE06u},
        {(source / "Properties/Editor/Hints/Validation/Reason13.txt").string(), 0x1CDAA322u, 0x0522DE06u},
        {(source / "Properties/Editor/Hints/Validation/Reason14.txt").string(), 0xB2499A05u, 0x0522DE06u},
        {(source / "Properties/Editor/Hints/Validation/Reason15.txt").string(), 0x129B2CA9u, 0x0522DE06u},
        {(source / "Properties/Editor/Hints/Validation/Reason16.txt").string(), 0x4D523DE8u, 0x0522DE06u},
        {(source / "Properties/Editor/Hints/Validation/Reason17.txt").string(), 0xDAA477B6u, 0x0522DE06u},
        {(source / "Properties/Editor/Hints/Validation/Reason18.txt").string(), 0x90DD7C99u, 0x0522DE06u},
        {(source / "Properties/Editor/Hints/Validation/Reason19.txt").string(), 0x6B242B79u, 0x0522DE06u},
        {(source / "Properties/Editor/Hints/Validation/Reason20.txt").string(), 0xFA14571Du, 0x0522DE06u},
        {(source / "Properties/Editor/Hints/Validation/Reason21.txt").string(), 0x7F35C647u, 0x0522DE06u},
        {(source / "Properties/Editor/Hints/Validation/Reason22.txt").string(), 0x26087483u, 0x0522DE06u},
        {(source / "Properties/Editor/Hints/Validation/Reason23.txt").string(), 0x26087482u, 0x0522DE06u},
        {(source / "Properties/Editor/Hints/Validation/Reason24.txt").string(), 0x26087481u, 0x0522DE06u},
        {(source / "Properties/Editor/Hints/Validation/Reason25.txt").string(), 0x2346FE1Cu, 0x0522DE06u},
        {(source / "Properties/Editor/Hints/Validation/Reason26.txt").string(), 0xA42FC97Du, 0x0522DE06u},
        {(source / "Properties/Editor/Hints/Validation/Reason27.txt").string(), 0x9503176Bu, 0x0522DE06u},
        // The editor's random-name configuration, its swatch rows' tuning and two reaction
        // choices (group 0x40606300).
        {(source / "Properties/Editor/RandomNames.txt").string(), 0x0FD9C1E3u, 0x0461227Du},
        {(source / "Properties/Editor/SwatchTuning.txt").string(), 0x2AB48ADDu, 0x97097E36u},
        {(source / "Properties/Editor/Reactions/ReactionPartAdded.txt").string(), 0x0A11ED11u, 0x40606300u},
        {(source / "Properties/Editor/Reactions/ReactionPainted.txt").string(), 0x0A11ED12u, 0x40606300u},
    };
    if (!BuildAppPropertiesPackage((source / "Properties/AppProperties.txt").string(),
                                   (source / "Properties/Preferences.txt").string(),
                                   (output / kAppPropertiesPackageName).string(), message, settings)) {
        std::fprintf(stderr, "make_default_data: %s\n", message.c_str());
        return 1;
    }
    fs::create_directories(output / "Levels", error);
    if (!BuildPropertyListPackage((source / "Properties/GameplayTuning.txt").string(), kGameplayTuningList,
                                  kGameplayTuningList, (output / kGameplayTuningPackageName).string(), message)) {
        std::fprintf(stderr, "make_default_data: %s\n", message.c_str());
        return 1;
    }
    std::vector<cPackedFile> scripts;
    for (const char* folder : {"lua", "abilities", "modifiers", "behaviors", "luaclient", "popuptip"}) {
        const fs::path dir = source / "Scripts" / folder;
        if (!fs::is_directory(dir, error))
            continue;
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(dir, error))
            if (entry.is_regular_file() && entry.path().extension() == ".lua")
                files.push_back(entry.path());
        std::sort(files.begin(), files.end());
        for (const fs::path& file : files)
            scripts.push_back({file.string(), Zo::StdC::FNV1HashString8NoCase(file.stem().string().c_str()),
                               Zo::StdC::FNV1HashString8NoCase("lua"), Zo::StdC::FNV1HashString8NoCase(folder)});
    }
    if (!BuildFilePackage(scripts, (output / "Scripts.package").string(), message)) {
        std::fprintf(stderr, "make_default_data: %s\n", message.c_str());
        return 1;
    }
    // The string tables of each locale folder.
    if (fs::is_directory(source / "Locale", error))
        for (const auto& locale : fs::directory_iterator(source / "Locale", error)) {
            if (!locale.is_directory())
                continue;
            std::vector<fs::path> files;
            for (const auto& entry : fs::directory_iterator(locale.path(), error))
                if (entry.is_regular_file() && entry.path().extension() == ".txt")
                    files.push_back(entry.path());
            std::sort(files.begin(), files.end());
            std::vector<cPackedFile> tables;
            for (const fs::path& file : files) {
                const std::string name = file.stem().string();
                uint32_t instance = Zo::StdC::FNV1HashString8NoCase(name.c_str());
                if (name.size() > 2 && name.size() <= 10 && name[0] == '0' && (name[1] == 'x' || name[1] == 'X') &&
                    name.find_first_not_of("0123456789abcdefABCDEF", 2) == std::string::npos)
                    instance = uint32_t(std::stoul(name.substr(2), nullptr, 16));
                tables.push_back({file.string(), instance, cStringTable::kTypeId, cStringTable::kGroupId});
            }
            const fs::path folder = output / "Locale" / locale.path().filename();
            fs::create_directories(folder, error);
            if (!tables.empty() && !BuildFilePackage(tables, (folder / "Text.package").string(), message)) {
                std::fprintf(stderr, "make_default_data: %s\n", message.c_str());
                return 1;
            }
        }
    // The audio data: "<file> <instance> <type> <group>" lines (hexadecimal), '#' comments.
    std::vector<cPackedFile> audio;
    std::ifstream manifest(source / "Audio" / "Audio.manifest");
    for (std::string line; std::getline(manifest, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        std::string name;
        uint32_t instance = 0, type = 0, group = 0;
        if (!(fields >> name >> std::hex >> instance >> type >> group) ||
            name.find_first_of("/\\") != std::string::npos) {
            std::fprintf(stderr, "make_default_data: bad line in Audio.manifest: %s\n", line.c_str());
            return 1;
        }
        audio.push_back({(source / "Audio" / name).string(), instance, type, group});
    }
    if (!audio.empty() && !BuildFilePackage(audio, (output / "Audio.package").string(), message)) {
        std::fprintf(stderr, "make_default_data: %s\n", message.c_str());
        return 1;
    }
    // The animation state definitions: "<name>.<8 hexadecimal digits of the type>".
    std::vector<cPackedFile> animation;
    if (fs::is_directory(source / "Animation", error)) {
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(source / "Animation", error))
            if (entry.is_regular_file())
                files.push_back(entry.path());
        std::sort(files.begin(), files.end());
        for (const fs::path& file : files) {
            const std::string extension = file.extension().string();
            uint32_t type = 0;
            if (extension.size() != 9 || std::sscanf(extension.c_str() + 1, "%8x", &type) != 1 ||
                extension.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos) {
                std::fprintf(stderr, "make_default_data: Animation/%s has no type\n", file.filename().string().c_str());
                return 1;
            }
            animation.push_back({file.string(), Zo::StdC::FNV1HashString8NoCase(file.stem().string().c_str()), type,
                                 Zo::StdC::FNV1HashString8NoCase("animState")});
        }
    }
    const fs::path staging = output / ".animation_images";
    if (!AddGaitAndPartCapFiles(source / "Animation", staging, animation, message) ||
        (!animation.empty() && !BuildFilePackage(animation, (output / "Animation.package").string(), message))) {
        std::fprintf(stderr, "make_default_data: %s\n", message.c_str());
        fs::remove_all(staging, error);
        return 1;
    }
    fs::remove_all(staging, error);
    // The animation files: "<name>.anim" under the id of the name (what an animation list's
    // path to it hashes to).
    if (argc == 4) {
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(fs::path(argv[3]), error))
            if (entry.is_regular_file() && entry.path().extension() == ".anim")
                files.push_back(entry.path());
        std::sort(files.begin(), files.end());
        std::vector<cPackedFile> animationFiles;
        for (const fs::path& file : files)
            animationFiles.push_back(
                {file.string(), Zo::StdC::FNV1HashString8NoCase(file.stem().string().c_str()), 0xEE17C6ADu, 0u});
        if (animationFiles.empty() ||
            !BuildFilePackage(animationFiles, (output / "AnimationFiles.package").string(), message)) {
            std::fprintf(stderr, "make_default_data: no animation files package: %s\n", message.c_str());
            return 1;
        }
    }
    // The editor's sample creature, as XML under its kind and as a binary copy, and the sample
    // building, as XML under its kind.
    if (fs::exists(source / "Editor" / "SampleCreature.crt", error) &&
        !BuildEditorSamplePackage((source / "Editor" / "SampleCreature.crt").string(),
                                  (output / "Editor.package").string(), message,
                                  {{(source / "Editor/Blocks/SampleBody.txt").string(), 0x7B1C0001u, 0x40606000u},
                                   {(source / "Editor/Blocks/SampleHead.txt").string(), 0x7B1C0002u, 0x40616000u},
                                   {(source / "Editor/Blocks/SampleTail.txt").string(), 0x7B1C0003u, 0x40626000u},
                                   {(source / "Editor/Blocks/SampleLeg.txt").string(), 0x7B1C0004u, 0x40636000u},
                                   {(source / "Editor/Blocks/SampleFoot.txt").string(), 0x7B1C0005u, 0x40646000u},
                                   {(source / "Editor/Blocks/HandleKnob.txt").string(), kSampleKnob, 0x40606000u},
                                   {(source / "Editor/Blocks/SpineEndArrow.txt").string(), kSampleEndArrow,
                                    0x40606000u},
                                   {(source / "Editor/Blocks/RotationRing.txt").string(), kSampleRotationRing,
                                    0x40606000u},
                                   // The sample building's parts.
                                   {(source / "Editor/Blocks/SampleBuildingWalls.txt").string(), kSampleBuildingWalls,
                                    0x40606000u},
                                   {(source / "Editor/Blocks/SampleBuildingRoof.txt").string(), kSampleBuildingRoof,
                                    0x40616000u},
                                   {(source / "Editor/Blocks/SampleBuildingDoor.txt").string(), kSampleBuildingDoor,
                                    0x40606000u},
                                   {(source / "Editor/Blocks/SampleBuildingChimney.txt").string(),
                                    kSampleBuildingChimney, 0x40606000u}},
                                  // The sample building: a model of parts, not a creature, in a
                                  // building's group (kind 'c', variant 'b'), where the editor's
                                  // saves keep their models and the bake looks for them.
                                  {{(source / "Editor" / "SampleBuilding.bld").string(), "SampleBuilding",
                                    ModelKind::kBuilding, 0x40636200u}})) {
        std::fprintf(stderr, "make_default_data: %s\n", message.c_str());
        return 1;
    }
    // The models of the sample creature's parts (its body's too), under their blocks' keys.
    {
        std::vector<cPackedRecord> models;
        const std::vector<cSamplePartModel> parts = SamplePartModels(message);
        if (parts.empty()) {
            std::fprintf(stderr, "make_default_data: the part models: %s\n", message.c_str());
            return 1;
        }
        for (const cSamplePartModel& model : parts)
            models.push_back({std::string(model.mName) + ".model", model.mInstance, model.mType, model.mGroup,
                              std::string(model.mRecord.begin(), model.mRecord.end())});
        if (!BuildRecordPackage(models, output, "EditorParts", message)) {
            std::fprintf(stderr, "make_default_data: the part models: %s\n", message.c_str());
            return 1;
        }
    }
    // The block data of the sample creature's parts, with its hull list and GeomInfo lists.
    if (fs::exists(source / "Editor" / "BlockData" / "SampleBlockData.txt", error) &&
        !BuildBlockDataPackage(source / "Editor" / "BlockData", output, message)) {
        std::fprintf(stderr, "make_default_data: %s\n", message.c_str());
        return 1;
    }
    // The editor's configuration lists: validation and the animal's palette pages.
    if (!BuildPropertyListPackage(EditorConfigurationLists(source.string()),
                                  (output / kEditorConfigPackageName).string(), message)) {
        std::fprintf(stderr, "make_default_data: %s\n", message.c_str());
        return 1;
    }
    // The name texts of the editor's random names (type 0x024A0E52, group 0x0461227D).
    const std::vector<cPackedFile> names = {
        {(source / "Editor/Names/CreatureSamples.txt").string(), 0x0FD9D001u, 0x024A0E52u, 0x0461227Du},
        {(source / "Editor/Names/CreatureWords.txt").string(), 0x0FD9D002u, 0x024A0E52u, 0x0461227Du},
        {(source / "Editor/Names/PartsFirst.txt").string(), 0x0FD9D003u, 0x024A0E52u, 0x0461227Du},
        {(source / "Editor/Names/PartsSecond.txt").string(), 0x0FD9D004u, 0x024A0E52u, 0x0461227Du},
        {(source / "Editor/Names/PartsThird.txt").string(), 0x0FD9D005u, 0x024A0E52u, 0x0461227Du},
        {(source / "Editor/Names/Blocked.txt").string(), 0x0FD9D006u, 0x024A0E52u, 0x0461227Du},
        {(source / "Editor/Names/Forbidden.txt").string(), 0x0FD9D007u, 0x024A0E52u, 0x0461227Du},
    };
    if (!BuildFilePackage(names, (output / "EditorNames.package").string(), message)) {
        std::fprintf(stderr, "make_default_data: %s\n", message.c_str());
        return 1;
    }
    // The game fonts: "<name> <face file>" lines, '#' comments.
    std::vector<cPackedFile> fonts;
    std::ifstream gameFonts(source / "Fonts" / "GameFonts.txt");
    for (std::string line; std::getline(gameFonts, line);) {
        std::istringstream fields(line);
        std::string name, face;
        if (line.empty() || line[0] == '#' || !(fields >> name >> face))
            continue;
        if (!fs::is_regular_file(face, error)) {
            std::fprintf(stderr, "make_default_data: the face of %s is missing: %s\n", name.c_str(), face.c_str());
            return 1;
        }
        fonts.push_back({face, Zo::StdC::FNV1HashString8NoCase(name.c_str()), 0x027C5CEFu, 0x0248E873u});
    }
    // The UI's "UITextStyles" style sheet (type 0x0248F226, the fonts' group, the lower-case
    // FNV-1 of its name), beside the fonts it draws with.
    if (fs::is_regular_file(source / "Fonts" / "UITextStyles.styles", error))
        fonts.push_back({(source / "Fonts" / "UITextStyles.styles").string(),
                         Zo::StdC::FNV1HashString8NoCase("UITextStyles"), 0x0248F226u, 0x0248E873u});
    if (!fonts.empty() && !BuildFilePackage(fonts, (output / "Fonts.package").string(), message)) {
        std::fprintf(stderr, "make_default_data: %s\n", message.c_str());
        return 1;
    }
    if (!BuildSceneTexturesPackage(output, message)) {
        std::fprintf(stderr, "make_default_data: no scene textures package: %s\n", message.c_str());
        return 1;
    }
    if (!BuildLootPicturesPackage(source, output, message)) {
        std::fprintf(stderr, "make_default_data: no loot pictures package: %s\n", message.c_str());
        return 1;
    }
    if (!BuildAbilityIconsPackage(source, output, message)) {
        std::fprintf(stderr, "make_default_data: no ability icons package: %s\n", message.c_str());
        return 1;
    }
    if (!BuildPaintPicturesPackage(source, output, message)) {
        std::fprintf(stderr, "make_default_data: no paint pictures package: %s\n", message.c_str());
        return 1;
    }
    if (!Materials::BuildDefaultMaterialPackage((output / Materials::kDefaultMaterialPackageName).string(), message,
                                                (source / "Materials" / "Fragments.txt").string())) {
        std::fprintf(stderr, "make_default_data: %s\n", message.c_str());
        return 1;
    }
    return 0;
}
