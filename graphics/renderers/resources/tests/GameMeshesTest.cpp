// Game mesh lists: the list's own words are checked byte for byte; the mesh records are the
// kernel's mesh-record writer's output, and the material lists a recording manager's.
#include "graphics/renderers/resources/GameMeshes.h"

#include "Core/AxlKernel/io/EndianStream.h"
#include "Core/AxlKernel/io/MemoryStream.h"
#include "app/kernel/render/MeshData.h"
#include "graphics/core/textures/GameModel.h"
#include "graphics/mesh/instance/ModelArenaMeshes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// A reference list of its own form: BE count, then count ids as BE words; reading renumbers
// each id to id + 100.
class ListMaterials final : public IGameModelMaterials
{
public:
    // Fails with -1 unless the count and each id in the stream equal those the caller took from
    // the mesh, so a reader that pairs a list with the wrong mesh is caught. On success it returns
    // the count, and the new ids stand in the caller's array.
    int32_t ReadMaterialReferences(Zo::IO::IStream* stream, uint32_t count, uint32_t* ids,
                                   std::vector<Materials::IMaterialContainer*>*, const Zo::ResourceKey*) override
    {
        uint32_t n = 0;
        if (!Zo::IO::ReadUint32(stream, n, Zo::IO::kEndianBig) || n != count)
            return -1;
        for (uint32_t i = 0; i < n; ++i) {
            uint32_t id = 0;
            if (!Zo::IO::ReadUint32(stream, id, Zo::IO::kEndianBig) || id != ids[i])
                return -1;
            // The shift makes the manager's answer visible: a mesh that still shows 11 after
            // reading was never given the new ids, one that shows 111 was.
            ids[i] = id + 100;
        }
        return int32_t(n);
    }
    // Returns 0 on success, not the count as the read does. After the first failed write, ok stays
    // false and nothing more is written.
    int32_t WriteMaterialReferences(uint32_t count, uint32_t* ids, Zo::IO::IStream* stream,
                                    const Zo::ResourceKey*) override
    {
        bool ok = Zo::IO::WriteUint32(stream, count, Zo::IO::kEndianBig);
        for (uint32_t i = 0; i < count; ++i)
            ok = ok && Zo::IO::WriteUint32(stream, ids[i], Zo::IO::kEndianBig);
        return ok ? 0 : -1;
    }
    void GetMaterials(uint32_t, const uint32_t*, Materials::cMaterial**) override {}
    void GetMaterialIds(uint32_t, Materials::cMaterial* const*, uint32_t*) const override {}
    int32_t CollectMaterialDependencies(uint32_t, uint32_t*, std::vector<Zo::ResourceKey>&,
                                        const Zo::ResourceKey*) override
    {
        return 0;
    }
};

// The count is in elements of four bytes, and the words are copied in the machine's own byte
// order.
RefCountedArray Words(const std::vector<uint32_t>& words)
{
    RefCountedArray array;
    EXPECT_TRUE(array.Allocate(int64_t(words.size()), 4));
    std::memcpy(array.mData, words.data(), words.size() * 4);
    return array;
}

Bytes Contents(Zo::IO::MemoryStream& stream)
{
    const auto* data = static_cast<const uint8_t*>(stream.GetData());
    return data ? Bytes(data, data + stream.GetSize()) : Bytes{};
}

// Serves two purposes: it gives the expected bytes of a mesh inside a list, and it lets two meshes
// be compared by content, since equal meshes give equal records.
Bytes MeshRecord(const cMeshData& mesh)
{
    Zo::IO::MemoryStream out;
    out.SetOption(Zo::IO::MemoryStream::kOptionResizable, 1.0f);
    EXPECT_TRUE(WriteMeshData(&out, mesh));
    return Contents(out);
}

class GameMeshesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mList = new cMeshListResource;
        mList->AddRef();
        cMeshData* plain = cMeshData::Create();
        // The two meshes differ in the one way that matters to the list: the first has no material
        // ids, so it adds no material list, while the second has 11 and 12.
        plain->AddOrReplaceStream(kUsagePosition, 0, kTypeInt32, kDomainAny, Words({1, 2, 3}));
        cMeshData* material = cMeshData::Create();
        material->AddOrReplaceStream(kUsageMaterialId, 0, kTypeInt32, kDomainSubset, Words({11, 12}));
        // The list takes the meshes over. They are not released here one by one; releasing the
        // list in TearDown is the only cleanup.
        mList->mMeshes = {plain, material};
    }
    void TearDown() override { mList->Release(); }

    Bytes Write(IGameModelMaterials* materials)
    {
        Zo::IO::MemoryStream out;
        out.SetOption(Zo::IO::MemoryStream::kOptionResizable, 1.0f);
        EXPECT_TRUE(GameMeshes::WriteGameMeshes(*mList, &out, materials));
        return Contents(out);
    }
    // The bytes come by value, so the stream works on a private copy that lives until the call
    // returns, and tests can pass temporaries.
    bool Read(Bytes bytes, cMeshListResource& into, IGameModelMaterials* materials)
    {
        Zo::IO::MemoryStream in(bytes.data(), uint32_t(bytes.size()), true, false);
        return GameMeshes::ReadGameMeshes(&in, into, materials);
    }

    ListMaterials mMaterials;
    cMeshListResource* mList = nullptr;
};

TEST_F(GameMeshesTest, TheListIsItsWordsTheMeshRecordsAndTheMaterialLists)
{
    // Version 1 and mesh count 2 as big-endian words. All the mesh records follow, and the
    // material lists come after the last record, not after the mesh they belong to.
    Bytes expected = {0, 0, 0, 1, 0, 0, 0, 2};
    for (const cMeshData* mesh : mList->mMeshes) {
        const Bytes record = MeshRecord(*mesh);
        expected.insert(expected.end(), record.begin(), record.end());
    }
    // Only the second mesh has material ids.
    expected.insert(expected.end(), {0, 0, 0, 2, 0, 0, 0, 11, 0, 0, 0, 12});
    const Bytes written = Write(&mMaterials);
    EXPECT_EQ(written, expected);

    auto* read = new cMeshListResource;
    read->AddRef();
    ASSERT_TRUE(Read(written, *read, &mMaterials));
    ASSERT_EQ(read->mMeshes.size(), 2u);
    EXPECT_EQ(MeshRecord(*read->mMeshes[0]), MeshRecord(*mList->mMeshes[0]));
    // The ids are read back from the mesh itself, which proves that the reader stored the
    // renumbered values and did not just pass them to the manager.
    const RefCountedArray& ids = read->mMeshes[1]->FindStreamArray(kUsageMaterialId);
    ASSERT_EQ(ids.mCount, 2u);
    uint32_t first = 0, second = 0;
    std::memcpy(&first, ids.mData, 4);
    std::memcpy(&second, ids.mData + 4, 4);
    EXPECT_EQ(first, 111u) << "renumbered by the manager";
    EXPECT_EQ(second, 112u);
    read->Release();
}

TEST_F(GameMeshesTest, WithoutAManagerTheMaterialListsAreEmptyAndSkipped)
{
    const Bytes written = Write(nullptr);
    ASSERT_GE(written.size(), 4u);
    // The second mesh has ids, but with no manager to write them its list is a single count word
    // of 0. That word keeps the layout readable.
    EXPECT_EQ(Bytes(written.end() - 4, written.end()), (Bytes{0, 0, 0, 0}));
    auto* read = new cMeshListResource;
    read->AddRef();
    EXPECT_TRUE(Read(written, *read, nullptr));
    EXPECT_EQ(read->mMeshes.size(), 2u);
    read->Release();
}

TEST_F(GameMeshesTest, BrokenListsAreRefusedAndLeaveTheListEmpty)
{
    const Bytes good = Write(&mMaterials);
    Bytes version = good;
    // Each copy breaks one thing. Byte 3 is the low byte of the version, making it 2. Byte 4 is
    // the high byte of the mesh count, turning 2 into 0x7F000002, far more meshes than the bytes
    // could hold. Dropping the last byte cuts the final material id short.
    version[3] = 2;
    Bytes count = good;
    count[4] = 0x7F;
    Bytes shortList = good;
    shortList.pop_back();
    auto* read = new cMeshListResource;
    read->AddRef();
    // The last case ends before the mesh count. The shortened list breaks only after both mesh
    // records, so meshes already read have to be removed again on failure. One list object serves
    // every case.
    for (const Bytes& bytes : {version, count, shortList, Bytes{0, 0, 0, 1}}) {
        EXPECT_FALSE(Read(bytes, *read, &mMaterials));
        EXPECT_TRUE(read->mMeshes.empty());
    }
    read->Release();
}

} // namespace
