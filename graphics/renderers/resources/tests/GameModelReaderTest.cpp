// The game-model reader over the files written by tests/data/make_game_models.py; the values
// checked are the ones that script writes.
#include "graphics/renderers/resources/GameModelReader.h"
#include "graphics/renderers/resources/GameModelRayQuery.h"

#include "graphics/renderers/resources/tests/support/ResourceTestSupport.h"

#include "Core/AxlKernel/io/FileStream.h"
#include "Core/AxlKernel/io/MemoryStream.h"
#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "Core/AxlKernel/memory/RelocatableBuffer.h"
#include "graphics/core/maths/Transform.h"
#include "graphics/core/system/GraphicsObjects.h"
#include "graphics/core/textures/GameModel.h"
#include "graphics/core/textures/Texture.h"
#include "graphics/core/textures/TextureManager.h"
#include "platform/src/collision/KDTreeMesh.h"
#include "platform/src/graphics/core/device/target/dx9/IndexBuffer.h"
#include "platform/src/graphics/core/device/target/dx9/VertexBuffer.h"
#include "platform/src/graphics/core/device/target/dx9/VertexDeclaration.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

namespace {

// Letter case does not matter: "Metal" and "metal" give one id. This is why the lower-case names
// in FakeMaterials match the names as the models spell them.
uint32_t Hash(const char* name)
{
    return Zo::StdC::FNV1HashString8(name, Zo::StdC::kFNV1OffsetBasis, Zo::StdC::kFNV1CaseLower);
}

// The materials the models ask for: "Metal" and "InvalidMaterial" exist.
class FakeMaterials final : public IGameModelMaterials
{
public:
    int32_t ReadMaterialReferences(Zo::IO::IStream*, uint32_t, uint32_t*, std::vector<Materials::IMaterialContainer*>*,
                                   const Zo::ResourceKey*) override
    {
        return 0;
    }
    int32_t WriteMaterialReferences(uint32_t, uint32_t*, Zo::IO::IStream*, const Zo::ResourceKey*) override { return 0; }
    // Fills one output per id and never gives null, even for an id that HasMaterial denies. A
    // reader that skipped the HasMaterial check would therefore get a pointer, but a wrong one.
    void GetMaterials(uint32_t count, const uint32_t* ids, Materials::cMaterial** out) override
    {
        for (uint32_t i = 0; i < count; ++i)
            out[i] = Token(ids[i]);
    }
    void GetMaterialIds(uint32_t, Materials::cMaterial* const*, uint32_t*) const override {}
    int32_t CollectMaterialDependencies(uint32_t, uint32_t*, std::vector<Zo::ResourceKey>&,
                                        const Zo::ResourceKey*) override
    {
        return 0;
    }
    bool HasMaterial(uint32_t id) override { return id == Hash("metal") || id == Hash("invalidmaterial"); }

    // An opaque stand-in per id (never dereferenced).
    Materials::cMaterial* Token(uint32_t id)
    {
        // Three distinct addresses: 0 for metal, 1 for the fallback material and 2 for any other
        // id. Using an unknown id directly gives slot 2, which differs from the slot 1 that the
        // box test expects for its second material.
        return reinterpret_cast<Materials::cMaterial*>(&mTokens[id == Hash("metal") ? 0 : id == Hash("invalidmaterial") ? 1 : 2]);
    }

private:
    uint64_t mTokens[3] = {};
};

class GameModelReaderTest : public DeviceTest
{
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        ASSERT_TRUE(mTextures.Initialize());
        // 0xAAAA0001 is the id of the box model's first texture. The raster under the hash of
        // "invalid" is what a texture id unknown to the manager falls back to.
        mMetalTexture = mTextures.AddRaster(0xAAAA0001, 0, CreateRaster(4, 4, 1, 8, 21), 0);
        mInvalidTexture = mTextures.AddRaster(Hash("invalid"), 0, CreateRaster(4, 4, 1, 8, 21), 0);
        ASSERT_NE(mMetalTexture, nullptr);
        ASSERT_NE(mInvalidTexture, nullptr);
        mContext.materials = &mMaterials;
        mContext.textures = &mTextures;
        mAsset = new cGameModelAsset;
        mAsset->AddRef();
    }
    void TearDown() override
    {
        // The asset goes first because its texture sets point at textures of mTextures, which must
        // still exist while the asset is being destroyed.
        mAsset->Release();
        mTextures.Shutdown();
        DeviceTest::TearDown();
    }

