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
        // fonts the font map names, then every movie source of data/default/UI/Movies (a source
        // replaces a movie of its name).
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
