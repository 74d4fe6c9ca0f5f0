/*
 * Checks that a model record is read and written in the form its type asks for: binary model, XML
 * model or skin mesh. Golden files reach the readers through an in-memory stream, either directly
 * or by way of a fake database record, the factory and the resource manager, and the result is
 * compared field by field or written back and compared as bytes. The skin mesh tests then patch
 * single words of a valid file to show what is refused. Objects are counted by hand, so a test
 * releases what it created or was handed.
 */
#include "ModelFileTestSupport.h"

#include "editor/model/files/BinaryModelFile.h"
#include "editor/model/files/EditorModelData.h"
#include "editor/model/files/EditorModelDataFactory.h"
#include "editor/model/files/SkinMeshData.h"
#include "editor/model/files/SkinMeshFile.h"
#include "editor/model/files/XmlModelFile.h"

#include "app/resources/ResourceManager.h"
#include "app/resources/tests/ResourceTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

using namespace ModelRecordField;

namespace {

constexpr uint32_t kCreature = 0x2B978C46;
// The six kinds as a plain set: the loop below looks each one up by itself, so the order plays no
// part.
constexpr uint32_t kKinds[] = {0x2399BE55, 0x2B978C46, 0x3D97A8E4, 0x438F6347, 0x24682294, 0x476A98C7};

// A record whose stream holds the bytes stored under its key.
class StreamRecord : public FakeRecord
{
public:
    StreamRecord(FakeDatabase* database, const Zo::ResourceKey& key, std::vector<uint8_t> bytes)
        : FakeRecord(database, key), mStream(std::move(bytes))
    {
    }
    // Points at a member, so the stream is valid only while the record lives. Releasing the stream
    // merely lowers a count and frees nothing.
    Zo::IO::IStream* GetStream() override { return &mStream; }
    ByteStream mStream;
};

// A database of keys with bytes; a record opened for writing starts empty and keeps what is
// written into it when it is written back with Keep.
class StreamDatabase : public FakeDatabase
{
public:
    StreamDatabase() : FakeDatabase(1) {}
    void Put(const Zo::ResourceKey& key, std::vector<uint8_t> bytes)
    {
        // OpenRecord finds a key through mKeys and its content through mBytes, so both are filled
        // here. A second Put under the same key replaces the bytes.
        Add(key);
        mBytes[key] = std::move(bytes);
    }
    bool OpenRecord(const Zo::ResourceKey& key, IDatabaseRecord** record, int32_t, int32_t, bool,
                    RecordInfo*) override
    {
        // The access arguments are ignored. With a null record pointer the call just answers
        // whether the key is present.
        if (!mKeys.count(key))
            return false;
        // The new record has a stream of its own, so every opening starts reading at byte 0. The
        // caller releases the record.
        if (record)
            *record = new StreamRecord(this, key, mBytes[key]);
        return true;
    }
    std::map<Zo::ResourceKey, std::vector<uint8_t>, ResourceKeyLess> mBytes;
};

// Keeps one reference to the factory for the length of a test. Hand out mFactory rather than a
// copy of this holder, because a copy would release a reference it did not take.
class Factory
{
public:
    explicit Factory(ResourceManager* manager = nullptr) : mFactory(new cEditorModelDataFactory(manager))
    {
        mFactory->AddRef();
    }
    ~Factory() { mFactory->Release(); }
    cEditorModelDataFactory* operator->() const { return mFactory; }
    cEditorModelDataFactory* mFactory;
};

TEST(EditorModelDataFactory, AnswersItsTypesAndAlternates)
{
    Factory factory;
    EXPECT_EQ(factory->GetFactoryId(), 0x4FFF05D3u);
    // A null array asks for the number of types without storing any.
    EXPECT_EQ(factory->GetTypes(nullptr, 0), 8u);
    // The value 1 is none of the eight ids, so an entry touched by the refused call with room for
    // seven would show up.
    uint32_t types[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    EXPECT_EQ(factory->GetTypes(types, 7), 0u);
    for (uint32_t type : types)
        EXPECT_EQ(type, 1u);
    ASSERT_EQ(factory->GetTypes(types, 8), 8u);
    // Order counts here as well: the six kinds come first, then 0x0F43029A, then 0x1A99B06B.
    const uint32_t expected[8] = {0x2B978C46, 0x2399BE55, 0x24682294, 0x476A98C7,
                                  0x438F6347, 0x3D97A8E4, 0x0F43029A, 0x1A99B06B};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(types[i], expected[i]);
    // The relation has a direction: the alternate type goes first and the kind second, so swapping
    // the two gives false.
    EXPECT_TRUE(cEditorModelDataFactory::IsAlternateType(0x1A99B06B, 0x2B978C46));
    EXPECT_FALSE(cEditorModelDataFactory::IsAlternateType(0x2B978C46, 0x1A99B06B));
    EXPECT_FALSE(cEditorModelDataFactory::IsAlternateType(0x1A99B06B, 0x04F684A4));
}

TEST(EditorModelDataFactory, SupportsTheBinaryModelTypeForTheSixKindsOnly)
{
    // Both halves of a pair matter. A listed kind fails under another type, as 0x2B978C46 does
    // under itself, and 0x1A99B06B fails for an id outside the six.
    const struct
    {
        uint32_t type, kind;
        bool supported;
    } cases[] = {
        {0x1A99B06B, 0x2B978C46, true},  {0x1A99B06B, 0x2399BE55, true},  {0x1A99B06B, 0x24682294, true},
        {0x1A99B06B, 0x476A98C7, true},  {0x1A99B06B, 0x438F6347, true},  {0x1A99B06B, 0x3D97A8E4, true},
        {0x1A99B06B, 0x0F43029A, false}, {0x1A99B06B, 0x1A99B06B, false}, {0x1A99B06B, 0x04F684A4, false},
        {0x2B978C46, 0x2B978C46, false}, {0x0F43029A, 0x2B978C46, false},
    };
    for (const auto& item : cases)
        EXPECT_EQ(cEditorModelDataFactory::IsSupported(item.type, item.kind), item.supported)
            << std::hex << item.type << " " << item.kind;
}

TEST(EditorModelDataFactory, EveryInitializeLeavesTheSameSixTypeLists)
{
    ResourceManager manager;
    Factory factory(&manager);
    // Repeated calls must replace the lists. If they appended, three runs would leave six entries
    // per kind instead of two.
    for (int run = 0; run < 3; ++run)
        EXPECT_TRUE(factory->Initialize());
    for (uint32_t kind : kKinds)
    {
        std::vector<uint32_t> list;
        manager.GetTypeAliases(list, kind);
        // The alternate type stands ahead of the kind itself in the list.
        EXPECT_EQ(list, (std::vector<uint32_t>{0x1A99B06B, kind})) << std::hex << kind;
    }
    // This type is among the eight answered by GetTypes but gets no alternate. An empty list and a
    // list of just itself are both accepted.
    std::vector<uint32_t> none;
    manager.GetTypeAliases(none, 0x0F43029A);
    EXPECT_TRUE(none.empty() || none == std::vector<uint32_t>{0x0F43029A});
}

TEST(EditorModelDataFactory, CreatesOnlyKindsAndSkinMeshes)
{
    Factory factory;
    StreamDatabase database;
    const std::vector<uint8_t> binary = ReadTestFile("model_v7.bin");
    database.Put({5, kBinaryModelType, 0}, binary);
    IDatabaseRecord* record = nullptr;
    ASSERT_TRUE(database.OpenRecord({5, kBinaryModelType, 0}, &record, 1, 3, true, nullptr));
    IResourceObject* object = nullptr;
    // The bytes are a valid model, yet asking for them under the binary type is refused: the
    // caller has to name a kind.
    EXPECT_FALSE(factory->CreateResource(record, &object, nullptr, kBinaryModelType));
    EXPECT_EQ(object, nullptr);
    EXPECT_FALSE(factory->CreateResource(record, &object, nullptr, 0x12345678));
    // The binary record as its kind: read by the binary reader, keyed by the requested type.
    ASSERT_TRUE(factory->CreateResource(record, &object, nullptr, kCreature));
    cEditorModelData* data = cEditorModelData::From(object);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->mBlocks.size(), 2u);
    // The middle part of the key changes from the record's type to the requested kind, while 5 and
    // 0 carry over.
    EXPECT_EQ(object->GetResourceKey(), (Zo::ResourceKey{5, kCreature, 0}));
    EXPECT_EQ(data->Cast(0x03C609F8), data);
    // Cast hands back an untyped pointer, so it must already be adjusted to the base class that
    // the id names. An unknown id gives null.
    EXPECT_EQ(data->Cast(0xEE3F516E), static_cast<cModelFileResource*>(data));
    EXPECT_EQ(data->Cast(0x03E1C247), nullptr);
    EXPECT_EQ(cSkinMeshData::From(object), nullptr);
    object->Release();
    record->Release();
    // A skin mesh record read as a kind fails and hands out nothing.
    database.Put({6, kCreature, 0}, ReadTestFile("skin_v13.bin"));
    ASSERT_TRUE(database.OpenRecord({6, kCreature, 0}, &record, 1, 3, true, nullptr));
    // The variable still holds the object released above. The null expected next therefore shows
    // that a failed call clears the output itself.
    EXPECT_FALSE(factory->CreateResource(record, &object, nullptr, kCreature));
    EXPECT_EQ(object, nullptr);
    record->Release();
}

TEST(EditorModelDataFactory, TheResourceManagerReadsBothFormsThroughTheFactory)
{
    ResourceManager manager;
    Factory factory(&manager);
    StreamDatabase database;
    ASSERT_TRUE(manager.RegisterFactory(true, factory.mFactory, 0));
    ASSERT_TRUE(manager.RegisterDatabase(true, &database, 0));
    // A "crt" key stored only as a binary model, and another stored as XML.
    database.Put({0x10, kBinaryModelType, 0x20}, ReadTestFile("model_v7.bin"));
    IResourceObject* object = nullptr;
    // No record has this exact key. The request succeeds because the type list of the kind also
    // leads to the binary record.
    ASSERT_TRUE(manager.GetResource({0x10, kCreature, 0x20}, &object));
    cEditorModelData* data = cEditorModelData::From(object);
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(data->mBlocks.size(), 2u);
    // The binary record, written as XML under the kind and read back through the manager.
    ByteStream xml;
    ASSERT_TRUE(WriteXmlModel(&xml, object, kCreature));
    // A first key part of its own, 0x11, leaves the XML record as the one match, so neither the
    // binary record nor the object loaded before can answer.
    database.Put({0x11, kCreature, 0x20}, xml.mBytes);
    IResourceObject* fromXml = nullptr;
    ASSERT_TRUE(manager.GetResource({0x11, kCreature, 0x20}, &fromXml));
    cEditorModelData* xmlData = cEditorModelData::From(fromXml);
    ASSERT_NE(xmlData, nullptr);
    EXPECT_EQ(xmlData->mBlocks, data->mBlocks);
    EXPECT_EQ(xmlData->mHeader, data->mHeader);
    fromXml->Release();
    object->Release();
    // Locals are destroyed in reverse order, the database and factory before the manager. Both are
    // unregistered first so that the manager is not left with pointers to them.
    manager.RegisterDatabase(false, &database, 0);
    manager.RegisterFactory(false, factory.mFactory, 0);
}

TEST(EditorModelDataFactory, WritesEachTypeInItsForm)
{
    Factory factory;
    FakeDatabase owner(2);
    cEditorModelData* data = new cEditorModelData();
    data->AddRef();
    ByteStream in(ReadTestFile("model_v7.bin"));
    ASSERT_TRUE(ReadBinaryModel(&in, data));
    StreamRecord* binary = new StreamRecord(&owner, {1, kBinaryModelType, 0}, {});
    ASSERT_TRUE(factory->WriteResource(data, binary, nullptr, kBinaryModelType));
    // Reading and writing again must reproduce the golden file exactly, so a field dropped by
    // either side shows as a difference.
    EXPECT_EQ(binary->mStream.mBytes, ReadTestFile("model_v7.bin"));
    StreamRecord* xml = new StreamRecord(&owner, {1, kCreature, 0}, {});
    ASSERT_TRUE(factory->WriteResource(data, xml, nullptr, kCreature));
    EXPECT_EQ(std::string(xml->mStream.mBytes.begin(), xml->mStream.mBytes.begin() + 5), "<?xml");
    StreamRecord* other = new StreamRecord(&owner, {1, 0x1234, 0}, {});
    // Two reasons to refuse: 0x1234 is no known type, and kSkinMeshType does not fit an object
    // that is a cEditorModelData.
    EXPECT_FALSE(factory->WriteResource(data, other, nullptr, 0x1234));
    EXPECT_FALSE(factory->WriteResource(data, other, nullptr, kSkinMeshType));
    binary->Release();
    xml->Release();
    other->Release();
    data->Release();
}

// Holds one reference to a skin mesh for a scope; pass mData on instead of copying the holder.
struct SkinMesh
{
    SkinMesh() : mData(new cSkinMeshData()) { mData->AddRef(); }
    ~SkinMesh() { mData->Release(); }
    cSkinMeshData* operator->() const { return mData; }
    cSkinMeshData* mData;
};

// Expected content of the sample files, which differ by version. The words at 144 and 148 read as
// zero in versions before 12 and 13: version 10 gives 0xC, 0, 0 and version 13 gives 0xC, 0xD,
// 0xE. A failed ASSERT leaves this function but not the calling test.
void ExpectSampleSkinMesh(const cSkinMeshData& mesh, uint32_t version)
{
    EXPECT_EQ(mesh.mHeader.GetU32(kModelType), 0x9EA3031Au);
    ASSERT_EQ(mesh.mPartRecords.size(), 2u);
    EXPECT_EQ(mesh.mPartRecords[1].mBytes[0], 2);
    EXPECT_EQ(mesh.mPartRecords[0].GetF32(20), 2.5f);
    EXPECT_EQ(mesh.mPartRecords[0].GetU32(136), 0xCu);
    EXPECT_EQ(mesh.mPartRecords[0].GetU32(144), version >= 12 ? 0xDu : 0u);
    EXPECT_EQ(mesh.mPartRecords[0].GetU32(148), version >= 13 ? 0xEu : 0u);
    EXPECT_EQ(mesh.mListB, (tEditorVector<uint32_t>{10, 20, 30}));
    EXPECT_EQ(mesh.mListBBytes, (tEditorVector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(mesh.mListC1, (tEditorVector<uint32_t>{100, 101}));
    EXPECT_EQ(mesh.mListC3, (tEditorVector<uint32_t>{300, 301}));
    EXPECT_EQ(mesh.mValue, 0x5555u);
    // Version 9 yields no mListD entries, so the checks below, which index the list, must not be
    // reached.
    if (version == 9)
    {
        EXPECT_TRUE(mesh.mListD.empty());
        return;
    }
    ASSERT_EQ(mesh.mListD.size(), 2u);
    EXPECT_EQ(mesh.mListD[1].GetU32(0), 1u);
    EXPECT_EQ(mesh.mListD[1].GetF32(52), 1.0f);
    EXPECT_EQ(mesh.mListD[1].GetF32(56), version == 10 ? 1.0f : 0.5f);
}

TEST(SkinMeshFile, ReadsVersionsNineTenAndThirteen)
{
    // Version 9 goes without mListD, 10 has it, and 13 adds the later words. A new mesh for each
    // version keeps values of the previous one from satisfying the checks.
    for (uint32_t version : {9u, 10u, 13u})
    {
        SkinMesh mesh;
        const std::string name = "skin_v" + std::to_string(version) + ".bin";
        ByteStream in(ReadTestFile(name.c_str()));
        ASSERT_TRUE(ReadSkinMesh(&in, mesh.mData)) << version;
        ExpectSampleSkinMesh(*mesh.mData, version);
    }
}

TEST(SkinMeshFile, WritesTheGoldenFileByteForByte)
{
    SkinMesh mesh;
    const std::vector<uint8_t> golden = ReadTestFile("skin_v13.bin");
    ByteStream in(golden);
    ASSERT_TRUE(ReadSkinMesh(&in, mesh.mData));
    ByteStream out;
    ASSERT_TRUE(WriteSkinMesh(&out, mesh.mData));
    EXPECT_EQ(out.mBytes, golden);
    // Lists that disagree in length are not written.
    mesh->mListC1.push_back(7);
    // mListC1 now has three entries against two in mListC3.
    ByteStream refused;
    EXPECT_FALSE(WriteSkinMesh(&refused, mesh.mData));
}

// Returns a copy with one 32-bit word replaced, lowest byte first: 4097 (0x1001) at offset 12
// becomes 01 10 00 00. The offset must leave four bytes before the end.
std::vector<uint8_t> WithWord(std::vector<uint8_t> bytes, size_t offset, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[offset + size_t(i)] = uint8_t(value >> (8 * i));
    return bytes;
}

TEST(SkinMeshFile, RefusesBadCountsAndShortFiles)
{
    const std::vector<uint8_t> golden = ReadTestFile("skin_v13.bin");
    // Guards the patches at offsets 0 to 23 and the 24-byte slice below, which would otherwise run
    // outside the vector.
    ASSERT_GT(golden.size(), 100u);
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    std::vector<uint8_t> cut = golden;
    cut.resize(golden.size() - 1);
    // Each case departs from the valid file in one place. The patched words at 0, 4, 8, 12, 16 and
    // 20 hold the magic, the version and the counts NP, NB, NC and ND.
    const Case cases[] = {
        {"version 8", WithWord(golden, 4, 8)},
        {"version 14", WithWord(golden, 4, 14)},
        {"bad magic", WithWord(golden, 0, 0xABB455B8)},
        {"NP 257", WithWord(golden, 8, 257)},
        {"NB 4097", WithWord(golden, 12, 4097)},
        {"NC 1025", WithWord(golden, 16, 1025)},
        // A huge ND with no bytes behind it: refused at the first missing record, and
        // nothing is sized by the count up front.
        {"ND 0xFFFFFFFF", WithWord(golden, 20, 0xFFFFFFFF)},
        {"one byte short", cut},
        {"preamble only", std::vector<uint8_t>(golden.begin(), golden.begin() + 24)},
    };
    for (const Case& c : cases)
    {
        SkinMesh mesh;
        ByteStream in(c.bytes);
        EXPECT_FALSE(ReadSkinMesh(&in, mesh.mData)) << c.name;
        // The list may grow with records actually read, but not to the size the file claims.
        EXPECT_LE(mesh->mListD.capacity(), 64u) << c.name;
    }
    SkinMesh mesh;
    ByteStream in(golden);
    EXPECT_FALSE(ReadSkinMesh(&in, nullptr));
    cEditorModelData* data = new cEditorModelData();
    data->AddRef();
    // The target is a model object but no skin mesh, so the reader has to check its type before
    // filling it.
    EXPECT_FALSE(ReadSkinMesh(&in, data));
    data->Release();
}

} // namespace