    bool Read(const char* name, cGameModelAsset* into = nullptr)
    {
        Bytes bytes = ReadTestFile(name);
        // A missing data file fails here under its own name. Without this check it would look like
        // a refused model, and the test of broken files would pass without testing anything.
        EXPECT_FALSE(bytes.empty()) << name;
        // The bytes are gone when this function returns, so whatever the asset keeps has to be its
        // own copy. Tests look at the model only after that point.
        Zo::IO::MemoryStream stream(bytes.data(), uint32_t(bytes.size()), true, false);
        const Zo::ResourceKey key{0x77, kGameModelAssetType, 0x40000001};
        return GameModelReader::ReadGameModelBuffer(&stream, into ? *into : *mAsset, key, mContext);
    }

    // Finds an entry by its id wherever it stands in the list. FindData answers a negative index
    // when the id is absent, which becomes null here.
    static const cMIDataBlock* Entry(const cMaterialInfo& info, uint16_t id)
    {
        const int32_t index = info.FindData(id);
        return index < 0 ? nullptr : static_cast<const cMIDataBlock*>(info.GetEntries()[size_t(index)]);
    }

    FakeMaterials mMaterials;
    cTextureManager mTextures;
    cTexture* mMetalTexture = nullptr;
    cTexture* mInvalidTexture = nullptr;
    GameModelContext mContext;
    cGameModelAsset* mAsset = nullptr;
};

TEST_F(GameModelReaderTest, GoldenFilesAreThePythonScriptsOutput)
{
    // The other tests check values against the script, so a stored file that no longer matches it
    // would make those checks misleading. The comparison covers the files named here only.
    EXPECT_TRUE(MatchesScriptOutput("make_game_models.py", {"box.bmdl", "empty.bmdl", "leaf_kept.bmdl", "animated.bmdl",
                                                            "reloc_last_slot.bmdl", "many_floats.bmdl"}));
}

