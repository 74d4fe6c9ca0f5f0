/*
 * Turns a database record into a reference-counted resource object that holds the parsed text,
 * with mType choosing between the voice template and the sample map branch. CreateResource makes
 * an empty object and passes it to ReadResource, which parses the record's stream into the
 * object's value. The key is set only after a successful read.
 */
#include "audio/game/layer/AudioTextFactory.h"

#include "audio/game/layer/SampleResource.h"

#include "app/resources/IDatabase.h"

namespace Audio
{

uint32_t AudioTextFactory::GetFactoryId() const
{
    return mType == kVoiceTemplateType ? kVoiceTemplateFactoryId : kSampleMapFactoryId;
}

bool AudioTextFactory::CreateResource(IDatabaseRecord* record, IResourceObject** object, void* parameters,
                                      uint32_t requestedType)
{
    if (object == nullptr || record == nullptr || requestedType != mType)
        return false;
    IResourceObject* created = nullptr;
    if (mType == kVoiceTemplateType)
        created = new VoiceTemplateResource;
    else
        created = new SampleMapResource;
    // This reference passes to the caller through *object. After a failed read the release below
    // gives it back, and *object stays untouched.
    created->AddRef();
    if (!ReadResource(record, created, parameters, requestedType))
    {
        created->Release();
        return false;
    }
    created->SetResourceKey(record->GetKey());
    *object = created;
    return true;
}

bool AudioTextFactory::ReadResource(IDatabaseRecord* record, IResourceObject* object, void*, uint32_t)
{
    if (record == nullptr || object == nullptr)
        return false;
    if (mType == kVoiceTemplateType)
    {
        // The cast gives null for an object of the other kind, which then fails before the stream
        // is fetched.
        auto* resource = dynamic_cast<VoiceTemplateResource*>(object);
        return resource != nullptr && ReadVoiceTemplateText(record->GetStream(), &resource->Value(), &mSystem);
    }
    auto* resource = dynamic_cast<SampleMapResource*>(object);
    return resource != nullptr && ReadSampleMapText(record->GetStream(), &resource->Value(), &mSystem);
}

uint32_t AudioTextFactory::GetTypeIds(uint32_t* types, uint32_t capacity)
{
    if (types != nullptr && capacity > 0)
        types[0] = mType;
    return 1;
}

} // namespace Audio
