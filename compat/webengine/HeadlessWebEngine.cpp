/*
 * Runs a page load with no browser behind it and logs what the host asks for. The host installs
 * its services in the engine as plain pointers, which the engine uses but does not delete, so they
 * must outlive their use. A view's LoadURL asks the notification object for leave, has the
 * engine's Fetch bring in the bytes, keeps them as its document and paints its surface from them;
 * Paint then exercises the font services and notifies the host. Views hold a reference to their
 * engine and share its call log, error log and prepared answers. Services must therefore be set
 * before the load that needs them, and a view needs Init or Resize before it has pixels to paint.
 */
#include "compat/webengine/HeadlessWebEngine.h"

#include "compat/webengine/EngineText.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>

namespace ZoWebKit {
namespace {

// Static rather than a member, so the count survives the engine that Release deletes.
std::atomic<int32_t> gReleased{0};

std::string Narrow(const char16_t* text, size_t length)
{
    return Detail::ToUtf8(text, length);
}

std::string LowerScheme(const std::string& url)
{
    const size_t colon = url.find(':');
    if (colon == std::string::npos || colon == 0)
        return {};
    std::string scheme = url.substr(0, colon);
    for (char& c : scheme)
    {
        // ASCII only and independent of the locale: 'A' (65) + 32 is 'a' (97).
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + 32);
        else if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'))
            return {};
    }
    return scheme;
}

// The letters come in the fixed order s, c, a, m, so shift with control reads "sc" and no modifier
// gives an empty string.
std::string Modifiers(const WebModifiers& m)
{
    return std::string(m.shift ? "s" : "") + (m.control ? "c" : "") + (m.alt ? "a" : "") + (m.command ? "m" : "");
}

// Collects a fetch's body and failure.
class BodySink final : public IWebTransportJobSink
{
public:
    void HeadersReady(WebTransportJob&) override { mHeaders = true; }
    void Data(WebTransportJob&, const void* bytes, size_t length) override
    {
        // The body may arrive in many pieces and may hold zero bytes, hence the append by length.
        if (bytes != nullptr && length != 0)
            mBody.append(static_cast<const char*>(bytes), length);
    }
    void Error(WebTransportJob&, const std::string& text, int32_t kind) override
    {
        // A later error replaces the text and kind of an earlier one; the failed flag stays set
        // for the rest of the fetch.
        mFailed = true;
        mText = text;
        mKind = kind;
    }
    std::string mBody;
    std::string mText;
    int32_t mKind = 0;
    bool mFailed = false;
    bool mHeaders = false;
};

} // namespace

// The engine's own memory: the program's allocator when it gave one, else the C heap; every
// block's size is kept so a wrong free is caught.
class HeadlessWebEngine::Memory final : public IWebEngineAllocator
{
public:
    explicit Memory(HeadlessWebEngine& engine) : mEngine(engine) {}
    void* Allocate(size_t size, uint32_t flags, const char* name) override
    {
        // A request for zero bytes asks for one, because malloc(0) may return null and would look
        // like a failure.
        void* p = mEngine.mAllocator ? mEngine.mAllocator->Allocate(size ? size : 1, flags) : std::malloc(size ? size : 1);
        // The size as requested is kept, not the one raised to 1, so a block asked for with size 0
        // must be freed with size 0.
        if (p != nullptr)
            mBlocks[p] = {size, name ? name : ""};
        return p;
    }
    void Free(void* pointer, size_t size) override
    {
        if (pointer == nullptr)
            return;
        // The caller must give back the exact pointer and the exact size. A mismatch is reported
        // and the block stays live, so a later call with the right size can still free it.
        auto it = mBlocks.find(pointer);
        if (it == mBlocks.end() || it->second.first != size)
        {
            mEngine.ReportError("Bad free", 3, 0);
            return;
        }
        mBlocks.erase(it);
        // The block goes back to whichever allocator is installed now, so the allocator must stay
        // the same while blocks are live.
        if (mEngine.mAllocator)
            mEngine.mAllocator->Free(pointer);
        else
            std::free(pointer);
    }
    size_t LiveBlocks() const { return mBlocks.size(); }

private:
    HeadlessWebEngine& mEngine;
    std::map<void*, std::pair<size_t, std::string>> mBlocks;
};