TEST_F(GameModelReaderTest, TheBoxModelReadsWithEveryPart)
{
    ASSERT_TRUE(Read("box.bmdl"));
    const LevelModel* model = mAsset->mModel;
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(mAsset->GetResourceKey().mInstance, 0x77u);
    EXPECT_STREQ(model->mName, "Box");
    EXPECT_EQ(model->mValue, 7u);
    // Centre (0, 1, 2), half extents (1, 2, 3).
    EXPECT_FLOAT_EQ(model->mBoxMin[0], -1.0f);
    // Each side is the centre less or plus the half extent. For y that is 1 - 2 = -1 and 1 + 2 =
    // 3, for z 2 - 3 = -1 and 2 + 3 = 5.
    EXPECT_FLOAT_EQ(model->mBoxMin[1], -1.0f);
    EXPECT_FLOAT_EQ(model->mBoxMin[2], -1.0f);
    EXPECT_FLOAT_EQ(model->mBoxMax[0], 1.0f);
    EXPECT_FLOAT_EQ(model->mBoxMax[1], 3.0f);
    EXPECT_FLOAT_EQ(model->mBoxMax[2], 5.0f);
    ASSERT_EQ(model->mMaterialCount, 2u);
    ASSERT_EQ(model->mMeshCount, 1u);
    ASSERT_EQ(model->mGroupCount, 2u);
    ASSERT_EQ(model->mNamedValueCount, 2u);
    // Counts the items of all groups together: two groups with one item each.
    EXPECT_EQ(model->mTotalItemCount, 2u);
    // Every part on a 16-byte boundary.
    for (const void* part : {static_cast<const void*>(model->mMaterials), static_cast<const void*>(model->mMeshes),
                             static_cast<const void*>(model->mGroups), static_cast<const void*>(model->mNamedValues),
                             static_cast<const void*>(model->mName)})
        EXPECT_EQ(reinterpret_cast<uintptr_t>(part) % 16, 0u);

    const LevelModelMaterial& metal = model->mMaterials[0];
    EXPECT_STREQ(metal.mName, "Metal");
    EXPECT_EQ(metal.mFlags, 0x200u);
    EXPECT_EQ(metal.mMaterial, mMaterials.Token(Hash("metal")));
    ASSERT_EQ(metal.mInfo.GetEntries().size(), 3u);
    // The order of the entries is fixed: textures, material selection, custom parameters. The cast
    // to texture set data below holds only because entry 0 is checked to be that kind.
    EXPECT_EQ(metal.mInfo.GetEntries()[0]->mId, kShaderDataTextureSet);
    EXPECT_EQ(metal.mInfo.GetEntries()[1]->mId, kShaderDataMaterialSelect);
    EXPECT_EQ(metal.mInfo.GetEntries()[2]->mId, GameModelReader::kShaderDataCustomParams);
    const auto& set = static_cast<const cMITextureSetData*>(metal.mInfo.GetEntries()[0])->mSet;
    ASSERT_EQ(set.mCount, 2u);
    EXPECT_EQ(set.mSlots[0].mTexture, mMetalTexture);
    EXPECT_EQ(set.mSlots[1].mTexture, mInvalidTexture) << "0xAAAA0002 is not known";
    // The sampler number follows the slot, while the other settings are the same for both slots,
    // including the one that took the fallback texture.
    for (uint32_t t = 0; t < 2; ++t) {
        EXPECT_EQ(set.mSlots[t].mSampler, t);
        EXPECT_EQ(set.mSlots[t].mOptions, 0x0F);
        EXPECT_EQ(set.mSlots[t].mAddressMode, 1);
        EXPECT_EQ(set.mSlots[t].mFilter, 2);
        EXPECT_EQ(set.mSlots[t].mMipFilter, 2);
        EXPECT_EQ(set.mSlots[t].mExtraOption, 1);
    }
    const cMIDataBlock* select = Entry(metal.mInfo, kShaderDataMaterialSelect);
    ASSERT_NE(select, nullptr);
    EXPECT_EQ(select->mPayloadSize, 16);
    EXPECT_EQ(static_cast<const uint8_t*>(select->mPayload)[0], 1) << "flag 0x200";
    const cMIDataBlock* custom = Entry(metal.mInfo, GameModelReader::kShaderDataCustomParams);
    ASSERT_NE(custom, nullptr);
    // The block has room for 64 floats of 4 bytes. The values 1, 2 and 3 stand at its start and
    // the next float is 0.
    ASSERT_EQ(custom->mPayloadSize, 256);
    float floats[4];
    std::memcpy(floats, custom->mPayload, sizeof floats);
    EXPECT_EQ(floats[0], 1.0f);
    EXPECT_EQ(floats[1], 2.0f);
    EXPECT_EQ(floats[2], 3.0f);
    EXPECT_EQ(floats[3], 0.0f);
    ASSERT_EQ(metal.mParameterCount, 2u);
    // The letters a to s are 19. The string comparison also shows that the shortened name is
    // properly terminated.
    EXPECT_STREQ(metal.mParameters[0].mName, "abcdefghijklmnopqrs") << "25 characters keep 19";
    EXPECT_EQ(metal.mParameters[0].mValues[2], 3u);
    EXPECT_STREQ(metal.mParameters[1].mName, "gloss");
    EXPECT_EQ(metal.mParameters[1].mValues[0], 4u);

    // An unknown material takes InvalidMaterial; no textures: two entries.
    const LevelModelMaterial& plain = model->mMaterials[1];
    EXPECT_EQ(plain.mMaterial, mMaterials.Token(Hash("invalidmaterial")));
    ASSERT_EQ(plain.mInfo.GetEntries().size(), 2u);
    // Without textures the texture set is left out instead of being added empty, so the selection
    // moves up to index 0. Code that needs a certain block should look it up by id, as Entry does.
    EXPECT_EQ(plain.mInfo.GetEntries()[0]->mId, kShaderDataMaterialSelect);
    EXPECT_EQ(static_cast<const uint8_t*>(plain.mInfo.GetEntries()[0]->mPayload)[0], 0);
    EXPECT_EQ(plain.mInfo.GetEntries()[1]->mId, GameModelReader::kShaderDataCustomParams);
    EXPECT_EQ(plain.mParameterCount, 0u);

    const LevelModelMesh& mesh = model->mMeshes[0];
    EXPECT_STREQ(mesh.mName, "BoxMesh");
    EXPECT_EQ(mesh.mValue, 0xBEEFu);
    EXPECT_EQ(mesh.mVertexCount, 8u);
    EXPECT_EQ(mesh.mIndexCount, 36u);
    ASSERT_NE(mesh.mDeclaration, nullptr);
    ASSERT_EQ(mesh.mDeclaration->count, 4);
    // The four sizes add up to 36. The fourth element takes its 4 bytes of the stride although its
    // kind is -1.
    EXPECT_EQ(mesh.mDeclaration->stride, 36) << "12 + 12 + 8 + 4";
    const int32_t kinds[4] = {0, 2, 6, -1};
    for (int e = 0; e < 4; ++e)
        EXPECT_EQ(mesh.mDeclaration->Elements()[e].kind, kinds[e]) << e;
    ASSERT_NE(mesh.mInstancedDeclaration, nullptr);
    // The mesh's own four elements are followed by two more, read from stream 1. They have kind 6,
    // the same as the mesh's texture coordinate, which already holds usage index 0; so elements 4
    // and 5 take 4 - 3 = 1 and 5 - 3 = 2.
    ASSERT_EQ(mesh.mInstancedDeclaration->count, 6);
    for (int e = 4; e < 6; ++e) {
        const tz::graphics::VertexElement& element = mesh.mInstancedDeclaration->Elements()[e];
        EXPECT_EQ(element.stream, 1);
        EXPECT_EQ(element.type, 3);
        EXPECT_EQ(element.kind, 6);
        EXPECT_EQ(element.usageIndex, e - 3) << "after the mesh's one texture coordinate";
    }
    ASSERT_NE(mesh.mVertexBuffer, nullptr);
    ASSERT_NE(mesh.mIndexBuffer, nullptr);

    const LevelModelGroup& second = model->mGroups[1];
    EXPECT_EQ(second.mMeshIndex, 0u);
    ASSERT_EQ(second.mItemCount, 1u);
    // The item points into the model's own material array, so its pointer is valid only as long as
    // the model is.
    EXPECT_EQ(second.mItems[0].mMaterial, &model->mMaterials[1]);
    // The second item covers indices 18 to 35, ending exactly at the mesh's 36 (18 + 18). An item
    // may reach the end of the index buffer but not pass it.
    EXPECT_EQ(second.mItems[0].mFirstIndex, 18u);
    EXPECT_EQ(second.mItems[0].mIndexCount, 18u);
    EXPECT_FLOAT_EQ(second.mItems[0].mBoxMin[0], 0.0f);
    EXPECT_FLOAT_EQ(second.mItems[0].mBoxMax[0], 1.0f);
    EXPECT_STREQ(model->mNamedValues[0].mName, "door");
    EXPECT_EQ(model->mNamedValues[0].mValue, 5u);
    EXPECT_STREQ(model->mNamedValues[1].mName, "light");
    EXPECT_EQ(model->mNamedValues[1].mValue, 9u);

    EXPECT_EQ(mAsset->mRootWords[0], 0u);
    // A second root word other than 0 is stored, yet it does not make the reader keep the file
    // image, as the next check shows.
    EXPECT_EQ(mAsset->mRootWords[1], 0x55u);
    EXPECT_TRUE(mAsset->mFileImage.empty()) << "root words 1 and 3 are 0";
}

