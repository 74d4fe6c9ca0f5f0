// Fuzz target: bytes read as a skin mesh file. Data that reads is written again (version 13)
// and must read back to the same lists.
#include "ModelFilesFuzzSupport.h"

#include "editor/model/files/SkinMeshData.h"
#include "editor/model/files/SkinMeshFile.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    FuzzStream in(data, size);
    FuzzHeld<cSkinMeshData> mesh;
    if (!ReadSkinMesh(in.mStream, mesh.mObject))
        return 0;
    FuzzStream out;
    if (!WriteSkinMesh(out.mStream, mesh.mObject))
        std::abort();
    FuzzStream again(out.Data(), out.Size());
    FuzzHeld<cSkinMeshData> back;
    if (!ReadSkinMesh(again.mStream, back.mObject) || !(back->mHeader == mesh->mHeader) ||
        back->mPartRecords != mesh->mPartRecords || back->mListB != mesh->mListB ||
        back->mListBBytes != mesh->mListBBytes || back->mListC1 != mesh->mListC1 || back->mListC2 != mesh->mListC2 ||
        back->mListC3 != mesh->mListC3 || back->mValue != mesh->mValue || back->mListD != mesh->mListD)
        std::abort();
    return 0;
}