HeadlessWebEngine::HeadlessWebEngine() : mMemory(std::make_unique<Memory>(*this)) {}

HeadlessWebEngine::~HeadlessWebEngine()
{
    // Views go first, while the engine they refer to still has its members. The host must not use
    // a view pointer after this.
    for (HeadlessWebView* view : mViews)
        delete view;
    for (const ValueBlock& block : mValueBlocks)
        delete[] block.values;
}

int32_t HeadlessWebEngine::ReleasedCount()
{
    return gReleased.load();
}

void HeadlessWebEngine::Record(std::string line)
{
    if (mCallLog.size() >= kCallLogLimit)
        mCallLog.pop_front();
    mCallLog.push_back(std::move(line));
}

void HeadlessWebEngine::SetAllocator(IWebAllocator* allocator)
{
    mAllocator = allocator;
    Record(allocator ? "SetAllocator(program)" : "SetAllocator(null)");
}

// Only notes the request; the views, handlers and values stay until Release destroys the engine.
void HeadlessWebEngine::Shutdown()
{
    Record("Shutdown");
    mShutDown = true;
}

// There is no reference count: one call ends the engine, and no member may be touched after the
// delete.
void HeadlessWebEngine::Release()
{
    ++gReleased;
    delete this;
}

IWebEngineAllocator& HeadlessWebEngine::Allocator()
{
    return *mMemory;
}

void HeadlessWebEngine::SetFileSystem(IWebFileSystem* fileSystem)
{
    mFileSystem = fileSystem;
    Record("SetFileSystem");
}

void HeadlessWebEngine::SetFontServer(IWebFontServer* fontServer)
{
    mFontServer = fontServer;
    Record("SetFontServer");
}

void HeadlessWebEngine::SetGlyphCache(IWebGlyphCache* glyphCache)
{
    mGlyphCache = glyphCache;
    Record("SetGlyphCache");
}

// Walks the path a real text run takes: style, font, glyph ids, then metrics and image for each
// glyph. The style is destroyed once the font is found, and the font is released after the last
// glyph.
std::vector<HeadlessDrawnGlyph> HeadlessWebEngine::DrawText(const std::u16string& text, float size)
{
    std::vector<HeadlessDrawnGlyph> drawn;
    if (mFontServer == nullptr || mGlyphCache == nullptr)
        return drawn;
    IWebFont* font = nullptr;
    if (IWebFontStyle* style = mFontServer->CreateFontStyle())
    {
        style->SetSize(size);
        // The font is chosen by the first UTF-16 unit of the text; an empty text passes 0xFFFF in
        // its place.
        font = mFontServer->GetFont(style, 1, nullptr, text.empty() ? char16_t(0xFFFF) : text[0], -1, true);
        style->Destroy();
    }
    if (font == nullptr)
    {
        Record("DrawText(no font)");
        return drawn;
    }
    std::vector<uint16_t> ids(text.size());
    const uint32_t count = text.empty() ? 0
                                        : font->GetGlyphIds(text.data(), uint32_t(text.size()), ids.data(), true,
                                                            int32_t(sizeof(uint16_t)), false);
    // One record for the whole text: each glyph's texture replaces the last in its info object.
    WebCachedGlyph place;
    // The pen starts at 0 and grows by each advance: advances 8, 5 and 7 put the glyphs at x = 0,
    // 8 and 13. A glyph without metrics has advance 0, so the next one lands on the same spot.
    float pen = 0.0f;
    // The second test keeps the loop inside ids should the font report more glyphs than there are
    // UTF-16 units.
    for (uint32_t i = 0; i < count && i < ids.size(); ++i)
    {
        HeadlessDrawnGlyph glyph;
        glyph.glyph = ids[i];
        glyph.x = pen;
        WebGlyphMetrics metrics;
        if (font->GetGlyphMetrics(ids[i], metrics))
            glyph.advance = metrics.advance;
        // The cache is asked first and the font renders only on a miss. If both fail the glyph is
        // still listed, with a null texture and an empty rectangle.
        if (mGlyphCache->FindGlyph(font, ids[i], place) || font->RenderGlyph(ids[i], place))
        {
            mGlyphCache->EndUpdate(place.texture);
            glyph.texture = place.texture ? place.texture->Data() : nullptr;
            glyph.uMin = place.uMin;
            glyph.vMin = place.vMin;
            glyph.uMax = place.uMax;
            glyph.vMax = place.vMax;
        }
        pen += glyph.advance;
        drawn.push_back(glyph);
    }
    // The shared record holds a texture object after the loop if any lookup supplied one, and it
    // is given up here once for the whole text.
    if (place.texture)
        place.texture->Destroy();
    font->Release();
    Record("DrawText(" + std::to_string(drawn.size()) + ")");
    return drawn;
}