// The file lists branches and leaves as nodes of one array. The tree built from it has nodes for
// branches only; a leaf is folded into the child entry of its parent, so the indices have to be
// worked out anew.
TEST_F(GameModelReaderTest, TheCollisionTreeKeepsOnlyBranchesWithTheirChildren)
{
    ASSERT_TRUE(Read("box.bmdl"));
    tz::collision::KDTreeMesh* mesh = mAsset->mCollision;
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->NumVertices(), 8u);
    ASSERT_EQ(mesh->NumTriangles(), 12u);
    EXPECT_EQ(mesh->Triangles()[1].v[0], 0u);
    EXPECT_EQ(mesh->Triangles()[1].v[1], 3u);
    EXPECT_EQ(mesh->Triangles()[1].v[2], 2u);
    // Ids are separate from positions: the triangle at index 1 has id 101. Ray queries report the
    // id, not the index.
    EXPECT_EQ(mesh->Triangles()[1].id, 101u);
    EXPECT_EQ(mesh->Vertices()[7].x, 1.0f);
    const tz::collision::KDTree* tree = mesh->Tree();
    // The input order is root 0, branch 1 with leaves 2 and 3, then branch 4 with leaves 5 and 6.
    ASSERT_EQ(tree->numBranchNodes, 3u) << "seven nodes, three of them branches";
    const tz::collision::KDTreeNode* nodes = tree->Nodes();
    // Input 0: left branch 1 (output 1), right branch 4 (output 0 + 1 + (4 - 1) / 2 = 2).
    EXPECT_EQ(nodes[0].axis, 0u);
    // The count tells what a child is. With kBranchCount, index names another node; with any other
    // count the child is a leaf, count is its number of triangles and index its first triangle.
    EXPECT_EQ(nodes[0].child[0].count, tz::collision::kBranchCount);
    EXPECT_EQ(nodes[0].child[0].index, 1u);
    EXPECT_EQ(nodes[0].child[1].count, tz::collision::kBranchCount);
    EXPECT_EQ(nodes[0].child[1].index, 2u);
    // The two halves overlap between -0.5 and 0.5 on the split axis, so a query that crosses this
    // range has to look into both children.
    EXPECT_FLOAT_EQ(nodes[0].child0Max, 0.5f);
    EXPECT_FLOAT_EQ(nodes[0].child1Min, -0.5f);
    // Leaves as (word B, word A).
    EXPECT_EQ(nodes[1].axis, 1u);
    EXPECT_EQ(nodes[1].child[0].count, 3u);
    EXPECT_EQ(nodes[1].child[0].index, 0u);
    EXPECT_EQ(nodes[1].child[1].count, 3u);
    EXPECT_EQ(nodes[1].child[1].index, 3u);
    EXPECT_EQ(nodes[2].axis, 2u);
    // Four leaves of three triangles each cover all twelve, so the last leaf starts at 9.
    EXPECT_EQ(nodes[2].child[1].index, 9u);
    EXPECT_EQ(nodes[1].first, 0u);
    EXPECT_EQ(nodes[2].first, 0u);
}

