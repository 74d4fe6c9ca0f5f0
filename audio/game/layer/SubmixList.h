// The audio system's submixes, in creation order: made from the submix resources of the audio
// data or, without a "master" among them, the built-in Master and Reverb; connected each to
// its target; found by id (0 is "master"); their signal taps driven; and all released at
// shut-down. Everything runs on the audio thread.
#pragma once

#include <cstdint>
#include <vector>

namespace Audio
{

class AudioSystem;
class Submix;

class SubmixList
{
public:
    static constexpr uint32_t kSubmixResourceType = 0x02C9EFF2;
    static constexpr uint32_t kMasterId = 0xF1CC1687;

    explicit SubmixList(AudioSystem& system) : mSystem(system) {}
    ~SubmixList();
    SubmixList(const SubmixList&) = delete;
    SubmixList& operator=(const SubmixList&) = delete;

    // Always true.
    bool CreateSubmixes();
    // True when every submix found its target.
    bool ConnectSubmixSends();
    // The first submix of the id (0 stands for "master"), without a reference.
    Submix* FindSubmix(uint32_t id) const;
    // values with count > 0 go to the submix's tap, or else one by one to the fallback (false).
    bool SendSubmixData(uint32_t id, const void* values, uint32_t count, void (*fallback)(uint32_t value, void* user),
                        void* user);
    bool StartSubmixTap(uint32_t id, uint32_t a, uint32_t b, void* callback, void* user);
    void StopSubmixTap(uint32_t id);
    void ReleaseSubmixes();
    // Appends and registers a built submix (with a reference of the list).
    void Add(Submix* submix);
    const std::vector<Submix*>& Submixes() const { return mSubmixes; }

private:
    bool BuildBuiltIn(bool master);

    AudioSystem& mSystem;
    std::vector<Submix*> mSubmixes; // with a reference each
};

} // namespace Audio
