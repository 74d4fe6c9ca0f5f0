// Asset data: every sample asset of data/default/AssetData/Xml/ loaded from its compiled image
// (file read, fix-up, free) against from its XML source (file read, parse tree, record from
// the tree, free); and the asset data tokenizer against Expat over one 1 MiB file.

#include "data/descriptors/TypeRegistry.h"
#include "simulator/assets/AssetBinary.h"
#include "simulator/assets/AssetCatalog.h"
#include "simulator/assets/AssetFiles.h"
#include "simulator/assets/DataCompile.h"
#include "simulator/assets/ParseTree.h"
#include "simulator/assets/RecordBlockRegistry.h"
#include "simulator/assets/RecordFromTree.h"
#include "simulator/assets/RecordStorage.h"
#include "simulator/assets/XmlLexer.h"
#include "simulator/assets/XmlReader.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"

#include <benchmark/benchmark.h>
#include <expat.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Compares two ways of loading the same assets and two ways of scanning the same text. The first
// call of GetSamples copies the XML tree to a temporary directory, compiles it there and lists
// each source with its image and type hash. Both loading benchmarks then walk that list and free
// every record they make. The scanning pair works on text built once in memory, so no file access
// enters its times.
struct SampleAsset
{
    std::string xml;    // source path
    std::string binary; // image path
    uint32_t type;
};

// A scratch copy of the sample data, compiled once.
struct Samples
{
    Samples()
    {
        // mkdtemp replaces the six X characters in place, so the pattern must be a writable string
        // that ends in them. The slash is added to root because later paths are appended to it
        // directly.
        std::string pattern = (std::filesystem::temp_directory_path() / "qm_bench_XXXXXX").string();
        root = std::string(mkdtemp(pattern.data())) + "/";
        // The copy creates the Xml directory itself but needs its parent to exist.
        std::filesystem::create_directories(root + "AssetData");
        std::filesystem::copy(std::string(QM_SOURCE_DIR) + "/data/default/AssetData/Xml", root + "AssetData/Xml",
                              std::filesystem::copy_options::recursive);
        // The descriptors are set up before the compile, and the images must be written before the
        // benchmarks open the paths listed below.
        OV::InitTypeDescriptors();
        OV::RunDataCompile(std::u16string(root.begin(), root.end()));
        const std::string xmlRoot = root + "AssetData/Xml/";
        for (const auto& entry : std::filesystem::recursive_directory_iterator(xmlRoot))
        {
            if (!entry.is_regular_file())
                continue;
            std::string name = std::filesystem::relative(entry.path(), xmlRoot).string();
            // Cuts the four characters of ".xml", so every regular file under the root is expected
            // to carry that extension.
            name.resize(name.size() - 4);
            // The type is what follows the first dot: "Rare.LootPrefix" gives "LootPrefix". With
            // no dot, find returns npos, adding 1 wraps it to 0, and the whole name is taken as
            // the type. A dot in a subdirectory name would count as the first one, since the name
            // is a relative path.
            const std::string typeName = name.substr(name.find('.') + 1);
            // The name keeps its subdirectories, so an image is looked for at the same relative
            // place under Binary as its source has under Xml.
            assets.push_back({entry.path().string(), root + "AssetData/Binary/" + name + ".bin",
                              Zo::StdC::FNV1HashString8NoCase(typeName.c_str())});
        }
        OV::CreateRecordBlockRegistry();
    }
    ~Samples()
    {
        // The error_code overload reports a failed removal without throwing, which matters in a
        // destructor; the error is then ignored.
        std::error_code error;
        std::filesystem::remove_all(root, error);
    }
    std::string root;
    std::vector<SampleAsset> assets;
};

Samples& GetSamples()
{
    // Built on the first call, which both benchmarks make before their timed loop, so copying and
    // compiling are not measured. It is destroyed at normal program exit, which removes the
    // directory.
    static Samples samples;
    return samples;
}

