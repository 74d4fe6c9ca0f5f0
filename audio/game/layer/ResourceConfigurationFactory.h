// Audio::ResourceConfigurationFactory: the resource factory through which the resource manager
// creates, reads and writes audio configurations. It reads the binary form of packed databases,
// attaches the configuration named by its "parent" key, and writes a configuration's own
// properties as text, one "prop" line each. It also carries the table of the configuration
// keys the audio layer knows, with the value type of each.
#pragma once

#include "app/resources/IResourceFactory.h"

#include "Core/AxlKernel/thread/Mutex.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <string>

namespace Audio
{

class AudioSystem;
class ResourceConfiguration;

class ResourceConfigurationFactory : public IResourceFactory
{
public:
    static constexpr uint32_t kFactoryId = 0x02B23D7F;
    static constexpr uint32_t kConfigurationType = 0x02B9F662;
    static constexpr uint32_t kSubmixConfigurationType = 0x02C9EFF2;
    static constexpr uint32_t kAudioGroup = 0x021407EE;
    // A key type word: the value type code, with this bit for an array of it.
    static constexpr uint32_t kArrayType = 0x80000000u;

    // Names of property ids come from the symbol table of `names` (the running audio system
    // when null).
    explicit ResourceConfigurationFactory(AudioSystem* names = nullptr);

    int32_t AddRef() override;
    int32_t Release() override;
    int32_t GetRefCount() override { return mRefCount.load(); }
    bool Initialize() override { return true; }
    bool Shutdown() override { return true; }
    virtual uint32_t GetFactoryId() const { return kFactoryId; }

    // A new configuration for the record's key, read from it; false, with the out pointer
    // untouched, when the read fails.
    bool CreateResource(IDatabaseRecord* record, IResourceObject** object, void* parameters,
                        uint32_t requestedType) override;
    // Reads the binary form (not from a loose-file database, whose records stay as they are and
    // fail), then attaches the configuration named by "parent" and recomputes. False when the
    // read failed or the parent would form a cycle.
    bool ReadResource(IDatabaseRecord* record, IResourceObject* object, void* parameters,
                      uint32_t requestedType) override;
    // Writes the configuration's own properties as text lines (CR LF) into the record's
    // stream; only for the configuration type. False on a property without a name, a key
    // without a file name, or a write error; the lines before it stay written.
    bool WriteResource(IResourceObject* object, IDatabaseRecord* record, void* parameters, uint32_t type) override;
    uint32_t GetTypeIds(uint32_t* types, uint32_t capacity) override;

    // The type word of a known key id; 0 for an unknown one.
    uint32_t GetKeyType(uint32_t id) const;
    const std::map<uint32_t, uint32_t>& KeyTypes() const { return mKeyTypes; }

protected:
    ~ResourceConfigurationFactory() override = default;

private:
    bool WriteText(ResourceConfiguration& configuration, IDatabaseRecord* record);

    std::atomic<int32_t> mRefCount{0};
    Zo::Thread::Mutex mLock;
    std::map<uint32_t, uint32_t> mKeyTypes;
    AudioSystem* mNames;
};

// The names of the known keys, with their ids and type words, in table order.
struct ConfigurationKey
{
    const char* mName;
    uint32_t mId;
    uint32_t mType;
};
extern const ConfigurationKey kConfigurationKeys[];
extern const uint32_t kConfigurationKeyCount;

} // namespace Audio
