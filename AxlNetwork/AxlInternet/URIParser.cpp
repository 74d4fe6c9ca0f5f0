/*
 * Splits address text into the parts of a URI record and joins them again. Parse picks a kind from
 * the start of the text, then passes a working copy through user information, authority and path
 * steps, the first two cutting off what they consumed. Parameters, query and fragment keep their
 * leading mark, so BuildText only has to append them. GetKind, GetComponent and Rebuild parse on
 * demand through EnsureParsed, while Resolve merges two parsed records, writes the result as text
 * and parses that again. The helpers at the end work on plain strings.
 */
#include "AxlNetwork/AxlInternet/URIParser.h"
#include "Core/AxlKernel/text/HexDigit.h"

#include "Core/AxlKernel/net/URI.h"
#include "Core/AxlKernel/text/CString.h"

#include <cstring>

namespace URIParser {
namespace {

constexpr size_t npos = std::string::npos;

bool StartsWith(const std::string& text, const char* prefix)
{
    // compare limits the count to the text's length, so a text shorter than prefix simply differs.
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

bool IsAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsAsciiDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool IsSchemeCharacter(char c)
{
    return IsAsciiLetter(c) || IsAsciiDigit(c) || c == '+' || c == '-' || c == '.';
}

// Only letters, digits, "+", "-" and "." name a scheme: in "/go?to=http://x" the "://"
// belongs to the query and the text is a relative reference.
bool IsSchemeName(const std::string& text, size_t length)
{
    if (length == 0)
        return false;
    for (size_t i = 0; i < length; ++i)
        if (!IsSchemeCharacter(text[i]))
            return false;
    return true;
}

void SetPart(URI& uri, int index, const std::string& text)
{
    uri.SetPart(index, text.c_str());
}

// "//user:password@" is split off; the "//" stays. Only an "@" before the first "/", "?" or
// "#" belongs to the user information: one later in the text is part of the path or query.
void ParseUserInfo(URI& uri, std::string& text)
{
    if (!StartsWith(text, "//"))
        return;
    const size_t at = text.find('@', 2);
    // A missing mark gives npos, the largest size_t, so the second test is true only for a mark
    // that really comes before the "@".
    if (at == npos || text.find_first_of("/?#", 2) < at)
        return;
    const std::string info = text.substr(2, at - 2);
    const size_t colon = info.find(':');
    if (colon == npos) {
        SetPart(uri, kUser, info);
    } else {
        SetPart(uri, kUser, info.substr(0, colon));
        SetPart(uri, kPassword, info.substr(colon + 1));
    }
    // In "//me:pw@host" the "@" is at 7, so 6 characters from position 2 go and "//host" is left
    // for ParseAuthority.
    text.erase(2, at - 1);
}

void ParseAuthority(URI& uri, std::string& text, int32_t kind)
{
    if (!StartsWith(text, "//"))
        return;
    text.erase(0, 2);
    // A file address keeps everything after the "//" for ParseFilePath: "///C:/a" goes on as
    // "/C:/a" and no host is set here.
    if (kind == kKindFile)
        return;
    const size_t colon = text.find(':');
    const size_t slash = text.find('/');
    // A colon after the first slash belongs to the path. "host:80/a" gives host "host" and port
    // "80" and leaves "/a"; only digits are taken, so the port may be empty.
    if (colon != npos && (slash == npos || colon < slash)) {
        size_t end = colon + 1;
        while (end < text.size() && IsAsciiDigit(text[end]))
            ++end;
        SetPart(uri, kHost, text.substr(0, colon));
        SetPart(uri, kPort, text.substr(colon + 1, end - colon - 1));
        text.erase(0, end);
        return;
    }
    if (slash != npos) {
        SetPart(uri, kHost, text.substr(0, slash));
        text.erase(0, slash);
        return;
    }
    // Without a slash the host can still end at another mark: "host?q" gives "host" and leaves
    // "?q" for the path step.
    if (kind == kKindHTTP || kind == kKindHTTPS) {
        const size_t cut = text.find_first_of(";?#");
        if (cut != npos && cut > 0) {
            SetPart(uri, kHost, text.substr(0, cut));
            text.erase(0, cut);
            return;
        }
    }
    SetPart(uri, kHost, text);
    text.clear();
}

void ParseHTTPPath(URI& uri, const std::string& text, int32_t kind)
{
    if (text.empty()) {
        // An address with nothing after its host gets the root path. A relative reference keeps an
        // empty one, which tells Resolve to take the base's path.
        if (kind != kKindRelative)
            SetPart(uri, kPath, "/");
        return;
    }
    // For "/a;p?q#f" the marks are at 2, 4 and 6: the path is "/a", the parameters are ";p" with
    // rest moving to 4, the query is "?q" with rest at 6, and the fragment is "#f".
    const size_t semicolon = text.find(';');
    const size_t question = text.find('?');
    const size_t hash = text.find('#');
    std::string path;
    size_t rest = 0; // start of what is left
    // A missing mark is npos and compares greater than any position, so a single "<" covers both
    // "absent" and "later". A ";" counts only before the "?" and the "#".
    if (semicolon != npos && semicolon < question && semicolon < hash) {
        path = text.substr(0, semicolon);
        const size_t end = question < hash ? question : hash;
        SetPart(uri, kParameters, text.substr(semicolon, end == npos ? npos : end - semicolon));
        rest = end == npos ? text.size() : end;
    }
    if (question != npos && question < hash) {
        // An empty path here means that no parameters were cut, or that the text began with ";",
        // in which case rest is already at the "?" and the path stays empty.
        if (path.empty())
            path = text.substr(rest, question - rest);
        SetPart(uri, kQuery, text.substr(question, hash == npos ? npos : hash - question));
        rest = hash == npos ? text.size() : hash;
    }
    if (hash != npos) {
        SetPart(uri, kFragment, text.substr(hash));
        if (path.empty() && rest < hash)
            path = text.substr(rest, hash - rest);
        rest = text.size();
    }
    if (path.empty() && rest < text.size())
        path = text.substr(rest);
    SetPart(uri, kPath, path);
}

void ParseFilePath(URI& uri, std::string& text)
{
    if (uri.GetPart(kHost) == "localhost")
        SetPart(uri, kHost, "");
    // The slash before a drive letter is only a separator: "/C:/a" becomes "C:/a".
    if ((text.size() >= 3 && text[0] == '/' && IsAsciiLetter(text[1]) && text[2] == ':') ||
        (text.size() >= 3 && text[1] == '\\' && text[2] == '\\'))
        text.erase(0, 1);
    SetPart(uri, kPath, text);
}

void ParseFTPPath(URI& uri, const std::string& text)
{
    if (text.empty()) {
        SetPart(uri, kPath, "/");
        return;
    }
    // Only ";" ends an FTP path; "?" and "#" stay part of it.
    const size_t semicolon = text.find(';');
    SetPart(uri, kPath, text.substr(0, semicolon));
    if (semicolon != npos)
        SetPart(uri, kParameters, text.substr(semicolon));
}

int32_t KindOfScheme(const std::string& scheme)
{
    if (scheme == "http")
        return kKindHTTP;
    if (scheme == "https")
        return kKindHTTPS;
    if (scheme == "file")
        return kKindFile;
    if (scheme == "ftp")
        return kKindFTP;
    if (scheme == "mailto")
        return kKindMailto;
    // An unknown scheme is not a failure yet: with setting 0 non-zero, Parse goes on to treat the
    // text as relative while the scheme part stays set.
    return kKindNone;
}

bool EnsureParsed(URI& uri)
{
    if (uri.IsParsed())
        return true;
    const std::string text = uri.GetText();
    return Parse(uri, text.c_str());
}

std::string BuildText(URI& uri, int32_t kind)
{
    std::string text;
    const std::string& scheme = uri.GetPart(kScheme);
    const std::string& user = uri.GetPart(kUser);
    const std::string& password = uri.GetPart(kPassword);
    const std::string& host = uri.GetPart(kHost);
    // A relative reference without a host and a scheme like "urn:" carry no "//".
    if (!scheme.empty())
        text += scheme + ":";
    const bool authority = kind == kKindHTTP || kind == kKindHTTPS || kind == kKindFile || kind == kKindFTP ||
                           (kind != kKindMailto && kind != kKindOther && !host.empty());
    if (authority) {
        text += "//";
        text += user;
        if (!password.empty())
            text += ":" + password;
        // A password without a user also needs the "@", so that ParseUserInfo can split
        // "//:pw@host" again.
        if (!user.empty() || !password.empty())
            text += "@";
        text += host;
        if (const uint32_t port = uri.GetPort())
            text += ":" + std::to_string(port);
    }
    // The loop relies on path, parameters, query and fragment having consecutive values in the
    // order in which they are written.
    for (int part = kPath; part <= kFragment; ++part)
        text += uri.GetPart(part);
    return text;
}

} // namespace

bool Parse(URI& uri, const char* source)
{
    uri.SetParserState(kKindNone);
    // The steps below set only the parts they find, so old ones must go first. This happens before
    // source is copied, so source must not point into a part of this record.
    for (int i = 0; i < URI::kPartCount; ++i)
        uri.SetPart(i, nullptr);
    std::string text = source ? source : "";

    int32_t kind = kKindNone;
    if (StartsWith(text, "URL:") || StartsWith(text, "url:"))
        text.erase(0, 4);
    if (StartsWith(text, "mailto:")) {
        SetPart(uri, kScheme, "mailto");
        kind = kKindMailto;
        text.erase(0, 7);
    } else if (const size_t separator = text.find("://"); separator != npos && IsSchemeName(text, separator)) {
        std::string scheme = text.substr(0, separator);
        for (char& c : scheme)
            c = Zo::StdC::ToLowerAscii(c);
        SetPart(uri, kScheme, scheme);
        text.erase(0, separator + 1);
        kind = KindOfScheme(scheme);
    }
    if (kind == kKindNone) {
        if (uri.GetSetting(0) == 0) {
            if (StartsWith(text, "www.")) {
                kind = kKindHTTP;
                text.insert(0, "//");
            } else if (StartsWith(text, "ftp.")) {
                kind = kKindFTP;
                text.insert(0, "//");
            }
        } else {
            kind = kKindRelative;
            const size_t colon = text.find(':');
            if (colon != npos && IsSchemeName(text, colon)) {
                kind = kKindOther;
                SetPart(uri, kScheme, text.substr(0, colon));
                text.erase(0, colon + 1);
            }
        }
    }
    uri.SetParserState(kind);

    bool parsed = true;
    switch (kind) {
    case kKindOther:
        SetPart(uri, kPath, text);
        break;
    case kKindHTTP:
    case kKindHTTPS:
        ParseUserInfo(uri, text);
        ParseAuthority(uri, text, kind);
        ParseHTTPPath(uri, text, kind);
        break;
    case kKindRelative:
        ParseAuthority(uri, text, kind);
        ParseHTTPPath(uri, text, kind);
        break;
    case kKindFile:
        ParseAuthority(uri, text, kind);
        ParseFilePath(uri, text);
        break;
    case kKindFTP:
        ParseUserInfo(uri, text);
        ParseAuthority(uri, text, kind);
        ParseFTPPath(uri, text);
        break;
    case kKindMailto:
        SetPart(uri, kPath, text);
        // An empty mail address fails, though the kind and the scheme stay set.
        parsed = !text.empty();
        break;
    default:
        parsed = false;
        break;
    }
    uri.SetParsed(parsed);
    return parsed;
}

int32_t GetKind(URI& uri)
{
    // The result is ignored, so a failed parse shows only in the kind that Parse left behind. The
    // parsed flag is then still false and the next call parses again.
    EnsureParsed(uri);
    return uri.GetParserState();
}

const std::string& GetComponent(URI& uri, int index)
{
    EnsureParsed(uri);
    return uri.GetPart(index);
}

bool Rebuild(URI& uri)
{
    if (!EnsureParsed(uri))
        return false;
    uri.SetText(BuildText(uri, uri.GetParserState()).c_str(), false);
    return true;
}

bool Resolve(URI& uri, const char* reference, const char* base)
{
    // Both texts are copied before uri is cleared, so they may point into its own text.
    const std::string referenceText = reference ? reference : "";
    const std::string baseText = base ? base : "";
    uri.SetParsed(false);
    uri.SetParserState(kKindNone);
    uri.SetText(nullptr, true);
    for (int part : {kScheme, kPassword, kHost, kPort, kPath})
        uri.SetPart(part, nullptr);

    if (baseText.empty() || referenceText.empty()) {
        uri.SetText(baseText.empty() ? referenceText.c_str() : baseText.c_str(), true);
        return Parse(uri, uri.GetText().c_str());
    }
    URI ref;
    URI from;
    // Setting 0 decides whether text like "b.html" is split as a relative reference or rejected,
    // so both records must follow uri's choice.
    ref.SetSetting(0, uri.GetSetting(0));
    from.SetSetting(0, uri.GetSetting(0));
    Parse(ref, referenceText.c_str());
    Parse(from, baseText.c_str());
    // A reference with its own scheme is absolute and takes nothing from the base.
    if (!ref.GetPart(kScheme).empty()) {
        uri.SetText(referenceText.c_str(), true);
        return Parse(uri, referenceText.c_str());
    }

    URI result = ref;
    result.SetPart(kScheme, from.GetPart(kScheme).c_str());
    for (int part : {kHost, kUser, kPassword})
        if (result.GetPart(part).empty())
            result.SetPart(part, from.GetPart(part).c_str());
    if (result.GetPort() == 0)
        result.SetPart(kPort, from.GetPart(kPort).c_str());
    // Inheritance stops at the first part the reference has. "?x" against a base with "/a;p?q#f"
    // takes "/a" and ";p", keeps its own "?x" and gets no fragment.
    if (result.GetPart(kPath).empty()) {
        result.SetPart(kPath, from.GetPart(kPath).c_str());
        if (result.GetPart(kParameters).empty()) {
            result.SetPart(kParameters, from.GetPart(kParameters).c_str());
            if (result.GetPart(kQuery).empty()) {
                result.SetPart(kQuery, from.GetPart(kQuery).c_str());
                if (result.GetPart(kFragment).empty())
                    result.SetPart(kFragment, from.GetPart(kFragment).c_str());
            }
        }
    } else if (result.GetPart(kPath)[0] != '/') {
        // The reference replaces what follows the base's last slash: "/a/b/c" and "../d" join to
        // "/a/b/../d", which is folded to "/a/d".
        const std::string& basePath = from.GetPart(kPath);
        const size_t slash = basePath.rfind('/');
        std::string joined = slash == npos ? std::string() : basePath.substr(0, slash + 1);
        joined += result.GetPart(kPath);
        std::string normalised;
        NormalizePath(joined, normalised);
        result.SetPart(kPath, normalised.c_str());
    }
    // The merged record has the base's scheme, so the base's kind, not the reference's, decides
    // about the "//".
    const std::string text = BuildText(result, from.GetParserState());
    uri.SetText(text.c_str(), true);
    return Parse(uri, text.c_str());
}

bool IsRelativeURL(const char* text)
{
    URI uri;
    return Parse(uri, text) && uri.GetParserState() == kKindRelative;
}

void URLEncode(const std::string& text, std::string& out, const char* extraSafe)
{
    static const char kHex[] = "0123456789ABCDEF";
    // Without this copy, clearing out would also empty the input when both are the same string.
    const std::string source = text;
    out.clear();
    out.reserve(source.size());
    for (const char c : source) {
        const bool safe = IsAsciiLetter(c) || IsAsciiDigit(c) || std::strchr("$-_.+!*(),", c) ||
                          (extraSafe && std::strchr(extraSafe, c));
        // strchr also finds the terminating zero of its list, so a zero byte counts as safe above
        // and has to be excluded here.
        if (safe && c != '\0') {
            out.push_back(c);
        } else {
            // A plain char may be negative and would give a negative index. As unsigned, 0xE9
            // splits into 14 and 9 and gives "%E9".
            const unsigned byte = static_cast<unsigned char>(c);
            out.push_back('%');
            out.push_back(kHex[byte >> 4]);
            out.push_back(kHex[byte & 15]);
        }
    }
}

void URLDecode(const std::string& text, std::string& out)
{
    const std::string source = text;
    out.clear();
    out.reserve(source.size());
    for (size_t i = 0; i < source.size(); ++i) {
        // Two more characters must follow: "%41" becomes "A" (4 * 16 + 1 = 65), while "%4" at the
        // end is copied as it is.
        if (source[i] == '%' && i + 2 < source.size()) {
            const int high = Zo::HexDigitValue(source[i + 1]);
            const int low = Zo::HexDigitValue(source[i + 2]);
            out.push_back(high < 0 || low < 0 ? ' ' : char((high << 4) | low));
            i += 2;
        } else {
            out.push_back(source[i]);
        }
    }
}

void NormalizePath(const std::string& text, std::string& out)
{
    std::string path = text;
    // "./" at the start or after "/" is a segment of its own and goes; one that ends a name
    // ("a./b") or belongs to "../" stays.
    for (size_t at = path.find("./"); at != npos; at = path.find("./", at)) {
        // The position stays after an erase because another "./" may have moved into it, as in
        // "././a". Otherwise it must advance, or the same match would be found again without end.
        if (at == 0 || path[at - 1] == '/')
            path.erase(at, 2);
        else
            ++at;
    }
    // Only the final dot goes: "/a/." becomes "/a/" and keeps its closing slash.
    if (path == "." || (path.size() >= 2 && path.compare(path.size() - 2, 2, "/.") == 0))
        path.pop_back();
    if (path.size() > 3) {
        // The search restarts at the front because a fold can bring a new pair together:
        // "/a/b/../../c" becomes "/a/../c" and then "/c".
        for (size_t at = path.find("/../"); at != npos; at = path.find("/../")) {
            // Nothing lies above the root, so "/../a" just becomes "/a".
            if (at == 0) {
                path.erase(0, 3);
                continue;
            }
            const size_t previous = path.rfind('/', at - 1);
            const size_t start = previous == npos ? 0 : previous + 1;
            path.erase(start, at + 4 - start);
        }
    }
    // A closing "/.." has no slash after it, so the loop above misses it. It takes the segment
    // before it along but keeps that segment's leading slash: "/a/b/.." becomes "/a/".
    if (path.size() > 3 && path.compare(path.size() - 3, 3, "/..") == 0) {
        const size_t at = path.size() - 3;
        const size_t previous = at == 0 ? npos : path.rfind('/', at - 1);
        path.erase(previous == npos ? 0 : previous + 1);
    }
    out = path;
}

void BuildHTTPURL(std::string& out, const char* host, uint32_t port, const char* portText, const char* path,
                  const char* parameters, const char* query, const char* fragment, const char* user,
                  const char* password)
{
    auto given = [](const char* text) { return text && *text; };
    // Built apart from out, so the arguments may point into out's storage.
    std::string url = "http://";
    if (given(user)) {
        url += user;
        // The colon is written even without a password, as in "me:@". A password without a user is
        // dropped.
        url += ":";
        if (given(password))
            url += password;
        url += "@";
    }
    if (host)
        url += host;
    if (given(portText)) {
        if (portText[0] != ':')
            url += ":";
        url += portText;
    } else if (port != 0) {
        url += ":" + std::to_string(port);
    }
    if (given(path))
        url += path;
    // Text is accepted with or without its mark, so parts as Parse stores them can be passed on:
    // "?q" and "q" both give "?q".
    auto appendWithMark = [&](const char* text, char mark) {
        if (!given(text))
            return;
        if (text[0] != mark)
            url.push_back(mark);
        url += text;
    };
    appendWithMark(parameters, ';');
    appendWithMark(query, '?');
    appendWithMark(fragment, '#');
    out = url;
}

void URLPathToFilePath(const std::string& text, std::string& out)
{
    std::string path = text;
    if (path.size() >= 3 && path[0] == '/' && IsAsciiLetter(path[1]) && path[2] == '|') {
        path[2] = ':';
        path.erase(0, 1);
    }
    URLDecode(path, path);
    // Slashes are turned after decoding, so one that was written as "%2F" becomes a backslash too.
    for (char& c : path)
        if (c == '/')
            c = '\\';
    out = path;
}

void FilePathToURLPath(const std::string& text, std::string& out)
{
    std::string path = text;
    // The added slash brings "C:\x" into the form "/C:\x", so both spellings pass through the next
    // branch and become "C|\x".
    if (path.size() >= 2 && IsAsciiLetter(path[0]) && path[1] == ':')
        path.insert(0, "/");
    if (path.size() >= 3 && path[0] == '/' && IsAsciiLetter(path[1]) && path[2] == ':') {
        path[2] = '|';
        path.erase(0, 1);
    }
    for (char& c : path)
        if (c == '\\')
            c = '/';
    // The slash has to be named as safe, otherwise each separator would become "%2F".
    URLEncode(path, out, "/\\");
}

} // namespace URIParser