std::vector<int32_t> HeadlessWebEngine::TextBoundaries(int32_t kind, const std::u16string& text)
{
    std::vector<int32_t> found;
    WebTextIterator* it = mFontServer ? mFontServer->StartIterator(kind, text.data(), uint32_t(text.size())) : nullptr;
    if (it == nullptr)
        return found;
    // Stops at the first negative position. The size test also ends an iterator that never gets
    // there: a text of n units has at most n + 1 boundaries, so "abc" yields no more than four
    // entries.
    for (int32_t at = mFontServer->IteratorFirst(it); at >= 0 && found.size() <= text.size(); at = mFontServer->IteratorNext(it))
        found.push_back(at);
    return found;
}

void HeadlessWebEngine::SetNotification(IWebViewNotification* notification)
{
    mNotification = notification;
    Record("SetNotification");
}

void HeadlessWebEngine::ReportError(const std::string& text, int32_t kind, int32_t code)
{
    mErrors.push_back(text + "|" + std::to_string(kind) + "|" + std::to_string(code));
}

void HeadlessWebEngine::SetTimeSource(WebTimeSource source)
{
    mTimeSource = source;
}

void HeadlessWebEngine::SetThreadIdentity(WebThreadIdentity source)
{
    mThreadIdentity = source;
}

IWebEngineView* HeadlessWebEngine::CreateView()
{
    auto* view = new HeadlessWebView(*this);
    mViews.push_back(view);
    Record("CreateView");
    return view;
}

// A pointer that is not one of this engine's live views, null included, is ignored without a log
// line.
void HeadlessWebEngine::DestroyView(IWebEngineView* view)
{
    auto it = std::find(mViews.begin(), mViews.end(), view);
    if (it == mViews.end())
        return;
    delete *it;
    mViews.erase(it);
    Record("DestroyView");
}

// Fetch reads the language and user agent from this copy at each load, so a change affects later
// requests only. Writes through the StartupParameters reference take effect too, but leave no log
// line.
void HeadlessWebEngine::SetStartupParameters(const WebStartupParameters& parameters)
{
    mStartup = parameters;
    Record("SetStartupParameters(" + parameters.acceptLanguage + ")");
}

void HeadlessWebEngine::SetRamCache(const WebRamCacheParameters& parameters)
{
    mRamCache = parameters;
    Record("SetRamCache(" + std::to_string(parameters.bytes) + ")");
}

void HeadlessWebEngine::SetDiskCache(const WebDiskCacheParameters& parameters)
{
    mDiskCache = parameters;
    Record("SetDiskCache(" + std::to_string(parameters.bytes) + "," + parameters.folder + ")");
}

void HeadlessWebEngine::SetCookies(const WebCookieParameters& parameters)
{
    mCookies = parameters;
    Record("SetCookies(" + parameters.path + ")");
}

void HeadlessWebEngine::Purge(int32_t a, int32_t b, int32_t c)
{
    Record("Purge(" + std::to_string(a) + "," + std::to_string(b) + "," + std::to_string(c) + ")");
}

bool HeadlessWebEngine::AddTransportHandler(IWebTransportHandler* handler, const char16_t* scheme)
{
    if (handler == nullptr || scheme == nullptr)
        return false;
    // The added colon lets LowerScheme check and lower a bare name. "Game" becomes "Game:" and is
    // stored as "game", the form Fetch looks up; an empty name becomes ":" and is refused.
    std::string name = LowerScheme(Narrow(scheme, std::char_traits<char16_t>::length(scheme)) + ":");
    // One handler per scheme: a second registration fails and the first stays in force until
    // removed.
    if (name.empty() || HandlerFor(name) != nullptr)
        return false;
    mHandlers.emplace_back(name, handler);
    Record("AddTransport(" + name + ")");
    return true;
}