void BM_LoadSamplesFromImages(benchmark::State& state)
{
    Samples& s = GetSamples();
    std::vector<uint8_t> bytes;
    for (auto _ : state)
        for (const SampleAsset& a : s.assets)
        {
            OV::ReadWholeFile(a.binary, bytes);
            void* record = OV::LoadAssetImage(bytes.data(), bytes.size(), a.type);
            benchmark::DoNotOptimize(record);
            // The free takes the same size and type as the load, so bytes must not be resized
            // between the two calls.
            OV::FreeAssetImage(record, bytes.size(), a.type);
        }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(s.assets.size()));
}
BENCHMARK(BM_LoadSamplesFromImages);

void BM_LoadSamplesFromXml(benchmark::State& state)
{
    Samples& s = GetSamples();
    std::vector<OV::cParseTreeNode*> blocks;
    for (auto _ : state)
        for (const SampleAsset& a : s.assets)
        {
            // The nodes of the previous file have been freed by now, so their pointers must be
            // dropped before the next read.
            blocks.clear();
            OV::ReadXmlFile(a.xml, blocks);
            // A file can yield several top-level blocks; each gets its own record, and its tree is
            // freed only after the record has been built and released.
            for (OV::cParseTreeNode*& block : blocks)
            {
                void* record = OV::CreateRecordFromTree(block, a.type);
                benchmark::DoNotOptimize(record);
                OV::FreeRecord(record);
                OV::FreeParseTree(block);
            }
        }
    // Items are files, not blocks, which keeps the rate comparable with loading from images.
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(s.assets.size()));
}
BENCHMARK(BM_LoadSamplesFromXml);

// About 1 MiB of asset data: records with nested blocks and values.
const std::string& MegabyteOfXml()
{
    static const std::string text = [] {
        std::string t;
        // The size is tested before each append, so the text ends with the first whole record that
        // reaches 1,048,576 bytes and no element is cut. The "&amp;" in each record makes entity
        // handling part of the work.
        for (int i = 0; t.size() < (1u << 20); ++i)
            t += "<LootPrefix>\n  <name>Prefix" + std::to_string(i) +
                 "</name>\n  <weight>1.5</weight>\n  <tags>\n    <_tag>rare</_tag>\n    <_tag>shiny &amp; new</_tag>\n"
                 "  </tags>\n</LootPrefix>\n";
        return t;
    }();
    return text;
}

void BM_TokenizeMegabyte(benchmark::State& state)
{
    const std::string& text = MegabyteOfXml();
    for (auto _ : state)
    {
        OV::cXmlLexer lexer;
        size_t tokens = 0;
        bool ok = lexer.OpenText(text, "bench.xml");
        // The kind is read before the first Advance, so the token present after opening is counted
        // too. A false result from OpenText or Advance also ends the loop.
        while (ok && lexer.Kind() != OV::cXmlLexer::kEnd)
        {
            ++tokens;
            ok = lexer.Advance();
        }
        benchmark::DoNotOptimize(tokens);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_TokenizeMegabyte);

void BM_ExpatMegabyte(benchmark::State& state)
{
    // One root element around the blocks, as Expat wants a single document element.
    const std::string text = "<root>" + MegabyteOfXml() + "</root>";
    size_t events = 0;
    for (auto _ : state)
    {
        // An Expat parser that has been given its final piece cannot take another document without
        // a reset, so each iteration creates one and its setup is part of the time.
        XML_Parser parser = XML_ParserCreate(nullptr);
        XML_SetUserData(parser, &events);
        XML_SetElementHandler(
            parser, [](void* user, const XML_Char*, const XML_Char**) { ++*static_cast<size_t*>(user); },
            [](void* user, const XML_Char*) { ++*static_cast<size_t*>(user); });
        // Expat may report one run of text in several calls, for example around an entity, so
        // events is not comparable with the token count above.
        XML_SetCharacterDataHandler(parser, [](void* user, const XML_Char*, int) { ++*static_cast<size_t*>(user); });
        XML_Parse(parser, text.data(), int(text.size()), 1);
        XML_ParserFree(parser);
    }
    benchmark::DoNotOptimize(events);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_ExpatMegabyte);

} // namespace

BENCHMARK_MAIN();
