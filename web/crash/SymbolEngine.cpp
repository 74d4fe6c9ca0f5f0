/*
 * Answers symbol questions for a module path and image address, loading ELF images, debug files
 * and linker maps when first needed. Lookup works out which kinds the cached entry lacks, asks the
 * image, the debug file and the map in turn, and copies out what was requested. Source text
 * depends on a known source position, for which ReadSourceLines searches the disk. Loaded files
 * and failed loads stay recorded for the engine's lifetime.
 */
#include "web/crash/SymbolEngine.h"

#include "web/crash/ElfImage.h"
#include "web/crash/LinkerMap.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

// Counts failures over the whole engine, not per file; successful reads do not use it up.
constexpr int kMaxFailedSourceLookups = 64;

std::string HexAddress(uint64_t address)
{
    char text[24];
    std::snprintf(text, sizeof text, "0x%016llx", static_cast<unsigned long long>(address));
    return text;
}

} // namespace

// The constructor and destructor are defined here because the unique_ptr members need the complete
// cElfImage and cLinkerMap types, which the header only declares.
cSymbolEngine::cSymbolEngine() = default;
cSymbolEngine::~cSymbolEngine() = default;

// Null means the file could not be loaded. That null is stored too, so a bad path is tried once.
// The map owns the image, and as entries are not removed the pointer lasts as long as the engine.
cElfImage* cSymbolEngine::Image(const std::string& path)
{
    auto found = mImages.find(path);
    if (found != mImages.end())
        return found->second.get();
    auto image = std::make_unique<cElfImage>();
    if (!image->Load(path))
        image.reset();
    return mImages.emplace(path, std::move(image)).first->second.get();
}

cElfImage* cSymbolEngine::DebugImage(const std::string& modulePath)
{
    cElfImage* image = Image(modulePath);
    if (!image || image->HasLineTable())
        return nullptr;
    std::string id = image->BuildId();
    // Two characters name the folder and at least two must remain for the file: the id abcdef12
    // leads to .build-id/ab/cdef12.debug.
    if (id.size() < 4)
        return nullptr;
    for (const std::string& folder : mDebugFolders) {
        std::string path = folder + "/.build-id/" + id.substr(0, 2) + "/" + id.substr(2) + ".debug";
        cElfImage* debug = Image(path);
        // A debug file of another build (its build-id differs) would give wrong lines.
        if (debug && debug->BuildId() == id)
            return debug;
    }
    return nullptr;
}