bool HeadlessWebEngine::RemoveTransportHandler(IWebTransportHandler* handler, const char16_t* scheme)
{
    if (scheme == nullptr)
        return false;
    std::string name = LowerScheme(Narrow(scheme, std::char_traits<char16_t>::length(scheme)) + ":");
    // Both name and handler must match, so one handler cannot remove another's registration.
    // Erasing invalidates the iterator, hence the return straight after it.
    for (auto it = mHandlers.begin(); it != mHandlers.end(); ++it)
        if (it->first == name && it->second == handler)
        {
            mHandlers.erase(it);
            Record("RemoveTransport(" + name + ")");
            return true;
        }
    return false;
}

IWebTransportHandler* HeadlessWebEngine::HandlerFor(const std::string& scheme) const
{
    for (const auto& [name, handler] : mHandlers)
        if (name == scheme)
            return handler;
    return nullptr;
}

// Without a time source the clock stands at 0, so deadlines never pass and Fetch relies on its
// step limit.
double HeadlessWebEngine::Now() const
{
    return mTimeSource ? mTimeSource() : 0.0;
}

void HeadlessWebEngine::RebuildRequestHeaders(WebTransportJob&)
{
    Record("RebuildRequestHeaders");
}

// Passes the news on to the job's sink, which during Fetch is the BodySink; a job without a sink
// is only logged.
void HeadlessWebEngine::ResponseHeadersReady(WebTransportJob& job)
{
    Record("ResponseHeaders(" + std::to_string(job.status) + ")");
    if (job.sink)
        job.sink->HeadersReady(job);
}

// The match is exact, and null means no answer was prepared. The pointer refers into the map, so
// Evaluate copies the value at once.
const WebJSValue* HeadlessWebEngine::Answer(const std::u16string& text) const
{
    auto it = mAnswers.find(text);
    return it == mAnswers.end() ? nullptr : &it->second;
}

WebJSValue* HeadlessWebEngine::AllocateValues(size_t count)
{
    // A count of zero, the test switch and exhausted memory all give null, and the log shows each
    // the same way. A failed call uses up no block number.
    WebJSValue* values = count == 0 || mFailValueAllocations ? nullptr : new (std::nothrow) WebJSValue[count];
    if (values == nullptr)
    {
        Record("AllocateValues(" + std::to_string(count) + ")=null");
        return nullptr;
    }
    mValueBlocks.push_back({++mValueBlocksMade, values, count});
    Record("AllocateValues(" + std::to_string(count) + ")=#" + std::to_string(mValueBlocksMade));
    return values;
}

void HeadlessWebEngine::FreeValues(WebJSValue* values, size_t count)
{
    if (values == nullptr)
        return;
    // Only the start of a live block with its original count is accepted; a pointer into the
    // middle, a second free or another count is reported and changes nothing.
    auto it = std::find_if(mValueBlocks.begin(), mValueBlocks.end(),
                           [values](const ValueBlock& block) { return block.values == values; });
    if (it == mValueBlocks.end() || it->count != count)
    {
        ReportError("Bad free", 3, 0);
        return;
    }
    Record("FreeValues(#" + std::to_string(it->number) + ")");
    delete[] it->values;
    mValueBlocks.erase(it);
}

// A null values pointer gives an empty array whatever the count.
void HeadlessWebEngine::MakeArray(WebJSValue& target, const WebJSValue* values, size_t count)
{
    Record("MakeArray(" + (count ? DescribeValue(values) : std::string("none")) + "," + std::to_string(count) + ")");
    // Copy first: the target may be one of the values.
    std::vector<WebJSValue> elements;
    if (values != nullptr)
        elements.assign(values, values + count);
    target = WebJSValue{};
    target.type = WebJSType::kArray;
    target.elements = std::move(elements);
}

