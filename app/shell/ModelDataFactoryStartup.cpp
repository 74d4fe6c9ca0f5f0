/*
 * Packs the sample models into a package and, at run time, registers the model and metadata
 * factories that let the resource manager read such records. BuildEditorSamplePackage validates
 * its inputs, writes a temporary binary copy of the creature and hands the files to the packager.
 * StartModelDataFactory and StopModelDataFactory share three file-level pointers: gFactory being
 * set means the start-up succeeded, and gMetadataFactory may be null even then.
 */
#include "app/shell/ModelDataFactoryStartup.h"

#include "app/resources/ResourceManager.h"
#include "app/kernel/AppLog.h"
#include "app/kernel/assets/AssetLookups.h"
#include "editor/model/EditorSingletons.h"
#include "editor/model/ModelTypeConfiguration.h"
#include "app/shell/DefaultData.h"
#include "editor/model/files/BinaryModelFile.h"
#include "editor/model/files/EditorModelData.h"
#include "editor/model/files/EditorModelDataFactory.h"
#include "editor/model/files/ModelKinds.h"
#include "editor/model/files/XmlModelFile.h"
#include "sharing/metadata/AssetMetadataFactory.h"

#include "Core/AxlKernel/io/MemoryStream.h"
#include "Core/AxlKernel/memory/FNV1Hash.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

// Holds a reference of its own from a successful start until the stop.
cEditorModelDataFactory* gFactory = nullptr;
// The creations' metadata records are read and written beside their models.
cAssetMetadataFactory* gMetadataFactory = nullptr;
// The manager the factories were registered with, compared at the stop; no reference is taken on
// it here.
ResourceManager* gManager = nullptr;

// Both samples get the creature kind here. BuildEditorSamplePackage takes just the instance and
// group of the binary one's key and stores that record under kBinaryModelType.
Zo::ResourceKey SampleKey(const char* name)
{
    return {Zo::StdC::FNV1HashString8NoCase(name), ModelKind::kCreature,
            Zo::StdC::FNV1HashString8NoCase(kSampleCreatureGroupName)};
}

// The block count of the record read through the resource manager; -1 when it does not read.
int32_t ReadSample(ResourceManager* manager, const Zo::ResourceKey& key)
{
    IResourceObject* object = nullptr;
    if (!manager->GetResource(key, &object) || !object)
        return -1;
    cEditorModelData* data = cEditorModelData::From(object);
    const int32_t count = data ? int32_t(data->mBlocks.size()) : -1;
    // The block count is taken before this release, since data points into the object and may not
    // outlive it.
    object->Release();
    return count;
}

void ReportSampleCreature(ResourceManager* manager)
{
    const Zo::ResourceKey xmlKey = SampleKey(kSampleCreatureName);
    const Zo::ResourceKey binaryKey = SampleKey(kSampleCreatureBinaryName);
    Zo::ResourceKey found;
    // With neither sample present nothing is logged. With one of them, both are still tried, and a
    // form that does not read shows as -1 blocks.
    if (!manager->FindRecordKey(xmlKey, &found, nullptr) && !manager->FindRecordKey(binaryKey, &found, nullptr))
        return;
    AppLog("model data factory: sample creature read, %d blocks as XML, %d as binary", ReadSample(manager, xmlKey),
           ReadSample(manager, binaryKey));
}

} // namespace

namespace {

// The XML model file read as a model of the kind into data; false with the error when it
// cannot be read or is no valid model file.
bool ReadModelFile(const std::string& path, uint32_t kind, cEditorModelData* data, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<char> text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that did not open has its fail bit set but not its end bit, and is caught here. An
    // empty file passes and is left for ReadXmlModel to judge.
    if (!in.good() && !in.eof())
    {
        error = "cannot read " + path;
        return false;
    }
    Zo::IO::MemoryStream* source = new Zo::IO::MemoryStream(text.data(), uint32_t(text.size()), true, false);
    source->AddRef();
    const bool ok = ReadXmlModel(source, data, kind);
    if (!ok)
        error = path + " is no valid model file";
    source->Release();
    return ok;
}

// Whether the file reads as a model of the kind.
bool ReadsAsModel(const std::string& path, uint32_t kind, std::string& error)
{
    // The model is read just to see whether it can be; the reference taken next is the one whose
    // release drops the data again.
    cEditorModelData* data = new cEditorModelData();
    data->AddRef();
    const bool ok = ReadModelFile(path, kind, data, error);
    data->Release();
    return ok;
}

} // namespace