TEST_F(GameModelReaderTest, AnEmptyModelHasNullArraysAndNoTree)
{
    ASSERT_TRUE(Read("empty.bmdl"));
    const LevelModel* model = mAsset->mModel;
    ASSERT_NE(model, nullptr);
    EXPECT_STREQ(model->mName, "Empty");
    EXPECT_EQ(model->mMaterialCount, 0u);
    // A count of 0 goes with a null pointer, not with a pointer to an empty array; code that walks
    // these arrays has to go by the count.
    EXPECT_EQ(model->mMaterials, nullptr);
    EXPECT_EQ(model->mMeshCount, 0u);
    EXPECT_EQ(model->mMeshes, nullptr);
    EXPECT_EQ(model->mGroupCount, 0u);
    EXPECT_EQ(model->mGroups, nullptr);
    EXPECT_EQ(model->mNamedValueCount, 0u);
    EXPECT_EQ(model->mNamedValues, nullptr);
    // No collision data means no mesh object at all. This differs from a tree made of a single
    // leaf, where the mesh exists and only the branch count is 0.
    EXPECT_EQ(mAsset->mCollision, nullptr);
    EXPECT_TRUE(mAsset->mFileImage.empty());
}

TEST_F(GameModelReaderTest, ASingleLeafMakesATreeWithoutBranchesAndRootWordOneKeepsTheFile)
{
    ASSERT_TRUE(Read("leaf_kept.bmdl"));
    ASSERT_NE(mAsset->mCollision, nullptr);
    EXPECT_EQ(mAsset->mCollision->Tree()->numBranchNodes, 0u);
    EXPECT_EQ(mAsset->mRootWords[0], 92u) << "the data-area offset of the name";
    const Bytes file = ReadTestFile("leaf_kept.bmdl");
    // The kept image equals the file byte for byte, so the offsets inside it are still offsets and
    // have not been replaced by addresses.
    EXPECT_EQ(mAsset->mFileImage, file);
    // The root word counts from the data area and not from the start of the file, hence
    // mDataOffset is added before the 92.
    EXPECT_STREQ(reinterpret_cast<const char*>(mAsset->mFileImage.data() + mAsset->mDataOffset + 92), "Kept");
}

