#pragma once
// HeadlessWebEngine: the web engine without a browser. No HTML is read. Each view keeps a real
// 32-bit surface (rows of width × 4 bytes plus a configurable padding). A navigation is
// fetched for real: the navigation notification (request headers still open), then the
// transport handler of the address's scheme (Init, Connect, Transfer until done, failed or
// past the job's deadline, Shutdown); "file:" addresses without a handler are read through the
// installed file system. The loaded document paints the surface with a pattern of its
// address and bytes:
//   pixel(x, y) = 0xFF000000 | ((FNV-1(address) ^ FNV-1(bytes)) + y × width + x) & 0xFFFFFF
// then the view reports an image update of the whole page and load state 5.
//
// With a font server and a glyph cache installed, each painted page also draws its address as
// a test text through them: a style and a font for it, glyph ids and metrics, and each glyph
// found in the glyph cache or rendered into it (DrawText, "DrawText(n)" in the call log).
//
// Everything the game does to the engine is recorded as a line of a bounded call log
// ("LoadURL(game:///x.html)", "Evaluate(f())", "Bind(name)", "Key(65,c0,d1)", ...); failures
// go to the error log as "text|kind|code". Tests answer evaluations by their text and fire
// script calls by name.

#include "compat/webengine/WebEngine.h"

#include <deque>
#include <map>
#include <memory>

namespace ZoWebKit {

class HeadlessWebEngine;

class HeadlessWebView final : public IWebEngineView
{
public:
    explicit HeadlessWebView(HeadlessWebEngine& engine) : mEngine(engine) {}

    bool Init(const WebViewParameters& parameters) override;
    bool Tick() override;
    bool LoadURL(const char* url) override;
    void Stop() override;
    void BeforeLoad() override;
    bool Key(const WebKeyEvent& event) override;
    bool MouseMove(const WebMouseMoveEvent& event) override;
    bool MouseButton(const WebMouseButtonEvent& event) override;
    bool Wheel(const WebWheelEvent& event) override;
    bool Evaluate(const char16_t* text, size_t length, WebJSValue* result) override;
    bool Evaluate(const char* text, size_t length, WebJSValue* result) override;
    void SetClientText(const char* text) override;
    bool BindScriptName(const char* name) override;
    bool UnbindScriptName(const char* name) override;
    WebString& NavigationURL() override { return mNavigationURL; }
    IWebEngineSurface& Surface() override { return mSurface; }
    void Resize(int32_t width, int32_t height) override;

    // The page calls name with arguments; false when name is not bound or nobody listens.
    bool FireScriptCall(const std::string& name, const std::vector<WebJSValue>& arguments, WebJSValue& result);
    // The page image counts as changed at the next tick (as after script drew into it).
    void MarkChanged() { mChanged = true; }
    // The bytes of the last loaded document.
    const std::string& Document() const { return mDocument; }
    const std::string& ClientText() const { return mClientText; }
    bool IsBound(const std::string& name) const;
    // Where the last evaluation with a result wrote it (null before one).
    const WebJSValue* LastEvaluationTarget() const { return mLastEvaluationTarget; }

private:
    class PageSurface final : public IWebEngineSurface
    {
    public:
        int32_t Width() const override { return mWidth; }
        int32_t Height() const override { return mHeight; }
        int32_t Stride() const override { return mStride; }
        uint8_t* Pixels() override { return mPixels.empty() ? nullptr : mPixels.data(); }
        void Resize(int32_t width, int32_t height, int32_t padding);

    private:
        int32_t mWidth = 0, mHeight = 0, mStride = 0;
        std::vector<uint8_t> mPixels;
    };

    void Paint(const std::string& url);

    HeadlessWebEngine& mEngine;
    PageSurface mSurface;
    WebString mNavigationURL;
    std::string mClientText;
    std::string mDocument;
    std::vector<std::string> mBound;
    const WebJSValue* mLastEvaluationTarget = nullptr;
    bool mInitialised = false;
    bool mChanged = false;
};

// A glyph of a drawn text: its id, pen position, advance and where its image lies (texture
// pixels and rectangle; no texture when it could not be placed).
struct HeadlessDrawnGlyph
{
    uint16_t glyph = 0;
    float x = 0.0f;
    float advance = 0.0f;
    const uint8_t* texture = nullptr;
    float uMin = 0.0f, vMin = 0.0f, uMax = 0.0f, vMax = 0.0f;
};

class HeadlessWebEngine final : public IWebEngine
{
public:
    static constexpr size_t kCallLogLimit = 4096;
    static constexpr double kFetchSeconds = 30.0;
    // A transfer that never finishes and a clock that never moves end after this many steps.
    static constexpr int32_t kTransferStepLimit = 100000;

    HeadlessWebEngine();
    ~HeadlessWebEngine() override;

