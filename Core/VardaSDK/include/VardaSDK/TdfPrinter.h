#pragma once
// TdfPrinter: writes a Tdf as indented text, one line per member, each finished line handed
// to an output function. Labels are the tags' four-character texts. Members that carry
// secrets (passwords and tokens) print as "<redacted>", whatever the output.

#include "Core/VardaSDK/include/VardaSDK/TdfVisitor.h"

#include <cstddef>
#include <vector>

namespace Varda {

class RawBuffer;

using TdfPrintOutput = void (*)(void* context, const char* line);

// The tag's text: four 6-bit groups, each plus 0x20, ending at the first group of 0.
void TagToText(uint32_t tag, char* text, bool lowerCase = false);

class TdfPrinter final : public TdfVisitor
{
public:
    TdfPrinter(RawBuffer& buffer, TdfPrintOutput output, void* context, uint32_t baseIndent = 0);
    const char* getName() const { return "print"; }
    uint32_t getType() const { return 2; }
    // False when a line did not fit the buffer.
    bool print(Tdf& tdf);

    VARDA_VISITOR_MEMBER_SLOTS
    bool visit(Tdf& root, Tdf& parent, uint32_t tag, uint64_t& value, uint64_t reference, uint64_t def) override;
    bool visit(Tdf& root, Tdf& parent, uint32_t tag, int64_t& value, int64_t reference, int64_t def) override;
    bool visit(Tdf& root, Tdf& parent, uint32_t tag, uint32_t& value, uint32_t reference, uint32_t def) override;
    bool visit(Tdf& root, Tdf& parent, uint32_t tag, int32_t& value, int32_t reference, int32_t def) override;
    bool visit(Tdf& root, Tdf& parent, uint32_t tag, uint16_t& value, uint16_t reference, uint16_t def) override;
    bool visit(Tdf& root, Tdf& parent, uint32_t tag, int16_t& value, int16_t reference, int16_t def) override;
    bool visit(Tdf& root, Tdf& parent, uint32_t tag, uint8_t& value, uint8_t reference, uint8_t def) override;
    bool visit(Tdf& root, Tdf& parent, uint32_t tag, int8_t& value, int8_t reference, int8_t def) override;
    bool visit(Tdf& root, Tdf& parent, uint32_t tag, bool& value, bool reference, bool def) override;

private:
    enum Kind : uint8_t { kStruct = 0, kList = 1, kMap = 2, kUnion = 3 };
    struct Context
    {
        Kind mKind;
        uint32_t mIndex;
        bool mMapValue;
    };

    bool append(const char* format, ...);
    bool indent();
    bool prefix(uint32_t tag, bool equals = true);
    bool suffix();
    bool endLine();
    bool scalar(uint32_t tag, const char* format, ...);
    bool open(uint32_t tag, Kind kind, const char* opener);
    bool close(const char* closer);

    RawBuffer& mBuffer;
    TdfPrintOutput mOutput;
    void* mContext;
    uint32_t mBaseIndent;
    uint32_t mDepth = 0;
    std::vector<Context> mContexts;
    bool mFailed = false;
    uint32_t mErrors = 0;
};

// Whether the member of tag in parent carries a secret (a password, token, key or ticket).
bool IsSecretMember(const Tdf& parent, uint32_t tag);

} // namespace Varda
