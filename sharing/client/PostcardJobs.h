#pragma once
// Postcards through the content-sharing service: a multipart form POST with the fields
// "locale", "myEmail", "destEmail", "msgTxt" in that order and, for a picture postcard, the
// file part "imagedata" ("postcard.tmp", image/jpeg) read from the picture's resource. The
// reply is not examined: both kinds complete as not successful.

#include "sharing/client/SeedvaultJobBase.h"

#include "Core/AxlKernel/resources/ResourceKey.h"

#include <string>

struct cPostcardText
{
    std::string mSenderEmail;
    std::string mRecipientEmail;
    std::string mMessageText;
    std::string mLocale;
};

class cPostcardJob final : public tSeedvaultJob<cPostcardJob>
{
public:
    static constexpr uint32_t kType = 0x0456F852;

    cPostcardJob(const Zo::ResourceKey& image, cPostcardText text) : mImage(image), mText(std::move(text)) {}

    uint32_t GetType() override { return kType; }
    // Fails when the picture names no resource or a field cannot be written.
    bool BuildRequest(HTTPRequest** out) override;
    using ISeedvaultJob::OnComplete;
    bool OnComplete(int32_t status, const HTTPJob* worker, ISeedvaultJobQueue& queue) override;

private:
    friend class tSeedvaultJob<cPostcardJob>;
    ~cPostcardJob() override = default;

    Zo::ResourceKey mImage;
    cPostcardText mText;
};

class cTextPostcardJob final : public tSeedvaultJob<cTextPostcardJob>
{
public:
    static constexpr uint32_t kType = 0x056CDA1B;

    explicit cTextPostcardJob(cPostcardText text) : mText(std::move(text)) {}

    uint32_t GetType() override { return kType; }
    bool BuildRequest(HTTPRequest** out) override;
    using ISeedvaultJob::OnComplete;
    bool OnComplete(int32_t status, const HTTPJob* worker, ISeedvaultJobQueue& queue) override;

private:
    friend class tSeedvaultJob<cTextPostcardJob>;
    ~cTextPostcardJob() override = default;

    cPostcardText mText;
};
