// Builds the UI package of the data folder: each layout source "<name>.xml" of the layouts
// folder is compiled with the game's layout compiler into a binary layout record (instance =
// the name's id, or the id a name "<name>.0x<8 hex digits>" ends with; type 0x250FE9A2), except the layouts named after "--xml", which are kept as
// XML text (type 0xEFBDA3FF) and compile when the program loads them. All records are in the
// group the layout manager's alternate group setting reads (0x40464200).
//
// The package also holds the UI image atlas record: two sample images ("ui_sample_left" and
// "ui_sample_right", png type, the layouts' group) as the halves of one texture
// ("ui_sample_atlas"); and the standard cursors as Windows cursor files (type 0x02393756,
// group 0x02393C07, instance the name's id) of this tool's own writer: 32 x 32, 32 bits, an
// arrow with its hot spot at its tip, a cross and an I-beam with theirs at the centre; and the
// Flash movies in the headless kit's text form: the container, the English font movie, the
// screens the front end loads at start, the in-level HUD's match widgets, the game-over screen
// and the two overhead bars; and the web views' HTML pages of the "XHTML" folder beside the
// layouts folder.
//
// Usage: make_ui_data <layouts folder> <output package> [--xml <name>...]

#include "ui/windows/layouts/LayoutResource.h"
#include "ui/windows/layouts/LayoutXmlCompiler.h"
#include "ui/windows/layouts/UILayoutManager.h"
#include "ui/windows/render/UIImageAtlas.h"

#include "compat/flashkit/MovieDefinition.h"

#include "app/resources/PackageDiscovery.h"
#include "app/shell/DefaultData.h"
#include "app/script/xml/TokenIOContext.h"
#include "app/script/xml/TokenStream.h"

#include "Core/AxlKernel/io/MemoryStream.h"
#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "Core/AxlKernel/resources/ResourceKey.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A Windows cursor file of one 32 x 32 image at 32 bits (BMP with its AND mask), little-endian.
std::vector<uint8_t> WriteCursorFile(const std::vector<uint32_t>& argb, uint16_t hotX, uint16_t hotY)
{
    constexpr uint32_t kSide = 32;
    std::vector<uint8_t> out;
    auto u16 = [&out](uint32_t v) { out.push_back(uint8_t(v)), out.push_back(uint8_t(v >> 8)); };
    auto u32 = [&u16](uint32_t v) { u16(v & 0xFFFF), u16(v >> 16); };
    const uint32_t maskBytes = kSide * 4; // one 32-bit row a line
    const uint32_t imageBytes = 40 + kSide * kSide * 4 + maskBytes;
    u16(0), u16(2), u16(1);                                  // directory: a cursor, one image
    out.push_back(uint8_t(kSide)), out.push_back(uint8_t(kSide)), out.push_back(0), out.push_back(0);
    u16(hotX), u16(hotY), u32(imageBytes), u32(6 + 16);     // the entry
    u32(40), u32(kSide), u32(kSide * 2), u16(1), u16(32);   // BITMAPINFOHEADER
    u32(0), u32(kSide * kSide * 4), u32(0), u32(0), u32(0), u32(0);
    for (uint32_t y = 0; y < kSide; ++y)                     // colours, bottom row first
        for (uint32_t x = 0; x < kSide; ++x)
            u32(argb[(kSide - 1 - y) * kSide + x]);
    for (uint32_t y = 0; y < kSide; ++y) {                   // the mask: set where transparent
        uint32_t bits = 0;
        for (uint32_t x = 0; x < kSide; ++x)
            if ((argb[(kSide - 1 - y) * kSide + x] >> 24) == 0)
                bits |= 0x80000000u >> x;
        out.push_back(uint8_t(bits >> 24)), out.push_back(uint8_t(bits >> 16));
        out.push_back(uint8_t(bits >> 8)), out.push_back(uint8_t(bits));
    }
    return out;
}

enum class eShape { kArrow, kCross, kBeam };

