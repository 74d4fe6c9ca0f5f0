// Fuzz target: URL paths mapped to files under a document root, in a small temporary tree
// with a link that leads out of the root and a sibling sharing the root's name as a prefix.
// A mapped path must lie textually below the root with no "." or ".." segment, and the root
// check must refuse whatever resolves outside the root.
#include "AxlNetwork/HTTPServer/AppHTTPServer.h"
#include "Core/AxlKernel/tests/ScratchDirectory.h"
#include "Core/AxlKernel/text/TextEncoding.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

struct Tree
{
    Tree()
    {
        namespace fs = std::filesystem;
        base = Zo::Test::MakeTemporaryFolder("qm_url_path_");
        root = base + "/docs";
        fs::create_directories(root + "/sub");
        fs::create_directories(base + "/docs-private");
        std::ofstream(root + "/a.txt") << "a";
        std::ofstream(base + "/docs-private/secret.txt") << "s";
        fs::create_directory_symlink(base + "/docs-private", root + "/link");
        fs::create_directory_symlink(base, root + "/up");
        server = new AppHTTPServer();
        server->AddRef();
        server->SetDocumentRoot(ConvertToString16(root.c_str()).c_str());
        char resolved[PATH_MAX];
        realRoot = realpath(root.c_str(), resolved) ? resolved : root;
    }
    ~Tree()
    {
        server->Release();
        std::error_code ignored;
        std::filesystem::remove_all(base, ignored);
    }
    std::string base, root, realRoot;
    AppHTTPServer* server = nullptr;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Tree tree;
    if (size > 1024)
        return 0;
    const std::string url(reinterpret_cast<const char*>(data), size);
    std::string path;
    if (!tree.server->MapURLToPath(url, path))
        return 0;
    const std::string rest = path.substr(tree.root.size());
    if (path.compare(0, tree.root.size() + 1, tree.root + "/") != 0 || rest.find("/../") != std::string::npos ||
        rest.find("/./") != std::string::npos || rest.find('\0') != std::string::npos)
        __builtin_trap();
    if (tree.server->IsPathUnderRoot(path))
    {
        char resolved[PATH_MAX];
        if (!realpath(path.c_str(), resolved))
            __builtin_trap();
        const std::string full = resolved;
        if (full != tree.realRoot && full.compare(0, tree.realRoot.size() + 1, tree.realRoot + "/") != 0)
            __builtin_trap();
    }
    return 0;
}
