/*
 * Builds the form POST for both kinds of postcard through one shared function; the picture kind
 * first reads its image from a resource and fails without it. The finished request goes to the
 * caller, and completion reports false without looking at the reply.
 */
#include "sharing/client/PostcardJobs.h"

#include "sharing/client/SeedvaultEndpoints.h"

#include "AxlNetwork/AxlInternet/HTTPMultipartBody.h"
#include "AxlNetwork/AxlInternet/HTTPRequest.h"
#include "Core/AxlKernel/io/MemoryStream.h"

namespace {

// The form's fields, then the picture when given; a POST to url with a memory reply sink.
bool BuildPostcard(const cPostcardText& text, Zo::IO::IStream* image, uint32_t urlId, HTTPRequest** out)
{
    if (out == nullptr) {
        return false;
    }
    auto* body = new HTTPMultipartBody();
    body->AddRef();
    // The chain stops at the first field that cannot be added, and the later steps are then
    // skipped through ok.
    bool ok = body->AddField("locale", text.mLocale.c_str()) && body->AddField("myEmail", text.mSenderEmail.c_str()) &&
              body->AddField("destEmail", text.mRecipientEmail.c_str()) &&
              body->AddField("msgTxt", text.mMessageText.c_str());
    if (ok && image != nullptr) {
        ok = body->AddFilePart("imagedata", image, "image/jpeg", "postcard.tmp", nullptr);
    }
    auto* reply = new Zo::IO::MemoryStream();
    reply->AddRef();
    // The length of the reply is not known beforehand, so the sink is allowed to grow.
    reply->SetOption(Zo::IO::MemoryStream::kOptionResizable, 1.0f);
    HTTPRequest* request = nullptr;
    ok = ok && CreatePostRequest(SeedvaultUrl::Get(urlId).c_str(), body, reply, &request);
    // The references taken above are dropped before the result is tested, so success and failure
    // release them alike.
    reply->Release();
    body->Release();
    if (!ok) {
        return false;
    }
    request->mResponseHeadHook = GetSeedvaultResponseHook();
    *out = request;
    return true;
}

} // namespace

bool cPostcardJob::BuildRequest(HTTPRequest** out)
{
    Zo::IO::IStream* image = ReadSeedvaultResource(0, mImage);
    if (image == nullptr) {
        return false;
    }
    const bool ok = BuildPostcard(mText, image, SeedvaultUrl::kPostcard, out);
    image->Release();
    return ok;
}

bool cPostcardJob::OnComplete(int32_t /*status*/, const HTTPJob* /*worker*/, ISeedvaultJobQueue& /*queue*/)
{
    return false;
}

bool cTextPostcardJob::BuildRequest(HTTPRequest** out)
{
    return BuildPostcard(mText, nullptr, SeedvaultUrl::kTextPostcard, out);
}

bool cTextPostcardJob::OnComplete(int32_t /*status*/, const HTTPJob* /*worker*/, ISeedvaultJobQueue& /*queue*/)
{
    return false;
}
