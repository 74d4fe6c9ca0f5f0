#pragma once
// Turns code addresses of a crash into function names, source positions and source lines, for
// the crash report program. Answers are cached per address; the images are read once.
// Sources, asked in this order for what is still missing: the module's ELF image (symbol tables
// and DWARF line tables), its debug file found by build-id (<debug folder>/.build-id/xx/
// yyyy.debug, for a stripped module), and a map of the GNU linker beside the module (the module
// path with its extension replaced by ".map"; function names only).

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class cElfImage;
class cLinkerMap;

struct sSymbolLookup
{
    enum : uint32_t
    {
        kSourcePosition = 1, // source file path and line
        kFunction = 2,       // function name and offset from its start
        kSourceText = 4,     // the source lines around the line
        kAddressText = 8,    // "0x%016llx" of the address
        kAll = 15,
    };
    std::string mSourceFile;
    uint32_t mLine = 0;
    std::string mFunction;
    uint64_t mOffset = 0;
    std::string mSourceText;
    std::string mAddressText;
};

class cSymbolEngine
{
public:
    cSymbolEngine();
    ~cSymbolEngine();

    // The image's address (not the loaded one) in the module file; returns the kinds answered.
    uint32_t Lookup(uint32_t kinds, const std::string& modulePath, uint64_t address, sSymbolLookup& result,
                    bool allowQuery = true);

    // The image address of an offset in a numbered section of the module file.
    bool SectionAddressOf(const std::string& modulePath, uint32_t section, uint64_t offset, uint64_t& address);

    void AddSearchFolder(const std::string& folder) { mSearchFolders.push_back(folder); }
    // Folders holding ".build-id/" trees of debug files; /usr/lib/debug unless set.
    void SetDebugFolders(std::vector<std::string> folders) { mDebugFolders = std::move(folders); }
    void SetContextLines(int lines) { mContextLines = lines; }

    // The source lines around line, "> => " before the line itself and ">    " before the others;
    // empty when the file cannot be found. After 64 files that could not be found no further
    // file is searched for.
    std::string ReadSourceLines(const std::string& path, uint32_t line);

    int SourceFilesRead() const { return mSourceFilesRead; }
    int FailedSourceLookups() const { return mFailedSourceLookups; }

private:
    cElfImage* Image(const std::string& path);
    // The debug file of a module whose image has no line table, by its build-id; null when none.
    cElfImage* DebugImage(const std::string& modulePath);
    const cLinkerMap* Map(const std::string& modulePath);

    std::map<std::pair<std::string, uint64_t>, std::pair<uint32_t, sSymbolLookup>> mCache;
    std::map<std::string, std::unique_ptr<cElfImage>> mImages;
    std::map<std::string, std::unique_ptr<cLinkerMap>> mMaps;
    std::vector<std::string> mDebugFolders{"/usr/lib/debug"};
    std::vector<std::string> mSearchFolders;
    int mContextLines = 8;
    int mFailedSourceLookups = 0;
    int mSourceFilesRead = 0;
};
