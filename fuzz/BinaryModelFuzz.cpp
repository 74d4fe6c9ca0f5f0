// Fuzz target: bytes read as a binary model file. A record that reads is written again and
// must read back to the same header and blocks.
#include "ModelFilesFuzzSupport.h"

#include "editor/model/files/BinaryModelFile.h"
#include "editor/model/files/EditorModelData.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    FuzzStream in(data, size);
    FuzzHeld<cEditorModelData> record;
    if (!ReadBinaryModel(in.mStream, record.mObject))
        return 0;
    FuzzStream out;
    if (!WriteBinaryModel(out.mStream, record.mObject))
        std::abort();
    FuzzStream again(out.Data(), out.Size());
    FuzzHeld<cEditorModelData> back;
    if (!ReadBinaryModel(again.mStream, back.mObject) || !(back->mHeader == record->mHeader) ||
        back->mBlocks != record->mBlocks)
        std::abort();
    return 0;
}