std::string HeadlessWebEngine::DescribeValue(const WebJSValue* value) const
{
    if (value == nullptr)
        return "null";
    // std::less orders pointers into unrelated arrays, which a bare < does not guarantee. With
    // block 1 holding 20 values, its start + 3 reads "#1[3]", while start + 20 is past the end and
    // falls outside the block.
    for (const ValueBlock& block : mValueBlocks)
        if (!std::less<const WebJSValue*>()(value, block.values) &&
            std::less<const WebJSValue*>()(value, block.values + block.count))
            return "#" + std::to_string(block.number) + "[" + std::to_string(value - block.values) + "]";
    return "caller";
}

bool HeadlessWebEngine::Fetch(IWebEngineView& view, const std::string& url, std::string& body)
{
    WebTransportJob job;
    job.uri.text = Detail::ToUtf16(url.data(), url.size());
    job.method = WebMethod::kGet;
    // With the clock at 12.0 the deadline is 42.0; it covers the transfer loop, not Init or
    // Connect.
    job.deadline = Now() + kFetchSeconds;
    if (!mStartup.acceptLanguage.empty())
        job.requestHeaders.Set("Accept-Language", mStartup.acceptLanguage);
    if (!mStartup.userAgent.empty())
        job.requestHeaders.Set("User-Agent", mStartup.userAgent);
    if (mNotification)
    {
        // The answer is only remembered for LastNavigationAnswer; a false one does not stop the
        // fetch. The notification object sees the job before any handler and may still change its
        // headers.
        mLastNavigationAnswer = mNotification->Navigation(view, job);
        mNotification->RequestHeaders(view, job);
    }

    const std::string scheme = LowerScheme(url);
    IWebTransportHandler* handler = HandlerFor(scheme);
    if (handler == nullptr)
    {
        // Reached only when no handler serves "file", so a registered one takes precedence over
        // the file system.
        if (scheme == "file" && mFileSystem != nullptr && url.rfind("file://", 0) == 0)
        {
            mRequests.push_back(job.requestHeaders);
            const std::string path = Detail::PercentDecode(url.substr(7));
            if (mFileSystem->ReadWholeFile(path.c_str(), body))
                return true;
            ReportError("Cannot read " + url, 3, 404);
            return false;
        }
        mRequests.push_back(job.requestHeaders);
        ReportError("No transport for " + url, 3, 0);
        return false;
    }

    BodySink sink;
    job.sink = &sink;
    bool ok = handler->Init(job);
    // Copied after Init so that headers the handler adds there are included.
    mRequests.push_back(job.requestHeaders);
    if (ok)
        ok = handler->Connect(job);
    if (ok)
    {
        WebTransferState state = WebTransferState::kContinue;
        int32_t steps = 0;
        while (state == WebTransferState::kContinue)
        {
            // Checked before each step, so a transfer gets at most kTransferStepLimit calls even
            // when the clock stands still.
            if (Now() > job.deadline || ++steps > kTransferStepLimit)
            {
                sink.Error(job, "Timeout on " + url, 1);
                // The state is still kContinue here, so the failure test below does not overwrite
                // the timeout text.
                break;
            }
            state = handler->Transfer(job);
        }
        // A handler that reported its own error keeps it; the general text only fills in when it
        // gave none.
        if (state == WebTransferState::kFailed && !sink.mFailed)
            sink.Error(job, "Transfer failed on " + url, 3);
    }
    else if (!sink.mFailed)
        sink.Error(job, "Cannot connect to " + url, 3);
    // Runs after failure as well as success, even when Init refused the job. The sink and job are
    // locals, so the handler must not keep pointers to them beyond this call.
    handler->Shutdown(job);
    // An error in the sink fails the fetch even if the handler ended as done, and body is then
    // left untouched.
    if (sink.mFailed)
    {
        ReportError(sink.mText, sink.mKind, job.status);
        return false;
    }
    body = std::move(sink.mBody);
    return true;
}

// The view.

void HeadlessWebView::PageSurface::Resize(int32_t width, int32_t height, int32_t padding)
{
    // Negative sizes become 0 and large ones stop at 16384. Width 100 with padding 16 gives a
    // stride of 416 bytes.
    mWidth = std::clamp(width, 0, 16384);
    mHeight = std::clamp(height, 0, 16384);
    mStride = mWidth * 4 + padding;
    // Clears the whole image, old contents included; with height 0 the buffer is empty and Pixels
    // returns null.
    mPixels.assign(static_cast<size_t>(mStride) * static_cast<size_t>(mHeight), 0);
}