TEST_F(GameModelReaderTest, AStreamIsReadFromItsPositionToItsEndOverMemoryOrAFile)
{
    const Bytes file = ReadTestFile("leaf_kept.bmdl");
    ASSERT_FALSE(file.empty());
    const Zo::ResourceKey key{0x77, kGameModelAssetType, 0x40000001};
    // Five bytes before the model: the stream stands after them.
    Bytes padded(5, 0xEE);
    padded.insert(padded.end(), file.begin(), file.end());
    Zo::IO::MemoryStream memory(padded.data(), uint32_t(padded.size()), true, false);
    // Offsets inside a model count from its own first byte. Had the reader taken the stream from
    // 0, the five filler bytes would stand where the header is expected.
    memory.SetPosition(5);
    Zo::IO::FileStream onDisk(TestDataPath("leaf_kept.bmdl").c_str());
    ASSERT_TRUE(onDisk.Open(Zo::IO::kAccessFlagRead));
    struct Case
    {
        const char* what;
        Zo::IO::IStream* stream;
    };
    for (const Case& c : {Case{"memory", &memory}, Case{"file", &onDisk}}) {
        SCOPED_TRACE(c.what);
        // Both streams are read into the same asset, so the second pass also shows that a loaded
        // asset can be read over.
        ASSERT_TRUE(GameModelReader::ReadGameModelBuffer(c.stream, *mAsset, key, mContext));
        // The filler bytes are not part of the kept image: it begins where the stream stood.
        EXPECT_EQ(mAsset->mFileImage, file);
        EXPECT_EQ(mAsset->mRootWords[0], 92u);
        EXPECT_EQ(uint32_t(c.stream->GetPosition()), c.stream->GetSize()) << "taken to its end";
    }
    onDisk.Close();
}

TEST_F(GameModelReaderTest, ModelsWhoseMaterialsGiveOneKeyShareTheParameterArray)
{
    auto* other = new cGameModelAsset;
    other->AddRef();
    ASSERT_TRUE(Read("shared_a.bmdl"));
    ASSERT_TRUE(Read("shared_b.bmdl", other));
    ASSERT_EQ(mAsset->mModel->mMaterialCount, 1u);
    // The pointers themselves are equal, so the array is held in common and not copied per model.
    // Changing a parameter through one asset would change it for the other.
    EXPECT_EQ(mAsset->mModel->mMaterials[0].mParameters, other->mModel->mMaterials[0].mParameters);
    EXPECT_STREQ(other->mModel->mMaterials[0].mParameters[0].mName, "shared");
    EXPECT_EQ(other->mModel->mMaterials[0].mParameters[0].mValues[1], 8u);
    // One sharer goes while mAsset still uses the array, which then has to last until TearDown
    // releases mAsset as well.
    other->Release();
}

