// The Atom feed reader on arbitrary bytes, written whole and in pieces of random sizes (drawn
// from a generator seeded by the input): both must end alike, with the same entries.

#include "sharing/feeds/AtomFeedReader.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

// What one pass over the input leaves behind; holding the feed here keeps its entries readable
// after the reader is released.
struct tResult
{
    std::shared_ptr<cFeed> mFeed = std::make_shared<cFeed>();
    bool mOk = true;
};

tResult Feed(const uint8_t* data, size_t size, bool pieces)
{
    tResult result;
    auto* reader = new cAtomFeedReader();
    reader->AddRef();
    reader->SetFeed(result.mFeed);
    if (!reader->Begin()) {
        std::abort();
    }
    // Seeding from the input makes a failing split repeatable. The low bit keeps the state
    // nonzero, since xorshift would stay at zero and cut only one-byte pieces.
    uint32_t state = Zo::StdC::FNV1Hash(data, size) | 1u;
    size_t at = 0;
    while (at < size && result.mOk) {
        size_t count = size - at;
        if (pieces) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            // Between 1 and 97 bytes, capped at what is left, so the loop advances each time: with
            // 10 bytes left, a draw of 50 gives 10.
            count = std::min<size_t>(count, 1 + state % 97);
        }
        result.mOk = reader->Write(data + at, static_cast<uint32_t>(count));
        at += count;
    }
    // Close stands first so that it runs even after a refused write; the state check below relies
    // on it.
    result.mOk = reader->Close() && result.mOk;
    if (reader->GetState() != cAtomFeedReader::kStateNotActive) {
        std::abort();
    }
    reader->Release();
    return result;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const tResult whole = Feed(data, size, false);
    const tResult pieces = Feed(data, size, true);
    if (whole.mOk != pieces.mOk) {
        std::abort();
    }
    // After a failure only the verdicts must agree; partial entries are not compared.
    if (whole.mOk) {
        const auto& a = whole.mFeed->mEntries;
        const auto& b = pieces.mFeed->mEntries;
        if (a.size() != b.size() || whole.mFeed->mIdText != pieces.mFeed->mIdText) {
            std::abort();
        }
        for (size_t i = 0; i < a.size(); ++i) {
            if (a[i].mAssetId != b[i].mAssetId || a[i].mTitle != b[i].mTitle || a[i].mDataUrl != b[i].mDataUrl ||
                a[i].mCategories != b[i].mCategories) {
                std::abort();
            }
        }
    }
    return 0;
}