bool HeadlessWebView::Init(const WebViewParameters& parameters)
{
    // The padding is read here and in Resize only, so SetRowPadding must come before them to have
    // an effect. The log line shows the requested size, not the clamped one.
    mSurface.Resize(parameters.width, parameters.height, mEngine.RowPadding());
    mInitialised = true;
    mEngine.Record("InitView(" + std::to_string(parameters.width) + "x" + std::to_string(parameters.height) +
                   (parameters.transparent ? ",transparent)" : ")"));
    return true;
}

// Reads and clears the flag, so several changes between two ticks are reported once.
bool HeadlessWebView::Tick()
{
    const bool changed = mChanged;
    mChanged = false;
    return changed;
}

// Hashes mDocument, so the new document must already be stored when this is called.
void HeadlessWebView::Paint(const std::string& url)
{
    const uint32_t base = Detail::Fnv1(url.data(), url.size()) ^ Detail::Fnv1(mDocument.data(), mDocument.size());
    const int32_t width = mSurface.Width();
    uint8_t* pixels = mSurface.Pixels();
    for (int32_t y = 0; pixels != nullptr && y < mSurface.Height(); ++y)
    {
        // Rows are found by stride, not by width × 4, which leaves the padding bytes as they were.
        uint8_t* row = pixels + static_cast<size_t>(y) * static_cast<size_t>(mSurface.Stride());
        for (int32_t x = 0; x < width; ++x)
        {
            // At width 100, pixel (5, 2) holds base + 205 in its low 24 bits. The unsigned sum may
            // wrap, and the mask keeps it out of the top byte, which stays 0xFF.
            const uint32_t value = 0xFF000000u | ((base + static_cast<uint32_t>(y) * static_cast<uint32_t>(width) +
                                                   static_cast<uint32_t>(x)) & 0x00FFFFFFu);
            // The padding can be any number of bytes, so a row may start unaligned; memcpy allows
            // that where a uint32_t store would not.
            std::memcpy(row + static_cast<size_t>(x) * 4, &value, 4);
        }
    }
    // Set before the host is notified, so a Tick made from inside a notification already sees the
    // change.
    mChanged = true;
    if (mEngine.GetFontServer() && mEngine.GetGlyphCache())
        mEngine.DrawText(Detail::ToUtf16(url.data(), url.size()));
    if (IWebViewNotification* n = mEngine.GetNotification())
    {
        n->ImageUpdated(*this, 0, 0, mSurface.Width(), mSurface.Height(), 2);
        n->LoadState(*this, 5);
    }
}

bool HeadlessWebView::LoadURL(const char* url)
{
    if (url == nullptr)
        return false;
    const std::string address(url);
    mEngine.Record("LoadURL(" + address + ")");
    // Without a notification object the load goes ahead. A refusal comes before any request is
    // made, so it shows in the call log but not in the error log.
    if (IWebViewNotification* n = mEngine.GetNotification(); n && !n->FirstNotification(*this))
    {
        mEngine.Record("LoadURL refused");
        return false;
    }
    std::string body;
    // The bytes arrive in a local, so a failed load leaves the previous document and image in
    // place.
    if (!mEngine.Fetch(*this, address, body))
        return false;
    mDocument = std::move(body);
    Paint(address);
    return true;
}

void HeadlessWebView::Stop()
{
    mEngine.Record("Stop");
}

void HeadlessWebView::BeforeLoad()
{
    mEngine.Record("BeforeLoad");
}

// With no modifiers the last field is empty: code 65 pressed as a key logs "Key(65,key,down,)".
bool HeadlessWebView::Key(const WebKeyEvent& e)
{
    mEngine.Record("Key(" + std::to_string(e.code) + (e.isCharacter ? ",char" : ",key") + (e.down ? ",down" : ",up") +
                   "," + Modifiers(e.modifiers) + ")");
    return true;
}

