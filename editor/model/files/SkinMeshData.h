#pragma once
// cSkinMeshData: the skin mesh data the skinner builds from a model for the game: the model
// header, one 152-byte part record per part, and lists whose meaning the skinner gives them.
// Only stored and transferred here. Casts to itself by ModelResourceId::kSkinMeshData.
//
// Part record (152 bytes): five u16 (0..8), two bytes (10, 11), two u16 (12, 14), two bytes
// (16, 17), one u16 (18), seven floats (20..44), a 3x3 float matrix (48..83), eleven floats
// (84..124), three u32 (128, 132, 136), four unused bytes (140), two u32 (144, 148).
// List-D record (60 bytes): five u32 (0..16), a 3x3 float matrix (20..55), one float (56).

#include "editor/model/files/ModelDataRecords.h"
#include "editor/model/files/ModelFileResource.h"

using SkinMeshPartRecord = tStoredRecord<152>;
using SkinMeshListDRecord = tStoredRecord<60>;
static_assert(sizeof(SkinMeshPartRecord) == 152);
static_assert(sizeof(SkinMeshListDRecord) == 60);

class cSkinMeshData : public cModelFileResource
{
public:
    void* Cast(uint32_t id) override;
    // The resource's skin mesh data; null when it has none.
    static cSkinMeshData* From(IResourceObject* resource);

    ModelHeaderRecord mHeader;
    tEditorVector<SkinMeshPartRecord> mPartRecords;
    tEditorVector<uint32_t> mListB;
    tEditorVector<uint8_t> mListBBytes; // as long as mListB
    tEditorVector<uint32_t> mListC1, mListC2, mListC3; // of one length
    uint32_t mValue = 0;
    tEditorVector<SkinMeshListDRecord> mListD;

protected:
    ~cSkinMeshData() override = default;
};
