#pragma once
// cEditorPartSource: the parts of the baker's bounds check, made as the editor makes them: an
// editor part set up from its block's list, its model an instance of the program's part world
// (kPartWorldId of the model world manager; a part without a model when there is none). One
// editor view of that world serves every part until the check ends. Its handle records are its
// deform handles' weights, in handle order.
//
// The creation flags are read bit by bit as the part's set-up takes them: bit 1 the full
// set-up (handles and display pieces), bit 2 with its model instance, bit 3 at high detail; the
// bounds check's flags 14 ask for all three, as the editor's own part creation does.

#include "bake/blockdata/BakerCommand.h"

#include <cstdint>

class IEditorModelWorld;

namespace BlockData {

inline constexpr uint32_t kPartFlagFull = 1u << 1;
inline constexpr uint32_t kPartFlagWithInstance = 1u << 2;
inline constexpr uint32_t kPartFlagHighDetail = 1u << 3;

class cEditorPartSource final : public IBakerPartSource
{
public:
    cEditorPartSource() = default;
    cEditorPartSource(const cEditorPartSource&) = delete;
    cEditorPartSource& operator=(const cEditorPartSource&) = delete;
    ~cEditorPartSource();

    // A counted editor part (cEditorRigblock) of the key's instance and group; null for a key
    // of instance or group 0 and for a block without a list.
    void* CreatePart(const Zo::ResourceKey& key, uint32_t flags) override;
    // The weights of the part's first deform handles (at most count) in the records' values.
    int32_t GetHandles(void* part, sPartHandleRecord* records, int32_t count) override;
    // Takes the part out (its instances go back to their world) and lets it go.
    void ReleasePart(void* part) override;
    // Lets the part world's view go (the parts still out hold their own).
    void EndCheck() override;

    // The parts made and not yet released.
    int32_t GetLivePartCount() const { return mLiveParts; }

private:
    int32_t mLiveParts = 0;
    IEditorModelWorld* mpWorld = nullptr; // counted; made by the first part the part world serves
};

} // namespace BlockData
