// read_record: reads one record of a package the client wrote back through the resource
// manager, as the client finds it: the package is registered as the manager's database, the
// manager names the database holding the key, and the record's bytes are written to a file.
//   read_record <package> <group!instance.type, hexadecimal> <output file>
//   read_record <package>          lists the keys the manager finds there, one a line
// Ends with 0 once the bytes are written; with 1 and a line on the error stream when the key
// text is not a key, the package does not open, no database holds the key or the record
// cannot be read; with 2 on a wrong command line.
#include "app/resources/RecordBytes.h"
#include "app/resources/ResourceManager.h"
#include "app/resources/package/DatabasePackedFile.h"
#include "app/resources/tests/PackageTestSupport.h"

#include "Core/AxlKernel/io/FileStream.h"
#include "Core/AxlKernel/text/TextEncoding.h"

#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

bool ParseKey(const char* text, Zo::ResourceKey& key)
{
    char end = 0;
    uint32_t group = 0, instance = 0, type = 0;
    if (std::sscanf(text, "%" SCNx32 "!%" SCNx32 ".%" SCNx32 "%c", &group, &instance, &type, &end) != 3)
        return false;
    key.mGroup = group;
    key.mInstance = instance;
    key.mType = type;
    return true;
}

// The package opened for reading: a big package first (the client's caches), else a plain one.
DatabasePackedFile* OpenPackage(const std::u16string& path)
{
    for (bool big : {true, false})
        if (DatabasePackedFile* package = PackageTest::OpenPackage(path, Zo::IO::kAccessFlagRead, 0xFFFFFFFFu, big))
            return package;
    return nullptr;
}

int ListKeys(ResourceManager& manager)
{
    std::vector<Zo::ResourceKey> keys;
    manager.GetAllKeys(&keys, nullptr, false);
    for (const Zo::ResourceKey& key : keys)
        std::printf("0x%08x!0x%08x.0x%08x\n", key.mGroup, key.mInstance, key.mType);
    return 0;
}

int CopyRecord(ResourceManager& manager, const Zo::ResourceKey& key, const char* outPath)
{
    Zo::ResourceKey found = key;
    IDatabase* database = manager.FindRecordKey(key, &found, nullptr);
    if (!database)
    {
        std::fprintf(stderr, "read_record: no database holds 0x%08x!0x%08x.0x%08x\n", key.mGroup, key.mInstance,
                     key.mType);
        return 1;
    }
    std::vector<uint8_t> bytes;
    if (!Resource::ReadRecordBytes(database, found, bytes))
    {
        std::fprintf(stderr, "read_record: the record 0x%08x!0x%08x.0x%08x does not open or cannot be read\n",
                     key.mGroup, key.mInstance, key.mType);
        return 1;
    }
    std::ofstream out(outPath, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out)
    {
        std::fprintf(stderr, "read_record: the record could not be written to %s\n", outPath);
        return 1;
    }
    return 0;
}

// With no output file the keys are listed.
int Read(const char* packagePath, const Zo::ResourceKey& key, const char* outPath)
{
    DatabasePackedFile* package = OpenPackage(ConvertToString16(packagePath));
    if (!package)
    {
        std::fprintf(stderr, "read_record: %s does not open as a package\n", packagePath);
        return 1;
    }
    ResourceManager manager;
    ResourceManager* previous = ResourceManager::Set(&manager);
    manager.Initialize();
    manager.RegisterDatabase(true, package, 0);
    const int result = outPath ? CopyRecord(manager, key, outPath) : ListKeys(manager);
    manager.RegisterDatabase(false, package, 0);
    manager.Shutdown();
    ResourceManager::Set(previous);
    package->Close();
    package->Release();
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2)
        return Read(argv[1], {}, nullptr);
    if (argc != 4)
    {
        std::fprintf(stderr, "usage: read_record <package> [<group!instance.type> <output file>]\n");
        return 2;
    }
    Zo::ResourceKey key;
    if (!ParseKey(argv[2], key))
    {
        std::fprintf(stderr, "read_record: %s is not a key (group!instance.type in hexadecimal)\n", argv[2]);
        return 1;
    }
    return Read(argv[1], key, argv[3]);
}