bool HeadlessWebView::MouseMove(const WebMouseMoveEvent& e)
{
    mEngine.Record("MouseMove(" + std::to_string(e.x) + "," + std::to_string(e.y) + "," + std::to_string(e.dx) + "," +
                   std::to_string(e.dy) + "," + Modifiers(e.modifiers) + ")");
    return true;
}

bool HeadlessWebView::MouseButton(const WebMouseButtonEvent& e)
{
    mEngine.Record("MouseButton(" + std::to_string(e.button) + (e.down ? ",down," : ",up,") + std::to_string(e.x) + "," +
                   std::to_string(e.y) + "," + Modifiers(e.modifiers) + ")");
    return true;
}

bool HeadlessWebView::Wheel(const WebWheelEvent& e)
{
    mEngine.Record("Wheel(" + std::to_string(e.delta) + "," + std::to_string(static_cast<int32_t>(e.lines)) + "," +
                   std::to_string(e.x) + "," + std::to_string(e.y) + ")");
    return true;
}

// Runs no script: the text is looked up among the prepared answers. A null result means the caller
// wants no value, which logs as "Execute" instead of "Evaluate".
bool HeadlessWebView::Evaluate(const char16_t* text, size_t length, WebJSValue* result)
{
    if (text == nullptr)
        return false;
    const std::u16string script(text, length);
    mEngine.Record((result ? "Evaluate(" : "Execute(") + Narrow(text, length) + ")");
    if (result != nullptr)
    {
        // Kept so the place can be compared or described later. The memory is the caller's and may
        // be gone by then, so it should not be read through this pointer.
        mLastEvaluationTarget = result;
        // An unknown script gives a default value and still counts as success.
        const WebJSValue* answer = mEngine.Answer(script);
        *result = answer ? *answer : WebJSValue{};
    }
    return true;
}

bool HeadlessWebView::Evaluate(const char* text, size_t length, WebJSValue* result)
{
    if (text == nullptr)
        return false;
    // Widened and forwarded, so both overloads share the same answers and log form.
    const std::u16string wide = Detail::ToUtf16(text, length);
    return Evaluate(wide.data(), wide.size(), result);
}

void HeadlessWebView::SetClientText(const char* text)
{
    mClientText = text ? text : "";
}

bool HeadlessWebView::IsBound(const std::string& name) const
{
    return std::find(mBound.begin(), mBound.end(), name) != mBound.end();
}

bool HeadlessWebView::BindScriptName(const char* name)
{
    if (name == nullptr)
        return false;
    mEngine.Record(std::string("Bind(") + name + ")");
    // Binding a name twice succeeds but stores it once, so a single unbind removes it.
    if (!IsBound(name))
        mBound.emplace_back(name);
    return true;
}

bool HeadlessWebView::UnbindScriptName(const char* name)
{
    if (name == nullptr)
        return false;
    mEngine.Record(std::string("Unbind(") + name + ")");
    auto it = std::find(mBound.begin(), mBound.end(), name);
    if (it == mBound.end())
        return false;
    mBound.erase(it);
    return true;
}

// Leaves the new surface blank; the pattern returns only with the next successful load.
void HeadlessWebView::Resize(int32_t width, int32_t height)
{
    mEngine.Record("Resize(" + std::to_string(width) + "x" + std::to_string(height) + ")");
    mSurface.Resize(width, height, mEngine.RowPadding());
    mChanged = true;
}

// On false the result is untouched and the host was not called. Otherwise the host's ScriptCall
// runs before this returns and may fill in the result.
bool HeadlessWebView::FireScriptCall(const std::string& name, const std::vector<WebJSValue>& arguments, WebJSValue& result)
{
    IWebViewNotification* n = mEngine.GetNotification();
    if (!IsBound(name) || n == nullptr)
        return false;
    n->ScriptCall(*this, name, arguments, result);
    return true;
}

} // namespace ZoWebKit

// C linkage keeps the exported name unmangled, so a host can look it up by name in the shared
// library. The caller owns the engine and ends it with Release; null means there was no memory for
// it.
extern "C" __attribute__((visibility("default"))) ZoWebKit::IWebEngine* ZoWebKitCreateEngine()
{
    return new (std::nothrow) ZoWebKit::HeadlessWebEngine();
}