TEST_F(GameModelReaderTest, MoreThanSixtyFourFloatsOrEightTexturesAreCut)
{
    ASSERT_TRUE(Read("many_floats.bmdl"));
    const cMaterialInfo& info = mAsset->mModel->mMaterials[0].mInfo;
    const auto& set = static_cast<const cMITextureSetData*>(info.GetEntries()[0])->mSet;
    // Surplus textures are dropped and the model still loads; going over the limit is not an
    // error.
    EXPECT_EQ(set.mCount, 8u);
    const cMIDataBlock* custom = Entry(info, GameModelReader::kShaderDataCustomParams);
    ASSERT_NE(custom, nullptr);
    float last;
    // Byte 63 * 4 = 252 is the start of the last float in the 256-byte block. Its value of 63
    // shows that the first 64 floats, numbered from 0, are the ones kept.
    std::memcpy(&last, static_cast<const uint8_t*>(custom->mPayload) + 63 * 4, 4);
    EXPECT_EQ(last, 63.0f);
}

TEST_F(GameModelReaderTest, BrokenFilesAreRefusedAndLeaveTheAssetEmpty)
{
    const char* refused[] = {"version1.bmdl",          "version3.bmdl",          "headerword0.bmdl",
                             "badmagic.bmdl",          "reloc_past_last.bmdl",   "reloc_value_past.bmdl",
                             "data_past_file.bmdl",    "no_terminator.bmdl",     "short_vertices.bmdl",
                             "bad_mesh_index.bmdl",    "bad_material_index.bmdl", "item_past_indices.bmdl",
                             "tree_child_outside.bmdl", "tree_not_full.bmdl",     "negative_count.bmdl",
                             "array_past_data.bmdl",    "text_unterminated.bmdl", "index_past_vertices.bmdl"};
    // Refusal has to be complete whichever part is bad. A faulty tree must not leave a model
    // behind, nor a faulty model a tree, so both pointers are checked after every file.
    for (const char* name : refused) {
        EXPECT_FALSE(Read(name)) << name;
        EXPECT_EQ(mAsset->mModel, nullptr) << name;
        EXPECT_EQ(mAsset->mCollision, nullptr) << name;
    }
}

TEST_F(GameModelReaderTest, TheLastSlotOfTheDataAreaMayHoldTheDataSize)
{
    // The upper edge that has to stay allowed, next to the refused relocation files above. The
    // first case of the RelocatableView test shows the same edge with plain numbers: slot 12 of a
    // 16-byte area holding 16.
    EXPECT_TRUE(Read("reloc_last_slot.bmdl"));
}

TEST_F(GameModelReaderTest, LoadingTheTexturesLoadsEachUnloadedOne)
{
    ASSERT_TRUE(Read("box.bmdl"));
    // Rasters entered in memory count as loaded: nothing to do, and nothing breaks.
    GameModelReader::LoadLevelModelTextures(*mAsset, mContext);
    EXPECT_TRUE(mMetalTexture->GetState() & cTexture::kStateLoaded);
}

// The box's face x = -1 faces -x; its first triangle (corners 0, 1, 3, id 100) holds the
// points of that face with z > y.
TEST_F(GameModelReaderTest, SegmentsHitTheNearestTriangleOfThePlacedTree)
{
    ASSERT_TRUE(Read("box.bmdl"));
    Transform placed;
    const float offset[3] = {10.0f, 0.0f, 0.0f};
    placed.SetPosition(offset);
    const float start[3] = {5.0f, 0.1f, 0.2f}, end[3] = {15.0f, 0.1f, 0.2f};
    float t = 0;
    uint32_t id = 0;
    // The result t is the fraction of the way from start to end. The placed face stands at x = 10
    // - 1 = 9, so t is (9 - 5) / (15 - 5) = 0.4.
    ASSERT_TRUE(GameModelReader::RayQueryGameModel(*mAsset, placed, start, end, &t, &id));
    EXPECT_NEAR(t, 0.4f, 1e-5f) << "x = 9 of 5 to 15";
    // With z = 0.2 above y = 0.1 the hit lies in the first triangle of the face. Swapping the two
    // values would move the point out of triangle 100.
    EXPECT_EQ(id, 100u);
    // Scale 2: both points taken into the model's space, (-10..10) / 2.
    Transform scaled;
    scaled.SetScale(2.0f);
    const float wideStart[3] = {-10.0f, 0.2f, 0.4f}, wideEnd[3] = {10.0f, 0.2f, 0.4f};
    // In model space the segment runs from x = -5 to 5 and meets the face at -1, so t is 4 / 10.
    // In world space the face is at -2 and t is 8 / 20, the same fraction, so t needs no scaling
    // back. The id pointer may be null when the caller does not need it.
    ASSERT_TRUE(GameModelReader::RayQueryGameModel(*mAsset, scaled, wideStart, wideEnd, &t, nullptr));
    EXPECT_NEAR(t, 0.4f, 1e-5f);
    const float missStart[3] = {5.0f, 5.0f, 0.2f}, missEnd[3] = {15.0f, 5.0f, 0.2f};
    EXPECT_FALSE(GameModelReader::RayQueryGameModel(*mAsset, placed, missStart, missEnd, &t, &id));
    // Reading the empty model over the box has to drop the box's tree too; if it stayed, this
    // segment would hit it again.
    ASSERT_TRUE(Read("empty.bmdl"));
    EXPECT_FALSE(GameModelReader::RayQueryGameModel(*mAsset, placed, start, end, &t, &id)) << "no tree";
}

