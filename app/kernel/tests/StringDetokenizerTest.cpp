/*
 * Checks the replacement of tokens written between "~" signs. A token may be built in, a numbered
 * parameter, an override found by the hash of its name, or something a translator in the chain
 * knows. The result is false as soon as a token is unknown or not closed, but the text made up to
 * that point is still handed back. The last test follows the order of the chain and its reference
 * counts.
 */
#include "app/kernel/StringDetokenizer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Case
{
    const char16_t* text;
    const char16_t* out;
    bool ok;
};

TEST(StringDetokenizer, ReplacesTokens)
{
    cStringDetokenizer detokenizer;
    detokenizer.SetParameter(u"zero", 0);
    detokenizer.SetParameter(u"three", 3);
    detokenizer.SetParameter(u"ignored", 4);
    // Parameter names match in any case, and a parameter that was not set, such as generic1,
    // becomes empty text without making the call fail.
    const Case cases[] = {
        {u"plain text", u"plain text", true},
        {u"a~~b", u"a~b", true},
        {u"x~br~y", u"x\ny", true},
        {u"~p~", u"\n\b\n", true},
        {u"1~hs~2", u"1\u00A02", true},
        {u"[~blank text~]", u"[]", true},
        {u"~generic0~/~GENERIC3~/~Generic1~", u"zero/three/", true},
        {u"before ~open", u"before ", false},
        {u"a ~what~ b", u"a *UNKNOWN<what>*", false}, // nothing after an unknown token
        {u"~BR~", u"*UNKNOWN<BR>*", false},             // built-in names compare exactly
        {u"", u"", true},
    };
    for (const Case& c : cases)
    {
        // Text left over from before must not survive, not even when the call fails.
        std::u16string out = u"junk";
        EXPECT_EQ(detokenizer.DetokenizeToString(c.text, out), c.ok);
        EXPECT_EQ(out, c.out);
    }
    // A single "~" is enough, whether or not a token is closed.
    EXPECT_TRUE(detokenizer.HasTokens(u"a~b"));
    EXPECT_FALSE(detokenizer.HasTokens(u"ab"));
    EXPECT_FALSE(detokenizer.HasTokens(nullptr));
}

TEST(StringDetokenizer, OverridesMatchInAnyCase)
{
    cStringDetokenizer detokenizer;
    // FNV-1 of "npcname" from the offset basis (worked out by hand with a script).
    const cStringDetokenizer::Override overrides[] = {{0x814F228Fu, u"Mira"}, {0x52194810u, u"over"}};
    detokenizer.SetOverrides(overrides, 2);
    std::u16string out;
    // The token is lower-cased before hashing, so "NPCName" finds the id of "npcname". The second
    // id answers for generic0, for which no parameter is set here.
    EXPECT_TRUE(detokenizer.DetokenizeToString(u"Hi ~NPCName~ ~generic0~", out));
    EXPECT_EQ(out, u"Hi Mira over");
    detokenizer.SetOverrides(nullptr, 0);
    EXPECT_FALSE(detokenizer.DetokenizeToString(u"~npcname~", out));
}

// A translator that knows one token and logs locale changes. It lives on the stack, so Release
// just counts down and never deletes.
class Recorder : public cStringTokenTranslator
{
public:
    Recorder(const char16_t* token, const char16_t* text, std::vector<std::u16string>* log)
        : mToken(token), mText(text), mLog(log)
    {
    }
    int32_t AddRef() override { return ++mRefs; }
    int32_t Release() override { return --mRefs; }
    void* QueryInterface(uint32_t) override { return nullptr; }
    bool Translate(const std::u16string& token, std::u16string& out) override
    {
        // False passes the token on to the next translator.
        if (token != mToken)
            return false;
        out = mText;
        return true;
    }
    void SetLocale(const char16_t* locale) override { mLog->push_back(mText + u":" + locale); }
    // Starts at 0, so it counts the references the chain holds and nothing else.
    int32_t mRefs = 0;
    std::u16string mToken, mText;
    std::vector<std::u16string>* mLog;
};

TEST(StringDetokenizer, LastAddedTranslatorIsAskedFirst)
{
    std::vector<std::u16string> log;
    Recorder a(u"name", u"A", &log), b(u"name", u"B", &log);
    {
        cStringDetokenizer detokenizer;
        detokenizer.AddTranslator(&a);
        detokenizer.AddTranslator(&b);
        detokenizer.AddTranslator(&a); // moves to the end, not listed twice
        detokenizer.AddTranslator(nullptr);
        detokenizer.AddTranslator(&detokenizer);
        EXPECT_EQ(detokenizer.GetTranslators().size(), 3u);
        EXPECT_EQ(a.mRefs, 1);
        std::u16string out;
        EXPECT_TRUE(detokenizer.DetokenizeToString(u"~name~ ~br~", out));
        // The list ends with b, a, and the search starts at the end, so a answers. Built-in tokens
        // still work beside translators.
        EXPECT_EQ(out, u"A \n");
        detokenizer.SetLocale(u"fr-fr");
        // Locale changes run in list order, the opposite way to the token search.
        EXPECT_EQ(log, (std::vector<std::u16string>{u"B:fr-fr", u"A:fr-fr"}));
        detokenizer.RemoveTranslator(&a);
        EXPECT_EQ(a.mRefs, 0);
        EXPECT_TRUE(detokenizer.DetokenizeToString(u"~name~", out));
        EXPECT_EQ(out, u"B");
    }
    EXPECT_EQ(b.mRefs, 0); // the chain's references go with the detokenizer
}

} // namespace
