// Builds the UI package of the data folder: each layout source "<name>.xml" of the layouts
// folder is compiled with the game's layout compiler into a binary layout record (instance =
// the name's id, type 0x250FE9A2), except the layouts named after "--xml", which are kept as
// XML text (type 0xEFBDA3FF) and compile when the program loads them. All records are in the
// group the layout manager's alternate group setting reads (0x40464200).
//
// The package also holds the UI image atlas record: two sample images ("ui_sample_left" and
// "ui_sample_right", png type, the layouts' group) as the halves of one texture
// ("ui_sample_atlas").
//
// Usage: make_ui_data <layouts folder> <output package> [--xml <name>...]

#include "ui/windows/core/LayoutResource.h"
#include "ui/windows/core/LayoutXmlCompiler.h"
#include "ui/windows/core/UILayoutManager.h"
#include "ui/windows/render/UIImageAtlas.h"

#include "app/shell/DefaultData.h"
#include "app/script/xml/TokenIOContext.h"
#include "app/script/xml/TokenStream.h"

#include "Core/AxlKernel/io/MemoryStream.h"
#include "Core/AxlKernel/resources/ResourceKey.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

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
        const uint32_t instance = Zo::HashKeyName(wide);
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
    std::string message;
    const bool ok = BuildFilePackage(records, output.string(), message);
    fs::remove_all(staging, error);
    if (!ok) {
        std::fprintf(stderr, "make_ui_data: %s\n", message.c_str());
        return 1;
    }
    std::printf("make_ui_data: %zu layouts and the image atlas in %s\n", records.size() - 1, output.string().c_str());
    return 0;
}