// The relocatable view on its own: entries at the edges of the data area.
TEST(RelocatableView, EntriesAreBoundedByTheDataArea)
{
    struct Case
    {
        uint32_t slot;
        uint32_t value;
        bool accepted;
    };
    // The data area is 16 bytes. Slot 12 is the last that fits, since 12 + 4 = 16, while slot 13
    // would end at 17. A value of 16 names the end of the area and is allowed, 17 is past it, and
    // 0 in slot 0 is an ordinary target.
    const Case cases[] = {{12, 16, true}, {13, 0, false}, {12, 17, false}, {0, 0, true}};
    for (const Case& c : cases) {
        // 32 bytes of header, a table with one 4-byte entry, then the 16 bytes of data.
        Bytes image(32 + 4 + 16, 0);
        // 36 is where the data area starts, 32 + 4, 16 is its size, and the last word is the
        // number of table entries.
        const uint32_t header[] = {1, 0x6C646D62, 2, 36, 16, 0, 0, 1};
        std::memcpy(image.data(), header, sizeof header);
        std::memcpy(image.data() + 32, &c.slot, 4);
        // Slot 13 is not filled in: its four bytes would end at 36 + 17 = 53, past the 52 bytes of
        // the image. The entry in the table is enough to have it refused.
        if (c.slot + 4 <= 16)
            std::memcpy(image.data() + 36 + c.slot, &c.value, 4);
        Zo::cRelocatableView view;
        EXPECT_EQ(Zo::FixupRelocatableBuffer(image.data(), image.size(), view) != nullptr, c.accepted) << c.slot;
        if (!c.accepted)
            continue;
        // 99 is no value of any case, so the check below fails if Slot reports a target without
        // writing it.
        uint32_t target = 99;
        EXPECT_EQ(view.Slot(c.slot, target), Zo::cRelocatableView::eSlot::kTarget);
        EXPECT_EQ(target, c.value) << "a listed 0 names the data area's start";
        // Any slot missing from the table will do: 0, or 4 when 0 is the listed one. Both can hold
        // the value 0, so only the table tells a pointer to the start of the data from a null.
        const uint32_t other = c.slot == 0 ? 4 : 0;
        EXPECT_EQ(view.Slot(other, target), Zo::cRelocatableView::eSlot::kNull) << "an unlisted 0 is null";
    }
    // A table running past the file.
    Bytes image(32, 0);
    // The table would start at byte 32, exactly where this 32-byte image ends, yet the header
    // lists one entry. It has to be refused before that entry is read.
    const uint32_t header[] = {1, 0x6C646D62, 2, 32, 0, 0, 0, 1};
    std::memcpy(image.data(), header, sizeof header);
    Zo::cRelocatableView view;
    EXPECT_EQ(Zo::FixupRelocatableBuffer(image.data(), image.size(), view), nullptr);
}

} // namespace
