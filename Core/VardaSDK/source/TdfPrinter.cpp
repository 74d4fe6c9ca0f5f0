#include "Core/VardaSDK/include/VardaSDK/TdfPrinter.h"

#include "Core/AxlKernel/text/Sprintf.h"
#include "Core/VardaSDK/include/VardaSDK/RawBuffer.h"
#include "Core/VardaSDK/include/VardaSDK/TdfDeclare.h"

#include <cstdarg>
#include <cstring>

namespace Varda {

namespace {

// Members that carry secrets (passwords, tokens, session keys, tickets): their values never
// reach a line. A row names a class (null: any class) and the member by tag or by name
// (0 or null: not used); a member matches when every given field matches.
struct SecretMember
{
    const char* mClass;
    uint32_t mTag;
    const char* mName;
};

const SecretMember kSecretMembers[] = {
    {nullptr, 0, "mPassword"},
    {nullptr, 0, "mCurrentPassword"},
    {nullptr, 0, "mToken"},
    {nullptr, 0, "mAuthToken"},
    {nullptr, 0, "mLoginToken"},
    {nullptr, 0, "mSessionKey"},
    {nullptr, 0, "mTicket"},
    {nullptr, 0x8F0DE400u, nullptr},
    {nullptr, 0xCEB97900u, nullptr},
    {"Varda::Authentication::SessionInfo", 0xAE5E4000u, nullptr},
    {"Varda::Authentication::ConsoleCreateAccountRequest", 0xD298EB00u, nullptr},
    {"Varda::Util::GetTickerServerResponse", 0xCEB97900u, nullptr},
    {"Varda::Util::GetTelemetryServerResponse", 0xCEB97900u, nullptr},
};

const char kRedacted[] = "<redacted>";

} // namespace

bool IsSecretMember(const Tdf& parent, uint32_t tag)
{
    const char* name = FindMemberName(parent.getClassInfo(), tag);
    const char* className = parent.getFullClassName();
    for (const SecretMember& secret : kSecretMembers) {
        if (secret.mClass && (!className || std::strcmp(secret.mClass, className) != 0))
            continue;
        if (secret.mTag && secret.mTag != (tag & 0xFFFFFF00u))
            continue;
        if (secret.mName && (!name || std::strcmp(secret.mName, name) != 0))
            continue;
        return true;
    }
    return false;
}

void TagToText(uint32_t tag, char* text, bool lowerCase)
{
    int n = 0;
    for (int shift = 26; shift >= 8; shift -= 6) {
        const uint32_t group = (tag >> shift) & 0x3F;
        if (group == 0)
            break;
        char c = char(group + 0x20);
        if (lowerCase && c >= 'A' && c <= 'Z')
            c = char(c + 32);
        text[n++] = c;
    }
    text[n] = 0;
}

TdfPrinter::TdfPrinter(RawBuffer& buffer, TdfPrintOutput output, void* context, uint32_t baseIndent)
    : mBuffer(buffer), mOutput(output), mContext(context), mBaseIndent(baseIndent)
{}

bool TdfPrinter::append(const char* format, ...)
{
    if (mFailed)
        return false;
    const size_t room = mBuffer.tailroom();
    va_list args;
    va_start(args, format);
    const int n = Zo::StdC::Vsnprintf(reinterpret_cast<char*>(mBuffer.tail()), uint32_t(room), format, args);
    va_end(args);
    if (n < 0 || size_t(n) >= room) {
        mFailed = true;
        ++mErrors;
        return false;
    }
    mBuffer.put(size_t(n));
    return true;
}

bool TdfPrinter::indent()
{
    const uint32_t spaces = (mBaseIndent + mDepth) * 2;
    return append("%*s", int(spaces), "");
}

bool TdfPrinter::endLine()
{
    if (!append("\n"))
        return false;
    if (mOutput)
        mOutput(mContext, reinterpret_cast<const char*>(mBuffer.data()));
    mBuffer.reset();
    return true;
}

bool TdfPrinter::prefix(uint32_t tag, bool equals)
{
    if (!mContexts.empty()) {
        Context& context = mContexts.back();
        if (context.mKind == kList)
            return indent() && append("[%u] = ", context.mIndex);
        if (context.mKind == kMap)
            return context.mMapValue ? true : (indent() && append("("));
    }
    char label[8];
    TagToText(tag, label);
    return indent() && append(equals ? "%s = " : "%s", label);
}

bool TdfPrinter::suffix()
{
    if (!mContexts.empty()) {
        Context& context = mContexts.back();
        if (context.mKind == kList) {
            ++context.mIndex;
            return endLine();
        }
        if (context.mKind == kMap) {
            if (!context.mMapValue) {
                context.mMapValue = true;
                return append(", ");
            }
            context.mMapValue = false;
            ++context.mIndex;
            return append(")") && endLine();
        }
    }
    return endLine();
}

bool TdfPrinter::scalar(uint32_t tag, const char* format, ...)
{
    if (!prefix(tag))
        return false;
    char text[160];
    va_list args;
    va_start(args, format);
    Zo::StdC::Vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return append("%s", text) && suffix();
}

bool TdfPrinter::open(uint32_t tag, Kind kind, const char* opener)
{
    if (!prefix(tag, kind != kUnion) || !append("%s", opener) || !append("\n"))
        return false;
    if (mOutput)
        mOutput(mContext, reinterpret_cast<const char*>(mBuffer.data()));
    mBuffer.reset();
    mContexts.push_back(Context{kind, 0, false});
    ++mDepth;
    return true;
}

bool TdfPrinter::close(const char* closer)
{
    --mDepth;
    mContexts.pop_back();
    if (mFailed)
        return false;
    // A closing line stands alone, then takes the suffix of its own context.
    if (!mContexts.empty() && mContexts.back().mKind == kMap && mContexts.back().mMapValue) {
        if (!indent() || !append("%s", closer))
            return false;
        return suffix();
    }
    return indent() && append("%s", closer) && suffix();
}

bool TdfPrinter::print(Tdf& tdf) { return visitRoot(tdf, tdf); }

bool TdfPrinter::visitRoot(Tdf& value, const Tdf&)
{
    const char* name = value.getClassName();
    if (!name || !*name)
        return true;
    if (!append("%s = {", name) || !endLine())
        return false;
    ++mDepth;
    value.visit(*this, value, value);
    --mDepth;
    return !mFailed && append("}") && endLine() && !mFailed;
}

bool TdfPrinter::visitRoot(TdfUnion& value, const TdfUnion& reference) { return visit(value, value, 0, value, reference); }

bool TdfPrinter::visit(Tdf&, Tdf&, uint32_t tag, bool& value, bool, bool) { return scalar(tag, "%s", value ? "true" : "false"); }

bool TdfPrinter::visit(Tdf&, Tdf&, uint32_t tag, int8_t& value, int8_t, int8_t)
{
    return scalar(tag, "%d (0x%02X)", int32_t(value), uint32_t(int32_t(value)));
}

bool TdfPrinter::visit(Tdf&, Tdf&, uint32_t tag, uint8_t& value, uint8_t, uint8_t)
{
    return scalar(tag, "%u (0x%02X)", uint32_t(value), uint32_t(value));
}

bool TdfPrinter::visit(Tdf&, Tdf&, uint32_t tag, int16_t& value, int16_t, int16_t)
{
    return scalar(tag, "%d (0x%04X)", int32_t(value), uint32_t(int32_t(value)));
}

bool TdfPrinter::visit(Tdf&, Tdf&, uint32_t tag, uint16_t& value, uint16_t, uint16_t)
{
    return scalar(tag, "%u (0x%04X)", uint32_t(value), uint32_t(value));
}

bool TdfPrinter::visit(Tdf&, Tdf&, uint32_t tag, int32_t& value, int32_t, int32_t)
{
    return scalar(tag, "%d (0x%08X)", value, uint32_t(value));
}

bool TdfPrinter::visit(Tdf&, Tdf&, uint32_t tag, uint32_t& value, uint32_t, uint32_t)
{
    return scalar(tag, "%u (0x%08X)", value, value);
}

bool TdfPrinter::visit(Tdf&, Tdf&, uint32_t tag, TdfBitfield& value, const TdfBitfield&)
{
    return scalar(tag, "%u (0x%08X)", value.getBits(), value.getBits());
}

bool TdfPrinter::visit(Tdf&, Tdf&, uint32_t tag, int64_t& value, int64_t, int64_t)
{
    return scalar(tag, "%I64d (0x%016I64X)", static_cast<long long>(value), static_cast<unsigned long long>(value));
}

bool TdfPrinter::visit(Tdf&, Tdf&, uint32_t tag, uint64_t& value, uint64_t, uint64_t)
{
    return scalar(tag, "%I64u (0x%016I64X)", static_cast<unsigned long long>(value),
                  static_cast<unsigned long long>(value));
}

bool TdfPrinter::visit(Tdf&, Tdf&, uint32_t tag, TimeValue& value, TimeValue, TimeValue)
{
    return scalar(tag, "%I64d (0x%016I64X)", static_cast<long long>(value.mMicroseconds),
                  static_cast<unsigned long long>(value.mMicroseconds));
}

bool TdfPrinter::visit(Tdf&, Tdf&, uint32_t tag, float& value, float, float) { return scalar(tag, "%.8f", double(value)); }

bool TdfPrinter::visit(Tdf&, Tdf& parent, uint32_t tag, TdfString& value, const TdfString&, const char*, uint32_t)
{
    if (IsSecretMember(parent, tag))
        return prefix(tag) && append("%s", kRedacted) && suffix();
    return prefix(tag) && append("\"%s\"", value.c_str()) && suffix();
}

bool TdfPrinter::visit(Tdf&, Tdf&, uint32_t tag, int32_t& value, int32_t, const TdfEnumMap& names, int32_t)
{
    return scalar(tag, "%s (%d) (0x%08X)", names.findByValue(value), value, uint32_t(value));
}

bool TdfPrinter::visit(Tdf&, Tdf&, uint32_t tag, VardaObjectType& value, const VardaObjectType&)
{
    char text[32];
    return scalar(tag, "%s", value.toString(text, sizeof text, '/'));
}

bool TdfPrinter::visit(Tdf&, Tdf&, uint32_t tag, VardaObjectId& value, const VardaObjectId&)
{
    char text[48];
    return scalar(tag, "%s", value.toString(text, sizeof text, '/'));
}

bool TdfPrinter::visit(Tdf& root, Tdf&, uint32_t tag, Tdf& value, const Tdf&)
{
    if (!open(tag, kStruct, "{"))
        return false;
    value.visit(*this, root, value);
    return close("}");
}

bool TdfPrinter::visit(Tdf& root, Tdf& parent, uint32_t tag, TdfVectorBase& value, const TdfVectorBase&)
{
    if (!open(tag, kList, "["))
        return false;
    value.visit(*this, root, parent, tag, value);
    return close("]");
}

bool TdfPrinter::visit(Tdf& root, Tdf& parent, uint32_t tag, TdfMapBase& value, const TdfMapBase&)
{
    if (!open(tag, kMap, "["))
        return false;
    value.visit(*this, root, parent, tag, value);
    return close("]");
}

bool TdfPrinter::visit(Tdf& root, Tdf&, uint32_t tag, TdfUnion& value, const TdfUnion& reference)
{
    char opener[40];
    Zo::StdC::Snprintf(opener, sizeof opener, " (union : %d) = {", int(value.getActiveMemberIndex()));
    if (!open(tag, kUnion, opener))
        return false;
    value.visit(*this, root, reference);
    return close("}");
}

bool TdfPrinter::visit(Tdf& root, Tdf& parent, uint32_t tag, VariableTdfBase& value, const VariableTdfBase&)
{
    if (!value.get())
        return !mFailed;
    return visit(root, parent, tag, *value.get(), *value.get());
}

bool TdfPrinter::visit(Tdf&, Tdf& parent, uint32_t tag, TdfBlob& value, const TdfBlob&)
{
    if (IsSecretMember(parent, tag))
        return prefix(tag) && append("%s", kRedacted) && suffix();
    if (!open(tag, kStruct, "{"))
        return false;
    const uint8_t* bytes = value.data();
    for (size_t line = 0; line < value.length() && !mFailed; line += 16) {
        indent();
        char chars[17];
        for (size_t i = 0; i < 16; ++i) {
            if (line + i < value.length()) {
                const uint8_t b = bytes[line + i];
                append("%02x ", uint32_t(b));
                chars[i] = (b >= 0x20 && b < 0x7F) ? char(b) : '.';
            } else {
                append("   ");
                chars[i] = ' ';
            }
        }
        const size_t used = value.length() - line < 16 ? value.length() - line : 16;
        chars[used] = 0;
        append("%s", chars);
        endLine();
    }
    return close("}");
}

} // namespace Varda
