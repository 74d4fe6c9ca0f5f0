#pragma once
// cStringDetokenizer: replaces ~tokens~ in 16-bit texts. Each token goes to the override
// entries of the call (by the FNV-1 id of the lower-cased name), then to the chain of token
// translators from the last added to the first; the detokenizer itself is the first and knows
// "br" (line feed), "p" (line feed, U+0008, line feed), "hs" (no-break space), "blank text"
// (empty) and generic0..generic3 (the four parameters, any case). "~~" gives one "~".
// An unterminated or unknown token ends the text there ("*UNKNOWN<name>*" for an unknown one).

#include <cstdint>
#include <string>
#include <vector>

class cLocalizedAssetString;

class cStringTokenTranslator
{
public:
    virtual ~cStringTokenTranslator() = default;
    virtual int32_t AddRef() = 0;
    virtual int32_t Release() = 0;
    virtual void* QueryInterface(uint32_t id) = 0;
    // Fills out for the token; false when the translator does not know it.
    virtual bool Translate(const std::u16string& token, std::u16string& out) = 0;
    virtual void SetLocale(const char16_t* locale) = 0;
};

class cStringDetokenizer : public cStringTokenTranslator
{
public:
    struct Override
    {
        uint32_t mId; // FNV-1 of the lower-cased token name
        std::u16string mText;
    };

    cStringDetokenizer();
    ~cStringDetokenizer() override;
    cStringDetokenizer(const cStringDetokenizer&) = delete;
    cStringDetokenizer& operator=(const cStringDetokenizer&) = delete;

    // The owner decides the lifetime: neither counts.
    int32_t AddRef() override { return 1; }
    int32_t Release() override { return 1; }
    void* QueryInterface(uint32_t) override { return nullptr; }
    bool Translate(const std::u16string& token, std::u16string& out) override;
    // Passes the locale to every translator but the detokenizer itself.
    void SetLocale(const char16_t* locale) override;

    // Releases every added translator.
    void ResetTranslators();
    // Appends a translator (one already in the chain moves to the end, where it is asked first).
    void AddTranslator(cStringTokenTranslator* translator);
    void RemoveTranslator(cStringTokenTranslator* translator);
    const std::vector<cStringTokenTranslator*>& GetTranslators() const { return mTranslators; }

    bool HasTokens(const char16_t* text) const;
    // out = the detokenized text; see Detokenize.
    bool DetokenizeToString(const char16_t* text, std::u16string& out);
    // Detokenizes a string with tokens into its owned text, which becomes its final text.
    bool DetokenizeInto(cLocalizedAssetString* string, const Override* overrides, uint32_t count);
    // Parameter index 0..3 (others are ignored).
    void SetParameter(const char16_t* text, uint32_t index);
    // Appends the detokenized text to out; true when the text ended outside a token.
    bool Detokenize(const char16_t* text, std::u16string& out);
    // The replacement of one token; false when nobody knows it.
    bool ResolveToken(const std::u16string& token, std::u16string& out);
    // The overrides of the following calls (null, 0: none).
    void SetOverrides(const Override* overrides, uint32_t count);

private:
    bool FindOverride(const std::u16string& token, std::u16string& out) const;

    std::vector<cStringTokenTranslator*> mTranslators;
    const Override* mOverrides = nullptr;
    uint32_t mOverrideCount = 0;
    std::u16string mParameters[4];
};