    void SetAllocator(IWebAllocator* allocator) override;
    void Shutdown() override;
    void Release() override;
    IWebEngineAllocator& Allocator() override;
    void SetFileSystem(IWebFileSystem* fileSystem) override;
    void SetNotification(IWebViewNotification* notification) override;
    void SetFontServer(IWebFontServer* fontServer) override;
    void SetGlyphCache(IWebGlyphCache* glyphCache) override;
    void ReportError(const std::string& text, int32_t kind, int32_t code) override;
    void SetTimeSource(WebTimeSource source) override;
    void SetThreadIdentity(WebThreadIdentity source) override;
    IWebEngineView* CreateView() override;
    void DestroyView(IWebEngineView* view) override;
    WebStartupParameters& StartupParameters() override { return mStartup; }
    void SetStartupParameters(const WebStartupParameters& parameters) override;
    void SetRamCache(const WebRamCacheParameters& parameters) override;
    void SetDiskCache(const WebDiskCacheParameters& parameters) override;
    void SetCookies(const WebCookieParameters& parameters) override;
    void Purge(int32_t a, int32_t b, int32_t c) override;
    bool AddTransportHandler(IWebTransportHandler* handler, const char16_t* scheme) override;
    bool RemoveTransportHandler(IWebTransportHandler* handler, const char16_t* scheme) override;
    WebJSValue* AllocateValues(size_t count) override;
    void FreeValues(WebJSValue* values, size_t count) override;
    void MakeArray(WebJSValue& target, const WebJSValue* values, size_t count) override;
    double Now() const override;
    void RebuildRequestHeaders(WebTransportJob& job) override;
    void ResponseHeadersReady(WebTransportJob& job) override;

    // The headless side.
    void SetRowPadding(int32_t bytes) { mRowPadding = bytes < 0 ? 0 : bytes; }
    int32_t RowPadding() const { return mRowPadding; }
    const std::deque<std::string>& CallLog() const { return mCallLog; }
    void ClearCallLog() { mCallLog.clear(); }
    const std::vector<std::string>& Errors() const { return mErrors; }
    // The request header maps of every fetch, in order, as the handler saw them (as they were
    // when no handler serves the scheme).
    const std::vector<WebHeaderMap>& Requests() const { return mRequests; }
    // Evaluating exactly text gives value.
    void AnswerEvaluation(const std::u16string& text, const WebJSValue& value) { mAnswers[text] = value; }
    const std::vector<HeadlessWebView*>& Views() const { return mViews; }
    IWebAllocator* GetAllocator() const { return mAllocator; }
    IWebFileSystem* GetFileSystem() const { return mFileSystem; }
    IWebViewNotification* GetNotification() const { return mNotification; }
    IWebFontServer* GetFontServer() const { return mFontServer; }
    IWebGlyphCache* GetGlyphCache() const { return mGlyphCache; }
    // Draws text at size through the font server and glyph cache; empty without either, or
    // without a font.
    std::vector<HeadlessDrawnGlyph> DrawText(const std::u16string& text, float size = 16.0f);
    // The boundaries of text by the installed font server's iterator of kind, as the engine
    // walks them (from the start, to -1); empty without a font server.
    std::vector<int32_t> TextBoundaries(int32_t kind, const std::u16string& text);
    const WebCookieParameters& Cookies() const { return mCookies; }
    const WebDiskCacheParameters& DiskCache() const { return mDiskCache; }
    const WebRamCacheParameters& RamCache() const { return mRamCache; }
    IWebTransportHandler* HandlerFor(const std::string& scheme) const;
    bool IsShutDown() const { return mShutDown; }
    // The count of engines released over the process's life (the host's unload shows here).
    static int32_t ReleasedCount();

    // Fetches url; the document's bytes go to body. False (with an error recorded) when no
    // handler serves the scheme or the transfer fails.
    bool Fetch(IWebEngineView& view, const std::string& url, std::string& body);
    // The notification object's answer to the last navigation (false before any).
    bool LastNavigationAnswer() const { return mLastNavigationAnswer; }
    void Record(std::string line);
    const WebJSValue* Answer(const std::u16string& text) const;

    // Script values handed out and not yet taken back, in order of allocation; blocks are
    // numbered from 1 over the engine's life. The call log names a value by its block and index:
    // "AllocateValues(20)=#1", "MakeArray(#1[3],5)" (values not the engine's read "caller"),
    // "FreeValues(#1)".
    struct ValueBlock
    {
        int32_t number = 0;
        WebJSValue* values = nullptr;
        size_t count = 0;
    };
    const std::vector<ValueBlock>& LiveValueBlocks() const { return mValueBlocks; }
    // "#<block>[<index>]" for an engine value, "caller" for any other, "null" for null.
    std::string DescribeValue(const WebJSValue* value) const;
    // While set, every value allocation fails.
    void FailValueAllocations(bool fail) { mFailValueAllocations = fail; }

private:
    class Memory;

    std::unique_ptr<Memory> mMemory;
    IWebAllocator* mAllocator = nullptr;
    IWebFileSystem* mFileSystem = nullptr;
    IWebViewNotification* mNotification = nullptr;
    bool mLastNavigationAnswer = false;
    IWebFontServer* mFontServer = nullptr;
    IWebGlyphCache* mGlyphCache = nullptr;
    WebTimeSource mTimeSource = nullptr;
    WebThreadIdentity mThreadIdentity = nullptr;
    WebStartupParameters mStartup;
    WebCookieParameters mCookies;
    WebRamCacheParameters mRamCache;
    WebDiskCacheParameters mDiskCache;
    std::vector<std::pair<std::string, IWebTransportHandler*>> mHandlers;
    std::vector<HeadlessWebView*> mViews;
    std::deque<std::string> mCallLog;
    std::vector<std::string> mErrors;
    std::vector<WebHeaderMap> mRequests;
    std::map<std::u16string, WebJSValue> mAnswers;
    std::vector<ValueBlock> mValueBlocks;
    int32_t mValueBlocksMade = 0;
    bool mFailValueAllocations = false;
    int32_t mRowPadding = 0;
    bool mShutDown = false;
};

} // namespace ZoWebKit
