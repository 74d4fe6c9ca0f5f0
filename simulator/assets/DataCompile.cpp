/*
 * Runs the asset catalog through one start and one shutdown and turns the outcome of the shutdown
 * into a 0 or 1 result.
 */
#include "simulator/assets/DataCompile.h"

#include "Core/AxlKernel/io/FileUtil.h"
#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "Core/AxlKernel/trace/TraceHelper.h"
#include "data/descriptors/TypeRegistry.h"
#include "simulator/assets/AssetCatalog.h"
#include "simulator/assets/AssetFiles.h"

namespace OV {

std::u16string DefaultDataCompileRoot()
{
    return Zo::IO::DirectoryExists(u"Data/") ? u"Data/" : u"./";
}

int RunDataCompile() { return RunDataCompile(DefaultDataCompileRoot()); }

int RunDataCompile(const std::u16string& root)
{
    // The presence of the "Catalog" type serves as the sign that the descriptors are ready, which
    // must be settled before the catalog starts.
    if (!FindTypeDescriptor(Zo::StdC::FNV1HashString8NoCase("Catalog")))
        InitTypeDescriptors();
    AssetCatalog::Options options;
    options.mScanXml = true;
    options.mProcessAll = true;
    options.mRoot = root;
    AssetCatalog::Init(options);
    // Counted before Shutdown, while the catalog is still up.
    const size_t assets = AssetCatalog::Assets().size();
    const bool saved = AssetCatalog::Shutdown();
    ZO_TRACE("AssetCatalog", 100, "Data compile: %zu assets, catalog %s\n", assets, saved ? "written" : "NOT written");
    return saved ? 0 : 1;
}

} // namespace OV
