#pragma once
// The record in which a web address is kept: the whole text and the nine parts it splits
// into. The URI parser fills the parts from the text on first use and sets the parsed flag.

#include <cstdint>
#include <string>

class URI
{
public:
    static constexpr int kPartCount = 9;
    static constexpr int kPartScheme = 0;
    static constexpr int kPartPort = 4;
    static constexpr int kPartPath = 5;

    URI() = default;
    explicit URI(const char* text);
    URI(const URI&) = default;
    URI& operator=(const URI&) = default;

    // Replaces the text (null empties it); with resetParsed the parts are filled again on
    // next use.
    void SetText(const char* text, bool resetParsed);
    const std::string& GetText() const { return mText; }

    // Replaces part index (null empties it); an index outside 0-8 is ignored.
    void SetPart(int index, const char* text);
    // The part's text; empty for an index outside 0-8.
    const std::string& GetPart(int index) const;

    // The port as decimal digits in the port part (index 4).
    void SetPort(uint32_t port);
    // The port part (index 4) read as an unsigned decimal number; 0 when it holds no digits or a number
    // beyond 32 bits.
    uint32_t GetPort() const;

    bool IsParsed() const { return mParsed; }
    void SetParsed(bool parsed) { mParsed = parsed; }
    int32_t GetParserState() const { return mParserState; }
    void SetParserState(int32_t state) { mParserState = state; }
    // The two settings the parser reads (1 and 128 after construction).
    int32_t GetSetting(int which) const { return which == 0 ? mSetting0 : mSetting1; }
    void SetSetting(int which, int32_t value) { (which == 0 ? mSetting0 : mSetting1) = value; }

private:
    int32_t mSetting0 = 1;
    int32_t mSetting1 = 128;
    bool mParsed = false;
    int32_t mParserState = 0;
    std::string mText;
    std::string mParts[kPartCount];
};
