// The Atom feed reader on a feed of 1,000 entries (each with its author, two enclosures, two
// tags and a summary) written in 4 KiB pieces, as the HTTP client writes a reply; beside it
// Expat alone without handlers on the same bytes and pieces (the floor of any reader on it).

#include "sharing/feeds/AtomFeedReader.h"

#include <benchmark/benchmark.h>
#include <expat.h>

#include <memory>
#include <string>

namespace {

// Feeds one generated document, piece by piece, to the feed reader and to bare Expat. The text is
// built on the first call and shared, and both loops cut it at the same offsets, so the gap
// between their rates is what the reader adds. The reader needs its feed set before Begin, then
// the writes in order, then Close before the entries are counted.
const std::string& Feed()
{
    static const std::string text = [] {
        std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<feed xmlns=\"http://www.w3.org/2005/Atom\">"
                          "<id>tag:quillmoor.invalid,2006:aggregator/Creature</id><title>Newest creatures</title>"
                          "<updated>2008-06-17T14:05:33-07:00</updated><author><name>Feed Keeper</name><uri>7001</uri></author>";
        for (int i = 0; i < 1000; ++i) {
            // Starting at 100000 keeps every number at six digits, up to 100999, so all entries
            // have the same length.
            const std::string n = std::to_string(100000 + i);
            out += "<entry><id>tag:quillmoor.invalid,2006:asset/" + n + "</id><title>Creature " + n +
                   "</title><updated>2008-06-18T09:00:00Z</updated><author><name>Player " + n + "</name><uri>" + n +
                   "</uri></author><summary>A creature with many legs and a long tail that it drags behind it "
                   "through the mud of the swamp</summary>"
                   "<link rel=\"enclosure\" type=\"application/x-creature+xml\" href=\"https://dl.quillmoor.invalid/" + n +
                   ".xml\"/><link rel=\"enclosure\" type=\"image/png\" href=\"https://dl.quillmoor.invalid/" + n +
                   ".png\"/><category term=\"legs\" scheme=\"tag\"/><category term=\"swamp\" scheme=\"tag\"/></entry>";
        }
        out += "</feed>";
        return out;
    }();
    return text;
}

// Cuts fall wherever a multiple of 4,096 lands, even inside a tag or a number, so a reader has to
// carry its state from one write to the next.
constexpr size_t kPiece = 4096;

void BM_AtomFeedReader(benchmark::State& state)
{
    const std::string& text = Feed();
    size_t entries = 0;
    for (auto _ : state) {
        // This function keeps its own share of the feed, so the entries can still be counted after
        // the reader has been released.
        auto feed = std::make_shared<cFeed>();
        auto* reader = new cAtomFeedReader();
        // The reader is reference counted: this takes the reference that Release gives back below,
        // and there is no delete.
        reader->AddRef();
        reader->SetFeed(feed);
        reader->Begin();
        for (size_t at = 0; at < text.size(); at += kPiece)
            reader->Write(text.data() + at, static_cast<uint32_t>(std::min(kPiece, text.size() - at)));
        reader->Close();
        reader->Release();
        // Reading the result each time, and passing the sum to DoNotOptimize, keeps the parsed
        // entries in use.
        entries += feed->mEntries.size();
    }
    benchmark::DoNotOptimize(entries);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_AtomFeedReader)->Iterations(1);

void BM_ExpatAloneFeed(benchmark::State& state)
{
    const std::string& text = Feed();
    for (auto _ : state) {
        XML_Parser parser = XML_ParserCreate(nullptr);
        // The last argument 0 tells Expat that more follows; the final piece is usually shorter
        // than kPiece, hence the min.
        for (size_t at = 0; at < text.size(); at += kPiece)
            XML_Parse(parser, text.data() + at, static_cast<int>(std::min(kPiece, text.size() - at)), 0);
        // An empty piece marked final ends the document; only then can Expat tell that nothing is
        // left open.
        XML_Parse(parser, nullptr, 0, 1);
        XML_ParserFree(parser);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_ExpatAloneFeed)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
