/*
 * Turns UTF-8 bytes arriving in pieces of any size into UTF-16 and feeds them to the XML model
 * parser, which fills the model. Write holds back a character split between two pieces until its
 * remaining bytes come. The first failure is kept and refuses all later writes; Close ends the
 * parse and gives the verdict.
 */
#include "sharing/jobs/ModelReaderStream.h"

#include "Core/AxlKernel/text/TextEncoding.h"
#include "editor/model/files/EditorModelData.h"
#include "editor/model/files/XmlModelFile.h"

#include <vector>

namespace {

// The length of the UTF-8 sequence its lead byte starts; 0 for a byte no sequence starts with.
size_t SequenceLength(uint8_t lead)
{
    if (lead < 0x80) {
        return 1;
    }
    // 0xC0 and 0xC1 are left out because they could only start overlong forms; above 0xF4 a
    // sequence would pass U+10FFFF.
    if (lead >= 0xC2 && lead <= 0xDF) {
        return 2;
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        return 4;
    }
    return 0;
}

// Where the last, incomplete sequence of the text starts (its size when the text ends whole).
size_t CompletePrefix(const std::string& text)
{
    const size_t size = text.size();
    // An incomplete sequence has at most 3 bytes, so looking 3 back is enough. For 61 E2 82, the
    // lead E2 is 2 back and needs 3 bytes, so 1 is returned and E2 82 waits. Invalid bytes count
    // as whole, leaving the converter to reject them.
    for (size_t back = 1; back <= 3 && back <= size; ++back) {
        const auto byte = uint8_t(text[size - back]);
        if ((byte & 0xC0) != 0x80) {
            const size_t length = SequenceLength(byte);
            return length > back ? size - back : size;
        }
    }
    return size;
}

} // namespace

cModelReaderStream::cModelReaderStream(cEditorModelData* model) : mModel(model)
{
    if (mModel != nullptr) {
        mModel->AddRef();
        mContext = CreateXmlModelReadContext();
        BeginXmlModelRead(mContext, mModel);
    } else {
        mFailed = true;
    }
}

cModelReaderStream::~cModelReaderStream()
{
    if (mContext != nullptr) {
        DestroyXmlModelReadContext(mContext);
    }
    if (mModel != nullptr) {
        mModel->Release();
    }
}

int32_t cModelReaderStream::GetState()
{
    if (!mOpen) {
        return kStateClosed;
    }
    return mFailed ? kStateFailed : 0;
}

bool cModelReaderStream::Write(const void* data, uint32_t size)
{
    if (!mOpen || mFailed) {
        return false;
    }
    // Comparing with the room left avoids a sum that could overflow.
    if (size > kMaxBytes - mBytesWritten) {
        mFailed = true;
        return false;
    }
    mBytesWritten += size;
    mPending.append(static_cast<const char*>(data), size);
    const size_t whole = CompletePrefix(mPending);
    if (whole == 0) {
        return true;
    }
    // One unit per byte is enough: UTF-8 never has fewer bytes than UTF-16 has units.
    std::vector<char16_t> text(whole);
    int32_t produced = int32_t(text.size());
    const int32_t used = Zo::TextEncoding::Convert(mPending.data(), int32_t(whole), Zo::TextEncoding::kEncodingUTF8,
                                                   text.data(), &produced, Zo::TextEncoding::kEncodingUTF16);
    if (used != int32_t(whole)) {
        mFailed = true; // malformed UTF-8
        return false;
    }
    mPending.erase(0, whole);
    if (!FeedXmlModelRead(mContext, text.data(), produced, false)) {
        mFailed = true;
        return false;
    }
    return true;
}

bool cModelReaderStream::Close()
{
    if (!mOpen) {
        return mValid;
    }
    mOpen = false;
    // Bytes still pending mean the text ended inside a character. The order matters: after a
    // failure, which includes a null model, the parser is not called, and validation runs only
    // once the final feed has succeeded. Later calls return this same result.
    mValid = !mFailed && mPending.empty() && FeedXmlModelRead(mContext, nullptr, 0, true) && ValidateXmlModel(mContext);
    return mValid;
}
