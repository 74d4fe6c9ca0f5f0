// Fuzz target: text read as a rig file through LoadRigFromFile with a capability name table
// (the eleven flagged codes, foot implying limb), then the finished rig's selections and
// conditions. A finished rig holds fewer than 256 blocks in one tree under block 0 whose
// child and descendant ranges stay inside the rig.
#include "Core/AxlKernel/tests/ScratchDirectory.h"
#include "FuzzRigChecks.h"
#include "animation/runtime/rigs/CreatureRig.h"
#include "animation/runtime/rigs/RigFile.h"
#include "animation/runtime/tests/support/FakeProceduralAnim.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <unistd.h>

namespace {

// The rig file each input is written to, in a private folder removed with it at exit.
std::string ScratchPath()
{
    static const Zo::Test::ScratchDirectory folder;
    return folder.Path().empty() ? Zo::Test::TemporaryFolder() + "/fuzz.blocks" : folder / "fuzz.blocks";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 16384)
        return 0;
    static const std::string path = ScratchPath();
    static FakeProceduralAnim* fake = [] {
        auto* f = new FakeProceduralAnim;
        f->AddStandardCapabilityNames();
        f->AddImplication(kCapabilityFoot, {kCapabilityLimb});
        return f;
    }();
    (void)fake;
    {
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    cCreatureRig* rig = new cCreatureRig;
    rig->AddRef();
    if (LoadRigFromFile(*rig, path.c_str()))
        CheckFinishedRig(*rig);
    rig->Release();
    return 0;
}