const cLinkerMap* cSymbolEngine::Map(const std::string& modulePath)
{
    auto found = mMaps.find(modulePath);
    if (found != mMaps.end())
        return found->second.get();
    std::unique_ptr<cLinkerMap> map;
    std::filesystem::path path(modulePath);
    // /app/game.so leads to /app/game.map, and a module without an extension gets one added.
    path.replace_extension(".map");
    std::error_code error;
    if (std::filesystem::is_regular_file(path, error)) {
        std::ifstream file(path, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        // A file of another kind, or one that fails to parse, leaves map null; the null is
        // remembered like a missing file.
        if (cLinkerMap::KindOf(path.string(), text) == cLinkerMap::eKind::kGnuMap) {
            map = std::make_unique<cLinkerMap>();
            if (!map->Parse(text))
                map.reset();
        }
    }
    return mMaps.emplace(modulePath, std::move(map)).first->second.get();
}

bool cSymbolEngine::SectionAddressOf(const std::string& modulePath, uint32_t section, uint64_t offset,
                                     uint64_t& address)
{
    cElfImage* image = Image(modulePath);
    return image && image->SectionAddress(section, offset, address);
}

uint32_t cSymbolEngine::Lookup(uint32_t kinds, const std::string& modulePath, uint64_t address,
                               sSymbolLookup& result, bool allowQuery)
{
    // Creates an empty entry on first use. held and entry are references into the cache, so what
    // is found below is kept for the next call with this path and address.
    auto& [held, entry] = mCache[{modulePath, address}];
    if (allowQuery && (held & kinds) != kinds) {
        uint32_t asked = kinds & ~held;
        // Source text cannot be read without a file and line, and a function request fetches the
        // position along with it. Asking for kSourceText alone (4) on a new entry makes asked 5.
        if (asked & sSymbolLookup::kFunction)
            asked |= sSymbolLookup::kSourcePosition;
        if (asked & sSymbolLookup::kSourceText)
            asked |= sSymbolLookup::kSourcePosition;
        cElfImage* image = Image(modulePath);
        cElfImage* debug = DebugImage(modulePath);
        // The module's own image comes first; the debug file fills in just what is still missing.
        // DebugImage gives null for an image that has its own line table.
        for (cElfImage* source : {image, debug}) {
            // A position with an empty file name does not count as an answer, which leaves the
            // debug file its turn.
            if (source && (asked & sSymbolLookup::kSourcePosition) && !(held & sSymbolLookup::kSourcePosition) &&
                source->FindLine(address, entry.mSourceFile, entry.mLine) && !entry.mSourceFile.empty())
                held |= sSymbolLookup::kSourcePosition;
            if (source && (asked & sSymbolLookup::kFunction) && !(held & sSymbolLookup::kFunction) &&
                source->FindFunction(address, entry.mFunction, entry.mOffset))
                held |= sSymbolLookup::kFunction;
        }
        // The map is the last resort for function names, so it is not even opened when an image
        // has supplied one.
        const cLinkerMap* map = (asked & sSymbolLookup::kFunction) && !(held & sSymbolLookup::kFunction) ? Map(modulePath) : nullptr;
        if (map && map->FindFunction(address, entry.mFunction, entry.mOffset))
            held |= sSymbolLookup::kFunction;
        if ((asked & sSymbolLookup::kAddressText) && !(held & sSymbolLookup::kAddressText)) {
            entry.mAddressText = HexAddress(address);
            held |= sSymbolLookup::kAddressText;
        }
        if ((asked & sSymbolLookup::kSourceText) && !(held & sSymbolLookup::kSourceText) &&
            (held & sSymbolLookup::kSourcePosition)) {
            entry.mSourceText = ReadSourceLines(entry.mSourceFile, entry.mLine);
            // Empty text leaves the bit unset, so a later lookup tries again, for instance after a
            // search folder was added.
            if (!entry.mSourceText.empty())
                held |= sSymbolLookup::kSourceText;
        }
    }
    // Kinds fetched along the way stay in the cache but are not reported: the caller gets bits and
    // fields just for what it asked.
    uint32_t answered = held & kinds;
    result = sSymbolLookup();
    if (answered & sSymbolLookup::kSourcePosition) {
        result.mSourceFile = entry.mSourceFile;
        result.mLine = entry.mLine;
    }
    if (answered & sSymbolLookup::kFunction) {
        result.mFunction = entry.mFunction;
        result.mOffset = entry.mOffset;
    }
    if (answered & sSymbolLookup::kSourceText)
        result.mSourceText = entry.mSourceText;
    if (answered & sSymbolLookup::kAddressText)
        result.mAddressText = entry.mAddressText;
    return answered;
}

std::string cSymbolEngine::ReadSourceLines(const std::string& path, uint32_t line)
{
    if (mFailedSourceLookups >= kMaxFailedSourceLookups || path.empty())
        return {};
    namespace fs = std::filesystem;
    std::error_code error;
    fs::path found;
    if (fs::is_regular_file(path, error)) {
        found = path;
    } else {
        // Join each search folder with ever shorter trailing parts of the path.
        fs::path relative = fs::path(path).relative_path();
        // Dropping the root matters, because joining an absolute path would replace the folder.
        // For /build/src/a.cpp and folder /home/s the candidates are /home/s/build/src/a.cpp,
        // /home/s/src/a.cpp and /home/s/a.cpp; the longest match wins within a folder, and earlier
        // folders win over later ones.
        std::vector<fs::path> parts(relative.begin(), relative.end());
        for (const std::string& folder : mSearchFolders) {
            for (size_t skip = 0; skip < parts.size() && found.empty(); ++skip) {
                fs::path candidate(folder);
                for (size_t i = skip; i < parts.size(); ++i)
                    candidate /= parts[i];
                if (fs::is_regular_file(candidate, error))
                    found = candidate;
            }
            if (!found.empty())
                break;
        }
    }
    std::ifstream file;
    if (!found.empty())
        file.open(found, std::ios::binary);
    // A file that was found but cannot be opened counts as a failed lookup too.
    if (!file.is_open() || !file) {
        ++mFailedSourceLookups;
        return {};
    }
    ++mSourceFilesRead;
    int64_t first = static_cast<int64_t>(line) - mContextLines / 2;
    int64_t last = static_cast<int64_t>(line) + mContextLines / 2;
    std::string text, row;
    for (int64_t number = 1; number <= last && std::getline(file, row); ++number) {
        if (number < first)
            continue;
        // Sources with CR LF ends would otherwise get a doubled CR, as the row is written with its
        // own line end.
        if (!row.empty() && row.back() == '\r')
            row.pop_back();
        text += (number == static_cast<int64_t>(line) ? "> => " : ">    ") + row + "\r\n";
    }
    return text;
}
