/*
 * Builds audio configurations from database records and writes them back as text, one line per
 * property. CreateResource makes the object and passes it to ReadResource, which reads the binary
 * form, settles the parent and has the derived values recomputed. WriteResource narrows lookups to
 * the configuration's own values; WriteText then walks the ids, with BuildLine formatting each
 * value and KeyName turning keys into file names. CreateResource and WriteResource take the same
 * mutex, while ReadResource takes none itself. The key table maps property ids to declared types,
 * which GetKeyType serves from a map filled at construction.
 */
#include "audio/game/layer/ResourceConfigurationFactory.h"

#include "audio/game/layer/AudioSystem.h"
#include "audio/game/layer/ResourceConfiguration.h"

#include "audio/game/layer/IAudioResources.h"
#include "audio/game/layer/ResourceIndexes.h"
#include "app/resources/IDatabase.h"

#include "Core/AxlKernel/io/EndianStream.h"
#include "Core/AxlKernel/io/IStream.h"
#include "Core/AxlKernel/text/Sprintf.h"
#include "Core/AxlKernel/text/TextEncoding.h"

#include <cstring>
#include <set>
#include <vector>

namespace Audio
{

namespace
{

constexpr uint32_t B = kVariantTypeBool;
constexpr uint32_t U = kVariantTypeUInt32;
constexpr uint32_t F = kVariantTypeFloat;
constexpr uint32_t S = kVariantTypeString16;
constexpr uint32_t K = kVariantTypeKey;
// Combined with an element type by |, so A | F in the table declares an array of floats.
constexpr uint32_t A = ResourceConfigurationFactory::kArrayType;

} // namespace

// Each row is a property name, its 32-bit id and its declared type. Row order carries no meaning,
// since lookups go through the map built from the ids.
const ConfigurationKey kConfigurationKeys[] = {
    {"parent", 0x5F6317D5, K},
    {"gain", 0x25DF0108, F},
    {"pan", 0x4A77693A, F},
    {"pitch", 0x71BC3009, F},
    {"mindistance", 0x0F616B72, F},
    {"maxdistance", 0x03593710, F},
    {"rolloff", 0x2406A047, F},
    {"streambuffersize", 0x3C2B4EA4, U},
    {"streambufferreadsize", 0xB03A6504, U},
    {"is3d", 0x12D2A4D4, B},
    {"islooped", 0x6DD08218, B},
    {"samples", 0x701ED91E, A | K},
    {"fadein", 0x98AC8996, F},
    {"fadeout", 0xE8AB99B9, F},
    {"priority", 0x393F7F7D, F},
    {"autoduck", 0x4BC09757, B},
    {"duckcurve", 0x1446E317, A | F},
    {"ducks", 0xF5447AE1, B},
    {"attenuation", 0x1E4DB1EB, A | F},
    {"primitives", 0x3DA0A727, A | S},
    {"soundtype", 0x51997DB2, K},
    {"enable", 0x86835D38, F},
    {"startdelay", 0x29E8B9F8, F},
    {"randomstartdelay", 0x77C00609, F},
    {"showmindistance", 0x72CAA95F, B},
    {"footcurvenumlegstogain", 0x39B853A3, A | F},
    {"footcurveveltogain", 0x7F30F249, A | F},
    {"footcurvelentohipass", 0xD7E85196, A | F},
    {"footcurvemasstopitch", 0x0A15B885, A | F},
    {"footcurvefootsizetopitch", 0xD9534BB0, A | F},
    {"footcurvemasstohipass", 0x917EE1DB, A | F},
    {"footcurvemasstogain", 0x61E3EE74, A | F},
    {"footcurvefootsizetogain", 0xA1D9E5F7, A | F},
    {"footcurvefootsizetohipass", 0x6F5B6DA8, A | F},
    {"atmospheric", 0x0F70317C, A | F},
    {"polyphony", 0xBAF7F4F9, U},
    {"streampoolguid", 0x79DA6D74, K},
    {"probability", 0x8FC9308E, F},
    {"dspchain", 0x6F166215, A | S},
    {"syms", 0x112590ED, A | S},
    {"dacoutputmode", 0x1F6EF3D1, S},
    {"ignorecontext", 0x771119F4, B},
    {"voicetemplate", 0x544E850B, K},
    {"foottype", 0xDD94FB65, S},
    {"mouthtype", 0x0E40C402, S},
    {"weapontype", 0x2DC2A89D, S},
    {"time", 0x9E3669DA, F},
    {"wetlevel", 0x49EB68DB, A | F},
    {"reverbtime", 0x0DEB318A, F},
    {"reverbspacesize", 0xFE04BD3E, F},
    {"timeinvariantpitch", 0x82BEAFE0, F},
    {"listeneroffset", 0x64D7BE3C, A | F},
};
const uint32_t kConfigurationKeyCount = uint32_t(std::size(kConfigurationKeys));

ResourceConfigurationFactory::ResourceConfigurationFactory(AudioSystem* names) : mNames(names)
{
    // emplace keeps the first entry for an id, so a later row repeating an id would be ignored
    // without notice.
    for (const ConfigurationKey& key : kConfigurationKeys)
        mKeyTypes.emplace(key.mId, key.mType);
}

int32_t ResourceConfigurationFactory::AddRef() { return mRefCount.fetch_add(1) + 1; }

// Exactly one caller sees the count reach zero, because fetch_sub returns the value before its own
// subtraction. After the delete no member may be touched, hence the literal 0.
int32_t ResourceConfigurationFactory::Release()
{
    const int32_t left = mRefCount.fetch_sub(1) - 1;
    if (left > 0)
        return left;
    delete this;
    return 0;
}

// Returns 0 for an id that is not in the table.
uint32_t ResourceConfigurationFactory::GetKeyType(uint32_t id) const
{
    const auto at = mKeyTypes.find(id);
    return at == mKeyTypes.end() ? 0 : at->second;
}

// A null array asks for the number of types. With an array the answer is all or nothing: room for
// fewer than two entries gives 0 and writes nothing.
uint32_t ResourceConfigurationFactory::GetTypeIds(uint32_t* types, uint32_t capacity)
{
    if (types == nullptr)
        return 2;
    if (capacity < 2)
        return 0;
    types[0] = kConfigurationType;
    types[1] = kSubmixConfigurationType;
    return 2;
}

// On success the caller receives the one reference taken here; on failure *object is left as it
// was.
bool ResourceConfigurationFactory::CreateResource(IDatabaseRecord* record, IResourceObject** object,
                                                  void* parameters, uint32_t requestedType)
{
    if (record == nullptr || object == nullptr)
        return false;
    Zo::Thread::AutoMutex lock(mLock);
    auto* configuration = new ResourceConfiguration;
    // A new configuration starts with a count of zero. Taking the reference before reading lets
    // the failure path delete it through Release, the destructor being protected.
    configuration->AddRef();
    configuration->SetResourceKey(record->GetKey());
    if (!ReadResource(record, configuration, parameters, requestedType))
    {
        configuration->Release();
        return false;
    }
    *object = configuration;
    return true;
}

// Fills an existing configuration. A false result does not mean an untouched object: properties
// read before the failure stay, and the parent and derived values are still settled below.
bool ResourceConfigurationFactory::ReadResource(IDatabaseRecord* record, IResourceObject* object, void*, uint32_t)
{
    // The cast gives null both for a null object and for one of another class, so the next test
    // covers both.
    auto* configuration = dynamic_cast<ResourceConfiguration*>(object);
    if (record == nullptr || configuration == nullptr)
        return false;
    // Stays false for a directory database, whose stream is not read at all.
    bool result = false;
    IDatabase* database = record->GetDatabase();
    // Loose files hold the text form, which is not read here.
    if (database == nullptr || database->GetType() != ResourceIndexes::kDirectoryDatabaseType)
        result = configuration->Read(record->GetStream());

    // A parent named in the binary header stays unless the configuration names one itself:
    // an inherited "parent" is the parent's own parent, and none at all would drop the
    // header's parent with everything inherited from it.
    bool ownParentKey = false;
    // Scans the own values because a lookup by id would go on into the ancestors and could find
    // their "parent" instead.
    for (const auto& entry : configuration->OwnValues())
        ownParentKey = ownParentKey || entry.first == ResourceConfiguration::kParent;
    if (!ownParentKey && configuration->GetParent() != nullptr)
    {
        // Needed on this early way out too, so that the cached gain and groups match the
        // properties just read.
        configuration->Recompute();
        return result;
    }

    Zo::ResourceKey parentKey;
    ResourceConfiguration* parent = nullptr;
    // Here the key can only be the configuration's own: without one, no parent is attached that
    // could supply it. A miss leaves the parent null, and SetParent then attaches none.
    if (configuration->GetKey(ResourceConfiguration::kParent, parentKey))
    {
        // 0 and 0xFFFFFFFF both count as unset, for the group and for the type. A key with group 0
        // and type 0xFFFFFFFF is looked up as kAudioGroup and kConfigurationType with its instance
        // unchanged. Only this local copy is altered, not the stored property.
        if (parentKey.mGroup == 0 || parentKey.mGroup == 0xFFFFFFFFu)
            parentKey.mGroup = kAudioGroup;
        if (parentKey.mType == 0 || parentKey.mType == 0xFFFFFFFFu)
            parentKey.mType = kConfigurationType;
        IResourceObject* found = nullptr;
        IAudioResources* resources = GetAudioResources();
        if (resources && resources->GetResource(parentKey, &found) && found)
        {
            // A resource of another class is given back at once, since the Release at the end runs
            // only for a real parent. The result stays as it was, so a parent that is not found
            // does not fail the read.
            parent = dynamic_cast<ResourceConfiguration*>(found);
            if (parent == nullptr)
                found->Release();
        }
    }
    if (!configuration->SetParent(parent))
        result = false; // the parent has this configuration among its ancestors
    // Must follow SetParent, because gain and groups are derived along the parent chain.
    configuration->Recompute();
    // Drops the reference from the lookup; the configuration holds its own on its parent.
    if (parent)
        parent->Release();
    return result;
}

namespace
{

void Append(std::string& line, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Formats at most 511 characters per call and cuts off the rest. Texts of unknown length are
// therefore added to the line directly, not through here.
void Append(std::string& line, const char* format, ...)
{
    char buffer[512];
    va_list args;
    va_start(args, format);
    const int length = Zo::StdC::Vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    // The returned length is that of the full text, even when it did not fit: 600 means 511
    // characters are in the buffer. Zero or an error adds nothing.
    if (length > 0)
        line.append(buffer, size_t(length) < sizeof buffer ? size_t(length) : sizeof buffer - 1);
}

// Ids written as "prop keys" even with a single element; 0x701ED91E is "samples" in the table.
bool AlwaysKeyList(uint32_t id)
{
    return id == 0x701ED91E || id == ResourceConfiguration::kGroups || id == ResourceConfiguration::kAddGroups ||
           id == ResourceConfiguration::kRemoveGroups;
}

// The file name of a key without its type extension; false when it has none.
bool KeyName(Zo::ResourceKey key, IDatabase* database, std::string& out)
{
    // Only the instance of the stored key decides the name; the key is a by-value copy, so the
    // caller's stays intact.
    key.mGroup = ResourceConfigurationFactory::kAudioGroup;
    key.mType = ResourceConfigurationFactory::kConfigurationType;
    std::u16string name;
    if (IAudioResources* resources = GetAudioResources())
        resources->GetKeyName(key, name);
    // A name containing '!' counts as no name. The record's file path is then tried, and has to
    // pass the same test.
    if (name.empty() || name.find(u'!') != std::u16string::npos)
    {
        std::u16string path;
        IAudioResources* resources = GetAudioResources();
        if (resources != nullptr && resources->GetRecordFilePath(key, path, database))
            name = path;
    }
    if (name.empty() || name.find(u'!') != std::u16string::npos)
        return false;
    out = ConvertToString8FromString16(name);
    // Cuts at the last dot only: "a.b.c" becomes "a.b". A dot in first place is kept, so ".c" does
    // not turn into an empty name.
    const size_t dot = out.rfind('.');
    if (dot != std::string::npos && dot != 0)
        out.erase(dot);
    return true;
}

// One line for a value; false when a key element has no name.
bool BuildLine(const ZoVariant& value, uint32_t id, const char* name, IDatabase* database, std::string& line)
{
    const bool array = (value.GetFlags() & kVariantFlagArray) != 0;
    const uint32_t count = array ? value.GetCount() : 1;
    // The plural word follows the element count, not the array flag: one float gives "prop float
    // attenuation 0.500", two give "prop floats attenuation 0.500 1.000". An empty array gives the
    // singular word and the name with nothing after it.
    const bool many = count > 1;
    const void* data = value.GetDataPtr();
    // Steps by bytes, for elements of fixed size. Text arrays are stepped as string objects
    // instead.
    auto element = [&](uint32_t size, uint32_t i) { return static_cast<const uint8_t*>(data) + size_t(size) * i; };
    switch (value.GetType())
    {
    case kVariantTypeBool:
        Append(line, many ? "prop bools %s" : "prop bool %s", name);
        for (uint32_t i = 0; i < count; ++i)
            line += *element(1, i) ? " true" : " false";
        return true;
    case kVariantTypeInt32:
    case kVariantTypeUInt32:
        Append(line, value.GetType() == kVariantTypeInt32 ? (many ? "prop ints %s" : "prop int %s")
                                                          : (many ? "prop uints %s" : "prop uint %s"),
               name);
        for (uint32_t i = 0; i < count; ++i)
        {
            int32_t number = 0;
            std::memcpy(&number, element(4, i), 4);
            Append(line, " %d", number);
        }
        return true;
    case kVariantTypeFloat:
        Append(line, many ? "prop floats %s" : "prop float %s", name);
        for (uint32_t i = 0; i < count; ++i)
        {
            float number = 0.0f;
            std::memcpy(&number, element(4, i), 4);
            // Three decimals are kept, so 0.70710 is written as 0.707.
            Append(line, " %.3f", double(number));
        }
        return true;
    case kVariantTypeString8:
        Append(line, many ? "prop string8s %s" : "prop string8 %s", name);
        for (uint32_t i = 0; i < count; ++i)
        {
            // An array's data is a row of string objects, while a single text is fetched through
            // the variant's accessor.
            const auto* text = array ? static_cast<const std::string*>(data) + i
                                     : const_cast<ZoVariant&>(value).GetString8Ptr();
            line += ' ';
            line += *text;
        }
        return true;
    case kVariantTypeString16:
        Append(line, many ? "prop strings %s" : "prop string %s", name);
        for (uint32_t i = 0; i < count; ++i)
        {
            const auto* text = array ? static_cast<const std::u16string*>(data) + i
                                     : const_cast<ZoVariant&>(value).GetString16Ptr();
            line += ' ';
            line += ConvertToString8FromString16(*text);
        }
        return true;
    case kVariantTypeKey:
        Append(line, many || AlwaysKeyList(id) ? "prop keys %s" : "prop key %s", name);
        for (uint32_t i = 0; i < count; ++i)
        {
            // The stored key stays as it is: the name is found for a normalised copy.
            Zo::ResourceKey key;
            std::memcpy(&key, element(12, i), 12);
            std::string keyName;
            // One unnamed key fails the whole line; the caller then discards what was built so
            // far.
            if (!KeyName(key, database, keyName))
                return false;
            line += ' ';
            line += keyName;
        }
        return true;
    default:
        return true; // a value of another type gives an empty line
    }
}

} // namespace

// Accepts kConfigurationType only, although GetTypeIds also reports the submix type.
bool ResourceConfigurationFactory::WriteResource(IResourceObject* object, IDatabaseRecord* record, void*,
                                                 uint32_t type)
{
    auto* configuration = dynamic_cast<ResourceConfiguration*>(object);
    if (type != kConfigurationType || configuration == nullptr || record == nullptr)
        return false;
    Zo::Thread::AutoMutex lock(mLock);
    // The earlier state is restored afterwards rather than cleared, so a configuration already in
    // that mode stays in it.
    const bool wasRecomputing = configuration->IsRecomputing();
    configuration->SetRecomputing(true); // own values only, no cached ones
    const bool result = WriteText(*configuration, record);
    configuration->SetRecomputing(wasRecomputing);
    return result;
}

// The set yields ids in ascending order, which fixes the order of the lines. After the first
// failure the result is false, but lines already written remain in the stream. A configuration
// without properties writes nothing and succeeds.
bool ResourceConfigurationFactory::WriteText(ResourceConfiguration& configuration, IDatabaseRecord* record)
{
    Zo::IO::IStream* stream = record->GetStream();
    IDatabase* database = record->GetDatabase();
    // The system given at construction takes precedence over the global one. With neither, no id
    // has a name and the first property fails.
    AudioSystem* names = mNames ? mNames : AudioSystem::Get();
    if (stream == nullptr)
        return false;
    std::set<uint32_t> ids;
    configuration.CollectIds(ids, true);
    bool result = true;
    bool failed = false;
    for (uint32_t id : ids)
    {
        const char* name = names ? names->FindName(id) : nullptr;
        const ZoVariant* value = nullptr;
        std::string line;
        // The order matters: the value is dereferenced only once the lookup has succeeded and the
        // pointer is known to be set.
        if (name == nullptr || !configuration.FindValueConst(id, value) || value == nullptr ||
            !BuildLine(*value, id, name, database, line))
            failed = true;
        if (failed)
            continue; // nothing more is written after a failure
        result = Zo::IO::WriteLine(stream, line.c_str(), int32_t(line.size()), Zo::IO::kLineEndCRLF);
        if (!result)
            failed = true;
    }
    return !failed && result;
}

} // namespace Audio