std::vector<uint32_t> DrawCursor(eShape shape, uint32_t tint)
{
    std::vector<uint32_t> argb(32 * 32, 0);
    const uint32_t black = 0xFF000000u, body = 0xFF000000u | tint;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            uint32_t& p = argb[size_t(y * 32 + x)];
            switch (shape) {
            case eShape::kArrow:
                if (x <= y && x + y < 30)
                    p = (x == 0 || x == y || x + y == 29) ? black : body;
                break;
            case eShape::kCross:
                if ((x >= 14 && x <= 16 && y >= 4 && y <= 26) || (y >= 14 && y <= 16 && x >= 4 && x <= 26))
                    p = (x == 15 || y == 15) ? body : black;
                break;
            case eShape::kBeam:
                if ((x >= 14 && x <= 16 && y >= 6 && y <= 24) || ((y <= 7 || y >= 23) && y >= 5 && y <= 25 && x >= 11 && x <= 19))
                    p = black;
                break;
            }
        }
    return argb;
}

// The inventory, made with the signed-in screens (placed for a 1024 x 768 screen), in the kit's
// second movie version: the content clip with the owned parts' grid (24 slots in rows of six,
// the page text, the two page arrows and the slots-filled text), the vendor's grid (15 slots in
// rows of five, its header and page controls) and the three DNA counters; a close button and the
// loot tooltip. Each slot shows its part's rarity colour ("updateSlot"), asks the game for the
// part's tooltip while the mouse is over it and selects the part when pressed; the vendor's
// selection is cleared through the root.
std::string InventoryMovie()
{
    std::string text = "QMFX 2\n# Written by make_ui_data: the inventory and the vendor.\nstage 1024 768 30\n"
                       "function clearVendorSelection\n";
    auto rect = [](int width, int height) {
        return "  rect 0 0 " + std::to_string(width) + " " + std::to_string(height) + "\n";
    };
    text += "graphic backdrop\n  fill solid D00A0E16\n" + rect(1024, 768) + "end\n";
    text += "graphic slotUp\n  fill solid FF1C2433\n  stroke 1 FF3C4A60\n" + rect(64, 64) + "end\n";
    text += "graphic slotOver\n  fill solid FF26324A\n  stroke 2 FFE0B030\n" + rect(64, 64) + "end\n";
    text += "graphic gem\n  fill solid FFFFFFFF\n  move 32 10\n  line 54 32\n  line 32 54\n  line 10 32\n  line 32 10\nend\n";
    text += "button slotButton\n  up slotUp\n  over slotOver\n  press OnSlotPress\n  hover OnSlotHover\n"
            "  leave OnSlotLeave\nend\n";
    text += "sprite slot 1\n  place 1 slotButton btn\n  place 2 gem item alpha=0\nend\n";
    for (const char* side : {"Prev", "Next"}) {
        const bool prev = std::string(side) == "Prev";
        for (const char* state : {"Up", "Over"}) {
            text += std::string("graphic arrow") + side + state + "\n  fill solid " +
                    (std::string(state) == "Up" ? "FF1C2433" : "FF26324A") + "\n  stroke 1 FF56657F\n" + rect(32, 32) +
                    "  fill solid FFB8C4D8\n  stroke none\n" +
                    (prev ? "  move 22 8\n  line 22 24\n  line 10 16\n  line 22 8\n"
                          : "  move 10 8\n  line 10 24\n  line 22 16\n  line 10 8\n") +
                    "end\n";
        }
        text += std::string("button arrow") + side + "\n  up arrow" + side + "Up\n  over arrow" + side + "Over\n  press On" +
                side + "\nend\n";
    }
    text += "textfield pageText 100 20\n  font 14 FFB8C4D8 $Body\n  align centre\n  value 1 / 1\nend\n";
    text += "textfield headerText 300 20\n  font 16 FFFFFFFF $Body\nend\n";
    text += "graphic counterPlate\n  fill solid CC141C28\n  stroke 1 FFE0B030\n" + rect(140, 40) + "end\n";
    text += "textfield counterText 132 32\n  font 18 FFF0C840 $Body\n  align centre\n  value 0\nend\n";
    text += "sprite counter 1\n  place 1 counterPlate -\n  place 2 counterText dnaCounterMC x=4 y=8\nend\n";
    struct Grid
    {
        const char* mName;
        int mLeft, mTop, mSlots, mColumns;
    };
    const Grid grids[] = {Grid{"inventoryMC", 40, 80, 24, 6}, Grid{"vendorMC", 560, 80, 15, 5}};
    for (const Grid& grid : grids) {
        const std::string clip = grid.mName;
        const int rows = (grid.mSlots + grid.mColumns - 1) / grid.mColumns;
        const int width = grid.mColumns * 72, height = rows * 72 + 48;
        text += "graphic " + clip + "Panel\n  fill solid CC141C28\n  stroke 2 FF3C4A60\n" + rect(width, height) + "end\n";
        text += "sprite " + clip + "Pager 1\n  place 1 pageText pageNumbers x=0 y=6\nend\n";
        text += "sprite " + clip + "Grid 1\n  place 1 " + clip + "Panel -\n";
        int depth = 2;
        for (int s = 0; s < grid.mSlots; ++s)
            text += "  place " + std::to_string(depth++) + " slot slot" + std::to_string(s) + " x=" +
                    std::to_string(4 + (s % grid.mColumns) * 72) + " y=" + std::to_string(4 + (s / grid.mColumns) * 72) + "\n";
        const int pager = rows * 72 + 8;
        text += "  place " + std::to_string(depth++) + " arrowPrev arrowPaginateMC1 x=0 y=" + std::to_string(pager) + "\n";
        text += "  place " + std::to_string(depth++) + " " + clip + "Pager textPaginateMC x=" +
                std::to_string(width / 2 - 50) + " y=" + std::to_string(pager) + "\n";
        text += "  place " + std::to_string(depth++) + " arrowNext arrowPaginateMC2 x=" + std::to_string(width - 32) +
                " y=" + std::to_string(pager) + "\n";
        text += "  place " + std::to_string(depth++) + " headerText " +
                (clip == "inventoryMC" ? "slotsFilledMC" : "vendorHeaderMC") + " x=0 y=-28\n";
        text += "end\n";
    }
    text += "sprite content 1\n";
    int depth = 1;
    for (const Grid& grid : grids)
        text += "  place " + std::to_string(depth++) + " " + grid.mName + "Grid " + grid.mName + " x=" +
                std::to_string(grid.mLeft) + " y=" + std::to_string(grid.mTop) + "\n";
    for (int i = 1; i <= 3; ++i)
        text += "  place " + std::to_string(depth++) + " counter dnaEmptyMC" + std::to_string(i) + " x=" +
                std::to_string(560 + (i - 1) * 150) + " y=600\n";
    text += "end\n";
    text += "graphic closeUp\n  fill solid FF2A1518\n  stroke 2 FF804040\n" + rect(40, 40) +
            "  stroke 3 FFFFFFFF\n  move 12 12\n  line 28 28\n  move 28 12\n  line 12 28\nend\n";
    text += "graphic closeOver\n  fill solid FF602020\n  stroke 2 FFE06060\n" + rect(40, 40) +
            "  stroke 3 FFFFFFFF\n  move 12 12\n  line 28 28\n  move 28 12\n  line 12 28\nend\n";
    text += "button closeButton\n  up closeUp\n  over closeOver\n  press OnClose\nend\n";
    text += "graphic tipPlate\n  fill solid F0101620\n  stroke 1 FFE0B030\n" + rect(240, 96) + "end\n";
    text += "textfield tipText 228 88\n  font 14 FFFFFFFF $Body\n  wrap\nend\n";
    text += "sprite tip 1\n  place 1 tipPlate -\n  place 2 tipText text x=6 y=4\nend\n";
    text += "sprite root 1\n  place 1 backdrop -\n  place 2 content inventoryContent\n"
            "  place 3 closeButton closeMC x=968 y=16\n  place 4 tip tooltipMC\nend\n";
    text += R"(script
-- The part each slot shows, by the slot's path; -1 or none for an empty slot.
local parts = {}
local gridOf = {inventoryMC = {40, 80}, vendorMC = {560, 80}}
movie.set("tooltipMC", "visible", false)
local function SlotOf(path) return (string.sub(path, -4) == "/btn") and string.sub(path, 1, -5) or path end
function updateSlot(path, index, creature, isNew, equipped, locked, count, colour)
  parts[path] = index
  local shown = type(index) == "number" and index >= 0
  movie.set(path .. "/item", "alpha", shown and 1 or 0)
  if shown and type(colour) == "number" then
    local r = math.floor(colour / 65536) % 256
    local g = math.floor(colour / 256) % 256
    local b = colour % 256
    movie.set(path .. "/item", "mul", r / 255, g / 255, b / 255, 1)
  end
end
function gotoAndStop(path, mode)
  movie.set("inventoryContent/vendorMC", "visible", mode == "vendorMode")
end
function clearVendorSelection() end
function OnSlotHover(path)
  local slot = SlotOf(path)
  local index = parts[slot]
  if type(index) ~= "number" or index < 0 then return end
  local tip = {}
  movie.call("BuildLootTooltip", index, tip, 0)
  local lines = {}
  for _, field in ipairs({"name", "level", "slot", "restriction", "damage", "cost"}) do
    if type(tip[field]) == "string" and tip[field] ~= "" then lines[#lines + 1] = tip[field] end
  end
  if #lines == 0 then return end
  movie.set("tooltipMC/text", "text", table.concat(lines, "\n"))
  -- Beside the slot, on the left of it near the right edge.
  local g = string.sub(slot, 18, 28) == "inventoryMC" and gridOf.inventoryMC or gridOf.vendorMC
  local x = g[1] + movie.get(slot, "x") + 68
  local y = g[2] + movie.get(slot, "y")
  if x > 780 then x = x - 312 end
  movie.set("tooltipMC", "x", x)
  movie.set("tooltipMC", "y", y)
  movie.set("tooltipMC", "visible", true)
end
function OnSlotLeave(path) movie.set("tooltipMC", "visible", false) end
function OnSlotPress(path)
  local slot = SlotOf(path)
  local index = parts[slot]
  if type(index) == "number" and index >= 0 then movie.call("OnItemSelect", index, false, 0) end
end
function OnPrev(path) movie.call("OnPrevPageClicked", string.sub(path, 18, 25) == "vendorMC") end
function OnNext(path) movie.call("OnNextPageClicked", string.sub(path, 18, 25) == "vendorMC") end
function OnClose() movie.call("OnCloseInventoryClicked") end
end script
)";
    return text;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: make_ui_data <layouts folder> <output package> [--xml <name>...]\n");
        return 2;
    }
    const fs::path source = argv[1];
    const fs::path output = argv[2];
    std::set<std::string> keepXml;
    for (int i = 3; i < argc; ++i)
        if (std::string(argv[i]) != "--xml")
            keepXml.insert(argv[i]);

    std::error_code error;
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(source, error))
        if (entry.is_regular_file() && entry.path().extension() == ".xml")
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());

    const fs::path staging = output.parent_path() / "ui_layouts_staging";
    fs::remove_all(staging, error);
    fs::create_directories(staging, error);
    std::vector<cPackedFile> records;
    for (const fs::path& file : files) {
        const std::string name = file.stem().string();
        const std::u16string wide(name.begin(), name.end());
        uint32_t instance = Zo::HashKeyName(wide);
        // "<name>.0x<8 hex digits>" names its instance outright (a layout the program asks for
        // by a fixed id).
        if (const size_t dot = name.rfind(".0x"); dot != std::string::npos && name.size() == dot + 11) {
            const std::string digits = name.substr(dot + 3);
            if (digits.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos)
                instance = uint32_t(std::stoul(digits, nullptr, 16));
        }
        if (keepXml.count(name)) {
            records.push_back({file.string(), instance, Zo::AxlWin::kLayoutXmlType, Zo::AxlWin::kLayoutAlternateGroup});
            continue;
        }
        std::ifstream in(file, std::ios::binary);
        std::vector<char> text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        Zo::IO::MemoryStream stream(text.data(), uint32_t(text.size()), true, false);
        stream.AddRef();
        Zo::Xml::cTokenIOContext context;
        Zo::Xml::cXmlToken* tokens = nullptr;
        std::vector<uint8_t> compiled;
        std::string message;
        if (!Zo::Xml::ReadTokenStream(&stream, tokens, Zo::Xml::kTokenReadSkipBlankText, context) ||
            !Zo::AxlWin::CompileLayoutXml(tokens, compiled, &message)) {
            std::fprintf(stderr, "make_ui_data: %s does not compile: %s\n", file.string().c_str(),
                         message.empty() ? "not well-formed XML" : message.c_str());
            return 1;
        }
        const fs::path binary = staging / (name + ".layout");
        std::ofstream(binary, std::ios::binary)
            .write(reinterpret_cast<const char*>(compiled.data()), std::streamsize(compiled.size()));
        records.push_back({binary.string(), instance, Zo::AxlWin::kLayoutBinaryType, Zo::AxlWin::kLayoutAlternateGroup});
    }
    {
        constexpr uint32_t kPng = 0x2F7D0004u;
        const uint32_t group = Zo::AxlWin::kLayoutGroup;
        const Zo::ResourceKey texture{Zo::HashKeyName(u"ui_sample_atlas"), kPng, group};
        const std::vector<OV::UI::UIImageAtlasEntry> entries = {
            {{Zo::HashKeyName(u"ui_sample_left"), kPng, group}, texture, {0.0f, 0.0f, 0.5f, 1.0f}, 32, 64},
            {{Zo::HashKeyName(u"ui_sample_right"), kPng, group}, texture, {0.5f, 0.0f, 1.0f, 1.0f}, 32, 64},
        };
        const std::vector<uint8_t> atlas = OV::UI::WriteImageAtlasRecord(entries);
        const fs::path file = staging / "image_atlas.bin";
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(atlas.data()), std::streamsize(atlas.size()));
        records.push_back({file.string(), OV::UI::kImageAtlasRecordKey.mInstance, OV::UI::kImageAtlasRecordKey.mType,
                           OV::UI::kImageAtlasRecordKey.mGroup});
    }
    {
        struct Cursor
        {
            std::u16string mName;
            eShape mShape;
            uint32_t mTint;
        };
        std::vector<Cursor> cursors = {
            {u"STD_None", eShape::kArrow, 0xFFFFFF},         {u"STD_Center", eShape::kCross, 0xFFFFFF},
            {u"STD_IBeam", eShape::kBeam, 0xFFFFFF},         {u"cursor_link", eShape::kArrow, 0x80C0FF},
            {u"STD_Help", eShape::kArrow, 0xFFFF80},         {u"STD_SizeNS", eShape::kCross, 0xE0E0E0},
            {u"STD_SizeWE", eShape::kCross, 0xE0E0E0},       {u"STD_SizeNWSE", eShape::kCross, 0xE0E0E0},
            {u"STD_SizeNESW", eShape::kCross, 0xE0E0E0},     {u"STD_SizeAll", eShape::kCross, 0xFFFFFF},
            {u"cursor-dragselect", eShape::kArrow, 0xC0FFC0}, {u"cursor-default", eShape::kArrow, 0xFFFFFF},
            {u"cursor-default-debug", eShape::kArrow, 0xFF8080}, {u"cursor-wait", eShape::kCross, 0xFFD040},
            {u"cursor-active-wait", eShape::kArrow, 0xFFD040}, {u"cursor-magicwand", eShape::kArrow, 0xD0A0FF},
            {u"cursor-paint", eShape::kArrow, 0xA0FFA0},     {u"cursor-eyedropper", eShape::kArrow, 0xA0E0FF},
        };
        for (int i = 1; i <= 9; ++i) {
            const std::u16string digits = {char16_t(u'0' + i / 10), char16_t(u'0' + i % 10)};
            cursors.push_back({u"cursor-default-alpha" + digits, eShape::kArrow, 0xFFFFFF});
            cursors.push_back({u"STD_Center-alpha" + digits, eShape::kCross, 0xFFFFFF});
        }
        for (size_t i = 0; i < cursors.size(); ++i) {
            const bool centred = cursors[i].mShape != eShape::kArrow;
            const std::vector<uint8_t> file = WriteCursorFile(DrawCursor(cursors[i].mShape, cursors[i].mTint),
                                                              centred ? 15 : 0, centred ? 15 : 0);
            const fs::path path = staging / ("cursor" + std::to_string(i) + ".cur");
            std::ofstream(path, std::ios::binary)
                .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
            records.push_back({path.string(), Zo::HashKeyName(cursors[i].mName), 0x02393756u, 0x02393C07u});
        }
        std::printf("make_ui_data: %zu cursors\n", cursors.size());
    }
    {
        // The Flash movies in the headless kit's text form (type "gfx" or "swf", group 0,
        // instance the lower-case FNV-1 of the base name): the English font movie with the two
        // fonts the font map names and the inventory, then every
        // movie source of data/default/UI/Movies (a source replaces a movie of its name).
        struct Movie
        {
            const char* mName;
            uint32_t mType;
            const char* mText;
        };
        const Movie movies[] = {
            {"fonts-en", 0x2870786Fu, "QMFX 1\nfont Zo Pirulen Rg DS\nfont ZoHelveticaNeueLT Com 57 Cn DS\n"},
        };
        std::vector<Movie> all(std::begin(movies), std::end(movies));
        const std::string inventory = InventoryMovie();
        all.push_back({"Inventory", 0x278CF8F2u, inventory.c_str()});
        // The movie sources: each must read as a movie.
        std::vector<fs::path> sources;
        for (const auto& entry : fs::directory_iterator(source.parent_path() / "Movies", error))
            if (entry.is_regular_file() && entry.path().extension() == ".qmfx")
                sources.push_back(entry.path());
        error.clear();
        std::sort(sources.begin(), sources.end());
        std::vector<std::string> sourceNames, sourceTexts;
        sourceNames.reserve(sources.size());
        sourceTexts.reserve(sources.size());
        for (const fs::path& file : sources) {
            std::ifstream in(file, std::ios::binary);
            std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            FlashKit::cMovieDefinition definition;
            std::string problem;
            if (!definition.Parse(text.data(), text.size(), &problem)) {
                std::fprintf(stderr, "make_ui_data: %s is not a movie: %s\n", file.string().c_str(), problem.c_str());
                return 1;
            }
            sourceNames.push_back(file.stem().string());
            sourceTexts.push_back(std::move(text));
        }
        for (size_t i = 0; i < sourceNames.size(); ++i) {
            const Movie movie{sourceNames[i].c_str(), 0x278CF8F2u, sourceTexts[i].c_str()};
            const auto same = std::find_if(all.begin(), all.end(),
                                           [&](const Movie& m) { return sourceNames[i] == m.mName; });
            if (same != all.end())
                *same = movie;
            else
                all.push_back(movie);
        }
        std::printf("make_ui_data: %zu movie sources\n", sourceNames.size());
        for (const Movie& movie : all) {
            const fs::path path = staging / (std::string(movie.mName) + ".movie");
            std::ofstream(path, std::ios::binary).write(movie.mText, std::streamsize(std::strlen(movie.mText)));
            records.push_back({path.string(), Zo::StdC::FNV1HashString8NoCase(movie.mName), movie.mType, 0u});
        }
    }
    {
        // The web views' pages: every "<name>.html" under the UI folder's "XHTML" tree (beside
        // the layouts folder), as type "html", group 0 and the lower-case FNV-1 of the name, the
        // key the resource scheme reads from the last element of a "game:///UI/XHTML/..." URL.
        const fs::path pages = source.parent_path() / "XHTML";
        std::vector<fs::path> found;
        for (auto it = fs::recursive_directory_iterator(pages, error); !error && it != fs::recursive_directory_iterator();
             it.increment(error))
            if (it->is_regular_file() && it->path().extension() == ".html")
                found.push_back(it->path());
        error.clear();
        std::sort(found.begin(), found.end());
        std::set<uint32_t> instances;
        for (const fs::path& page : found) {
            const uint32_t instance = Zo::StdC::FNV1HashString8NoCase(page.stem().string().c_str());
            if (!instances.insert(instance).second) {
                std::fprintf(stderr, "make_ui_data: two pages share the name of %s\n", page.string().c_str());
                return 1;
            }
            records.push_back({page.string(), instance, kHtmlType, 0u});
        }
        std::printf("make_ui_data: %zu web pages\n", found.size());
    }
    std::string message;
    const bool ok = BuildFilePackage(records, output.string(), message);
    fs::remove_all(staging, error);
    if (!ok) {
        std::fprintf(stderr, "make_ui_data: %s\n", message.c_str());
        return 1;
    }
    std::printf("make_ui_data: the layouts, the image atlas, the cursors and the Flash movies in %s\n",
                output.string().c_str());
    return 0;
}