bool BuildEditorSamplePackage(const std::string& xmlPath, const std::string& packagePath, std::string& error,
                              const std::vector<cPackedPropertyList>& blockLists,
                              const std::vector<cSampleModelFile>& otherModels)
{
    // The further models are checked before anything is written, so a bad one ends the build with
    // its own message and no files touched.
    for (const cSampleModelFile& model : otherModels)
        if (!ReadsAsModel(model.mPath, model.mKind, error))
            return false;
    cEditorModelData* data = new cEditorModelData();
    data->AddRef();
    Zo::IO::MemoryStream* binary = new Zo::IO::MemoryStream();
    binary->AddRef();
    // The stream is made without a buffer, so it has to be able to grow while the model is written
    // into it.
    binary->SetOption(Zo::IO::MemoryStream::kOptionResizable, 1.0f);
    bool ok = ReadModelFile(xmlPath, ModelKind::kCreature, data, error);
    // The write is tried after a successful read only, so the message of a failed read is not
    // overwritten by the one below.
    if (ok && !(ok = WriteBinaryModel(binary, data)))
        error = "the binary copy of " + xmlPath + " cannot be written";
    // Lies beside the package: "Editor.package" gives "Editor.package.binary.tmp".
    const std::string binaryPath = packagePath + ".binary.tmp";
    if (ok)
    {
        // The enclosing block closes the file, and so flushes it, before its path is given to
        // BuildFilePackage.
        std::ofstream out(binaryPath, std::ios::binary | std::ios::trunc);
        out.write(static_cast<const char*>(binary->GetData()), std::streamsize(binary->GetSize()));
        ok = out.good();
        if (!ok)
            error = "cannot write " + binaryPath;
    }
    binary->Release();
    data->Release();
    if (!ok)
        return false;
    const Zo::ResourceKey xmlKey = SampleKey(kSampleCreatureName);
    const Zo::ResourceKey binaryKey = SampleKey(kSampleCreatureBinaryName);
    std::vector<cPackedFile> files = {{xmlPath, xmlKey.mInstance, xmlKey.mType, xmlKey.mGroup},
                                      {binaryPath, binaryKey.mInstance, kBinaryModelType, binaryKey.mGroup}};
    for (const cSampleModelFile& model : otherModels)
        files.push_back({model.mPath, Zo::StdC::FNV1HashString8NoCase(model.mName.c_str()), model.mKind,
                         model.mGroup});
    ok = BuildFilePackage(files, packagePath, error, blockLists);
    // The binary copy is needed just while the package is built, so it is removed whether or not
    // that succeeded.
    std::remove(binaryPath.c_str());
    return ok;
}

void StartModelDataFactory()
{
    // A second start does nothing. After a failed one gFactory is null again, so a later call
    // tries anew.
    if (gFactory)
        return;
    ResourceManager* manager = ResourceManager::Get();
    if (!manager)
    {
        AppLog("model data factory: absent, skipped (no resource manager)");
        return;
    }
    gFactory = new cEditorModelDataFactory(manager);
    gFactory->AddRef();
    gFactory->Initialize();
    if (!manager->RegisterFactory(true, gFactory, 0))
    {
        AppLog("model data factory: not registered");
        // Gives back the reference taken above, so that a set gFactory also means a registered
        // one.
        gFactory->Release();
        gFactory = nullptr;
        return;
    }
    gManager = manager;
    SetModelDataFactory(gFactory);
    InstallModelTypeIdMapping();
    AppLog("model data factory: registered, %u types", gFactory->GetTypes(nullptr, 0));
    gMetadataFactory = new cAssetMetadataFactory;
    gMetadataFactory->AddRef();
    // The metadata factory is optional: when it is refused, the model factory stays in place and
    // the start goes on.
    if (manager->RegisterFactory(true, gMetadataFactory, 0))
    {
        AppLog("asset metadata factory: registered");
    }
    else
    {
        AppLog("asset metadata factory: not registered");
        gMetadataFactory->Release();
        gMetadataFactory = nullptr;
    }
    // Comes last because it reads the samples through the manager, after both registrations have
    // been tried.
    ReportSampleCreature(manager);
}

void StopModelDataFactory()
{
    if (!gFactory)
        return;
    // The shared slot is emptied while the reference in gFactory still stands, so it does not
    // point at a released factory.
    SetModelDataFactory(nullptr);
    SetModelTypeIdMapper(nullptr);
    // If the manager has gone or another has taken its place, the pointers differ and the
    // remembered one is not called; the references below are released either way.
    if (gManager == ResourceManager::Get())
    {
        gManager->RegisterFactory(false, gFactory, 0);
        if (gMetadataFactory)
            gManager->RegisterFactory(false, gMetadataFactory, 0);
    }
    if (gMetadataFactory)
        gMetadataFactory->Release();
    gMetadataFactory = nullptr;
    gFactory->Release();
    gFactory = nullptr;
    gManager = nullptr;
}
