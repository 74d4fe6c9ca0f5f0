/*
 * Parses patch text into arrays of atoms, prints them back, and evaluates them as messages to
 * receivers. ParseText fills a binbuf; Evaluate walks a copy of its atoms, fills in dollar
 * arguments, builds each message on the shared gMessageStack and sends it. A message may start
 * another evaluation, which then works above the one in progress. EvaluateText runs the whole path
 * for one text and closes the canvases that the text left open. A binbuf owns its atom array, and
 * count serves as both the length and the size handed to the allocator.
 */
#include "audio/patches/Binbuf.h"

#include "audio/patches/AtomText.h"
#include "audio/patches/PdAlloc.h"
#include "audio/patches/PdClass.h"
#include "audio/patches/PdObject.h"
#include "audio/patches/SymbolTable.h"

#include "Core/AxlKernel/text/NumberText.h"
#include "Core/AxlKernel/text/Sprintf.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>

namespace ZoPd {

namespace {

constexpr const char* kBinbufTag = "ZoPd/t_binbuf";
constexpr const char* kAtomsTag = "ZoPd/t_binbuf_atoms";
constexpr const char* kCharTag = "ZoPd/char";
constexpr int kMaxFormattedAtoms = 100;
constexpr size_t kPrintScratch = 1000;
constexpr size_t kDollarPart = 500; // each part of a realised dollar-symbol: 499 characters

int32_t NoDollarZero() { return 0; }

// Never null, so callers use it without a test; SetDollarZeroFunction turns null into
// NoDollarZero.
DollarZeroFunction gDollarZero = NoDollarZero;

// The message stack that nested evaluations share.
t_atom gMessageStack[kMessageStackAtoms];
// Index of the first free slot. An evaluation builds its messages from the value it finds here and
// puts that value back on every way out.
int32_t gMessageTop = 0;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The float grammar: -? ( digits+ ( . digits* )? | . digits+ ) ( [eE] [+-]? digits+ )?
bool IsFloatToken(const char* t)
{
    if (*t == '-')
        ++t;
    int whole = 0, fraction = 0;
    while (IsDigit(*t))
        ++t, ++whole;
    if (*t == '.')
    {
        ++t;
        while (IsDigit(*t))
            ++t, ++fraction;
    }
    // At least one digit is needed on either side of the point, so "-", "." and "-." stay symbols
    // while "5." and ".5" are floats.
    if (whole == 0 && fraction == 0)
        return false;
    if (*t == 'e' || *t == 'E')
    {
        ++t;
        if (*t == '+' || *t == '-')
            ++t;
        int exponent = 0;
        while (IsDigit(*t))
            ++t, ++exponent;
        if (exponent == 0)
            return false;
    }
    // The whole token has to match: "1.5x" is a symbol, and so is "+5", because only a minus may
    // lead.
    return *t == '\0';
}

// Reads leading digits and reports where they stop: "12-x" gives 12 with end at "-x". Digits past
// the 32-bit range are still consumed, but n stops growing once it is over INT32_MAX, so it cannot
// overflow and the result is held at that limit. Without a digit the result is 0 and end is t
// itself.
int32_t DigitsValue(const char* t, const char** end)
{
    int64_t n = 0;
    for (; IsDigit(*t); ++t)
        if (n <= INT32_MAX)
            n = n * 10 + (*t - '0');
    if (end)
        *end = t;
    return n > INT32_MAX ? INT32_MAX : int32_t(n);
}

// Makes room for count atoms in all, not count more, and leaves b->count to the caller, who raises
// it after filling the new slots. On failure the old array and count stay as they were.
bool Reserve(t_binbuf* b, int32_t count)
{
    if (count <= b->count)
        return true;
    auto* atoms = static_cast<t_atom*>(
        PdRealloc(b->atoms, size_t(b->count) * sizeof(t_atom), size_t(count) * sizeof(t_atom), kAtomsTag));
    if (!atoms)
        return false;
    b->atoms = atoms;
    return true;
}

// Appends one atom, growing the array by doubling while parsing.
struct AtomWriter
{
    t_atom* atoms = nullptr;
    int32_t count = 0;
    int32_t room = 0;
    bool failed = false;

    void Push(const t_atom& a)
    {
        if (failed)
            return;
        if (count == room)
        {
            // Doubling needs a room above zero, so ParseText allocates the first 16 slots before
            // it pushes anything.
            auto* grown = static_cast<t_atom*>(
                PdRealloc(atoms, size_t(room) * sizeof(t_atom), size_t(room) * 2 * sizeof(t_atom), kAtomsTag));
            if (!grown)
            {
                failed = true; // keep what was read
                return;
            }
            atoms = grown;
            room *= 2;
        }
        atoms[count++] = a;
    }
};

// A growing text buffer for ToText.
struct TextWriter
{
    char* text = nullptr;
    size_t length = 0;
    size_t room = 0;
    bool failed = false;

    void Append(const char* s, size_t n)
    {
        if (failed || n == 0)
            return;
        if (length + n > room)
        {
            // Starts at 64 bytes and doubles until the text fits: with room 64, length 60 and 10
            // more bytes it becomes 128.
            size_t grown = room ? room : 64;
            while (grown < length + n)
                grown *= 2;
            char* bigger = static_cast<char*>(PdRealloc(text, room, grown, kCharTag));
            if (!bigger)
            {
                failed = true;
                return;
            }
            text = bigger;
            room = grown;
        }
        std::memcpy(text + length, s, n);
        length += n;
    }
};

t_atom SeparatorSymbol(int32_t type) { return SymbolAtom(InternSymbol(type == kAtomSemicolon ? ";" : ",")); }

} // namespace

void SetDollarZeroFunction(DollarZeroFunction function) { gDollarZero = function ? function : NoDollarZero; }

t_binbuf* NewBinbuf() { return static_cast<t_binbuf*>(PdAlloc(sizeof(t_binbuf), kBinbufTag)); }

void FreeBinbuf(t_binbuf* b)
{
    if (!b)
        return;
    PdFree(b->atoms, size_t(b->count) * sizeof(t_atom));
    PdFree(b, sizeof(t_binbuf));
}

void ClearBinbuf(t_binbuf* b)
{
    if (!b)
        return;
    PdFree(b->atoms, size_t(b->count) * sizeof(t_atom));
    b->atoms = nullptr;
    b->count = 0;
}

void ParseText(t_binbuf* b, const char* text, size_t length)
{
    if (!b)
        return;
    // The old atoms go first, so a failed allocation below leaves an empty binbuf and not the
    // previous content.
    ClearBinbuf(b);
    AtomWriter out;
    out.room = 16;
    out.atoms = static_cast<t_atom*>(PdAlloc(size_t(out.room) * sizeof(t_atom), kAtomsTag));
    if (!out.atoms)
        return;
    if (!text)
        length = 0;

    size_t pos = 0;
    while (!out.failed)
    {
        while (pos < length && IsBlank(text[pos]))
            ++pos;
        if (pos >= length)
            break;
        const char c = text[pos];
        if (c == ';' || c == ',')
        {
            // A separator needs no blanks around it: "a;b" gives a symbol, a semicolon and a
            // symbol.
            out.Push(SeparatorAtom(c == ';' ? kAtomSemicolon : kAtomComma));
            ++pos;
            continue;
        }
        // A token: up to the next unescaped blank, ";" or ",", at most kMaxTokenLength bytes.
        char token[kMaxTokenLength + 1];
        int32_t n = 0;
        bool firstEscaped = false;
        bool anyEscaped = false;
        // A token longer than the limit is not dropped; its remaining bytes are read as the next
        // token.
        while (pos < length && n < kMaxTokenLength)
        {
            char ch = text[pos];
            if (IsBlank(ch) || ch == ';' || ch == ',')
                break;
            if (ch == '\\')
            {
                ++pos;
                if (pos >= length)
                    break; // a backslash at the very end escapes nothing
                // The backslash is left out and the next character is taken as it is, even a blank
                // or separator: "a\;b" becomes the one symbol "a;b".
                ch = text[pos];
                firstEscaped = firstEscaped || n == 0;
                anyEscaped = true;
            }
            token[n++] = ch;
            ++pos;
        }
        token[n] = '\0';
        // Happens only for a lone backslash at the very end of the text.
        if (n == 0)
            continue;
        // One escape anywhere keeps a token from being a number, so "\1" is the symbol "1".
        if (!anyEscaped && IsFloatToken(token))
        {
            out.Push(FloatAtom(float(Zo::StdC::Atof(token))));
        }
        else if (token[0] == '$' && IsDigit(token[1]) && !firstEscaped)
        {
            // "$1" becomes a dollar atom with number 1, while "$1-x" becomes a dollar-symbol that
            // stores "1-x" without its "$". With the "$" escaped, as in "\$1", the token is an
            // ordinary symbol.
            const char* end = nullptr;
            const int32_t number = DigitsValue(token + 1, &end);
            // A NUL byte in the text can also stop the digits, so the end is compared with the
            // token's length as well.
            if (*end == '\0' && end - token == n)
                out.Push(DollarAtom(number));
            else
                out.Push(DollarSymbolAtom(InternSymbol(token + 1)));
        }
        else
        {
            out.Push(SymbolAtom(InternSymbol(token)));
        }
    }
    // Shrink to the exact count; when that fails the larger array serves as well.
    if (out.count == 0)
    {
        PdFree(out.atoms, size_t(out.room) * sizeof(t_atom));
        out.atoms = nullptr;
    }
    else if (out.count < out.room)
    {
        if (void* exact = PdRealloc(out.atoms, size_t(out.room) * sizeof(t_atom),
                                    size_t(out.count) * sizeof(t_atom), kAtomsTag))
            out.atoms = static_cast<t_atom*>(exact);
    }
    b->atoms = out.atoms;
    b->count = out.count;
}

// On success the caller owns the block in text. It has no terminating NUL, so length has to be
// used. On failure nothing is handed out and both results are null and 0.
bool ToText(const t_binbuf* b, char** text, size_t* length)
{
    *text = nullptr;
    *length = 0;
    TextWriter out;
    for (int32_t i = 0; b && i < b->count; ++i)
    {
        const t_atom& a = b->atoms[i];
        const bool separator = a.type == kAtomSemicolon || a.type == kAtomComma;
        // Takes back the blank written after the previous atom, so the atoms a, 1 and semicolon
        // print as "a 1;" and a line end.
        if (separator && out.length > 0 && out.text[out.length - 1] == ' ')
            --out.length;
        char scratch[kPrintScratch];
        AtomToText(&a, scratch, sizeof scratch);
        out.Append(scratch, std::strlen(scratch));
        out.Append(a.type == kAtomSemicolon ? "\n" : " ", 1);
    }
    if (out.length > 0 && out.text[out.length - 1] == ' ')
        --out.length;
    if (!out.failed && !out.text)
    {
        // An empty binbuf still gives the caller a block to free.
        out.text = static_cast<char*>(PdAlloc(1, kCharTag));
        out.room = 1;
        out.failed = out.text == nullptr;
    }
    if (out.failed || !out.text)
    {
        PdFree(out.text, out.room);
        return false;
    }
    *text = out.text;
    *length = out.length;
    return true;
}

t_atom* AppendAtoms(t_binbuf* b, int count, const t_atom* atoms)
{
    // The atoms must not lie in b's own array, because Reserve may move it before they are copied.
    // The result points just past the last atom.
    if (!b || count < 0 || (count > 0 && !atoms))
        return nullptr;
    if (!Reserve(b, b->count + count))
        return nullptr;
    if (count)
        std::memcpy(b->atoms + b->count, atoms, size_t(count) * sizeof(t_atom));
    b->count += count;
    return b->atoms + b->count;
}

void AppendFormatted(t_binbuf* b, const char* format, ...)
{
    t_atom atoms[kMaxFormattedAtoms];
    va_list args;
    va_start(args, format);
    const int count = FormatAtoms(atoms, kMaxFormattedAtoms, format, args, true);
    va_end(args);
    AppendAtoms(b, count, atoms);
}

void AppendSemicolon(t_binbuf* b)
{
    const t_atom semicolon = SeparatorAtom(kAtomSemicolon);
    AppendAtoms(b, 1, &semicolon);
}

// Appends the atoms of from with separators and dollar atoms turned into plain symbols, so that
// they can travel as data: a semicolon becomes the symbol ";" and dollar atom 1 becomes "$1".
// RestoreAtoms turns such symbols back. from->atoms is read after Reserve and the count is raised
// last, so a binbuf can also be appended to itself.
void AppendBinbuf(t_binbuf* to, const t_binbuf* from)
{
    if (!to || !from || from->count == 0 || !Reserve(to, to->count + from->count))
        return;
    for (int32_t i = 0; i < from->count; ++i)
    {
        const t_atom& a = from->atoms[i];
        t_atom converted = a;
        char text[kPrintScratch];
        if (a.type == kAtomSemicolon || a.type == kAtomComma)
        {
            converted = SeparatorSymbol(a.type);
        }
        else if (a.type == kAtomDollar)
        {
            Zo::StdC::Snprintf(text, sizeof text, "$%d", a.w.n);
            converted = SymbolAtom(InternSymbol(text));
        }
        else if (a.type == kAtomDollarSymbol)
        {
            Zo::StdC::Snprintf(text, sizeof text, "$%s", a.w.s.text ? a.w.s.text : "");
            converted = SymbolAtom(InternSymbol(text));
        }
        to->atoms[to->count + i] = converted;
    }
    to->count += from->count;
}

// The reverse of AppendBinbuf: the symbol ";" becomes a semicolon again, "$2" dollar atom 2, and
// "$2-x" a dollar-symbol that stores "2-x". Other atoms are copied unchanged.
void RestoreAtoms(t_binbuf* b, int count, const t_atom* atoms)
{
    if (!b || count <= 0 || !atoms || !Reserve(b, b->count + count))
        return;
    for (int i = 0; i < count; ++i)
    {
        t_atom a = atoms[i];
        if (a.type == kAtomSymbol && a.w.s.text)
        {
            const char* t = a.w.s.text;
            if (std::strcmp(t, ";") == 0)
                a = SeparatorAtom(kAtomSemicolon);
            else if (std::strcmp(t, ",") == 0)
                a = SeparatorAtom(kAtomComma);
            else if (t[0] == '$' && IsDigit(t[1]))
            {
                const char* end = nullptr;
                const int32_t number = DigitsValue(t + 1, &end);
                a = *end == '\0' ? DollarAtom(number) : DollarSymbolAtom(InternSymbol(t + 1));
            }
        }
        b->atoms[b->count + i] = a;
    }
    b->count += count;
}

void PrintAtoms(const t_binbuf* b, char* buffer, size_t size)
{
    if (b)
        ListToText(b->count, b->atoms, buffer, size);
    else if (buffer && size)
        buffer[0] = '\0';
}

// Expands the leading number of a dollar-symbol, whose stored text has no "$". With foo as first
// argument, "1-x" gives "foo-x"; number 0 takes the value of gDollarZero. When no argument has
// that number, "3-x" becomes "$3-x" if keepUnfilled is set; otherwise the call fails and result is
// not written.
bool RealizeDollarSymbol(t_symbol s, int argc, const t_atom* argv, bool keepUnfilled, t_symbol* result)
{
    const char* text = s.text ? s.text : "";
    const char* rest = nullptr;
    const int32_t number = DigitsValue(text, &rest);
    char expanded[2 * kDollarPart];
    if (number >= 1 && number <= argc)
        AtomToText(&argv[number - 1], expanded, kDollarPart);
    else if (number == 0)
        Zo::StdC::Snprintf(expanded, kDollarPart, "%d", gDollarZero());
    else if (keepUnfilled)
    {
        // "$" and the number as written.
        const size_t digits = std::min(size_t(rest - text), kDollarPart - 2);
        expanded[0] = '$';
        std::memcpy(expanded + 1, text, digits);
        expanded[digits + 1] = '\0';
    }
    else
        return false;
    const size_t used = std::strlen(expanded);
    // Each part has at most 499 characters, so the second, written at the first one's NUL, ends
    // inside the 1000 bytes.
    Zo::StdC::Snprintf(expanded + used, kDollarPart, "%s", rest);
    *result = InternSymbol(expanded);
    return true;
}

namespace {

// Sends the messages of n atoms as Evaluate describes.
void EvaluateAtoms(const t_atom* at, int32_t n, t_receiver* target, int argc, const t_atom* argv)
{
    // Messages are built from here upwards. While one is being sent, gMessageTop stands above it,
    // so a nested evaluation cannot overwrite it, even when its argv points into that message.
    const int32_t base = gMessageTop;
    if (argc < 0 || !argv)
        argc = 0;
    int32_t i = 0;
    // Each round sends one message. Without a target, the next atom names the receiver first; a
    // comma keeps the target and a semicolon ends it. For "foo 1 2, bar; baz 3", foo gets the list
    // 1 2 and then the message bar, and baz gets the float 3.
    while (true)
    {
        if (!target)
        {
            while (i < n && (at[i].type == kAtomSemicolon || at[i].type == kAtomComma))
                ++i;
            if (i >= n)
                break;
            const t_atom& head = at[i++];
            // The name can be a symbol, "float" for a number, an argument that holds a symbol, or
            // an expanded dollar-symbol. An argument number out of range gives no name, and the
            // message is skipped.
            t_symbol name = gSymEmpty;
            bool named = true;
            if (head.type == kAtomSymbol)
                name = head.w.s;
            else if (head.type == kAtomFloat)
                name = gSymFloat;
            else if (head.type == kAtomDollar && head.w.n >= 1 && head.w.n <= argc &&
                     argv[head.w.n - 1].type == kAtomSymbol)
                name = argv[head.w.n - 1].w.s;
            else if (head.type == kAtomDollarSymbol)
                named = RealizeDollarSymbol(head.w.s, argc, argv, false, &name);
            else
                named = false;
            target = named ? FindReceiver(name) : nullptr;
            if (!target)
            {
                // Skip the message: up to and past its semicolon.
                while (i < n && at[i].type != kAtomSemicolon)
                    ++i;
                if (i < n)
                    ++i;
                continue;
            }
        }

        // A message to the object maker does not end at separators; it takes all the atoms that
        // remain.
        const bool toMaker = target == GetObjectMaker();
        t_atom* message = gMessageStack + base;
        int32_t count = 0;
        int32_t separator = kAtomNull;
        while (i < n)
        {
            const t_atom& a = at[i];
            const bool isSeparator = a.type == kAtomSemicolon || a.type == kAtomComma;
            if (isSeparator && !toMaker)
            {
                separator = a.type;
                ++i;
                break;
            }
            if (base + count >= kMessageStackAtoms)
            {
                gMessageTop = base; // the stack is full: the evaluation ends here
                return;
            }
            t_atom& slot = message[count];
            if (isSeparator)
                slot = SeparatorSymbol(a.type); // creation arguments keep their separators
            else if (a.type == kAtomDollar)
            {
                const int32_t k = a.w.n;
                // A number without an argument counts as 0: with two arguments, $3 gives the float
                // 0.
                slot = k >= 1 && k <= argc ? argv[k - 1] : FloatAtom(k == 0 ? float(gDollarZero()) : 0.0f);
            }
            else if (a.type == kAtomDollarSymbol)
            {
                t_symbol realised;
                // Only the object maker accepts an unfilled dollar-symbol as text. For other
                // targets it ends the whole evaluation, not just this message; messages sent
                // before it stay sent.
                if (!RealizeDollarSymbol(a.w.s, argc, argv, toMaker, &realised))
                {
                    gMessageTop = base;
                    return;
                }
                slot = SymbolAtom(realised);
            }
            else
                slot = a;
            ++count;
            ++i;
        }

        // Nested evaluations started by this message work above it.
        gMessageTop = base + count;
        if (count > 0)
        {
            // A leading symbol is the selector and the rest are its arguments. A single float is
            // sent as a float; everything else goes out as a list. An empty message, as in "foo;",
            // sends nothing.
            if (message[0].type == kAtomSymbol)
                SendTypedMessage(target, message[0].w.s, count - 1, message + 1);
            else if (message[0].type == kAtomFloat && count == 1)
                SendFloat(target, message[0].w.f);
            else
                SendList(target, count, message);
        }
        gMessageTop = base;
        if (separator == kAtomSemicolon)
            target = nullptr;
        // The last message needs no semicolon, since it was already sent when the atoms ran out.
        if (i >= n)
            break;
    }
    gMessageTop = base;
}

} // namespace

void Evaluate(const t_binbuf* b, t_receiver* target, int argc, const t_atom* argv)
{
    if (!b || b->count <= 0)
        return;
    // The messages may change or free b itself (a message box setting its own text): the walk
    // goes over a copy of its atoms.
    constexpr int32_t kLocalAtoms = 64;
    t_atom local[kLocalAtoms];
    // The count is kept apart from b, which may have changed or been freed by the time the copy is
    // released and its size is needed.
    const int32_t n = b->count;
    t_atom* at = local;
    if (n > kLocalAtoms)
    {
        at = static_cast<t_atom*>(PdAlloc(size_t(n) * sizeof(t_atom), kAtomsTag));
        // Without memory for the copy no message is sent at all.
        if (!at)
            return;
    }
    std::memcpy(at, b->atoms, size_t(n) * sizeof(t_atom));
    EvaluateAtoms(at, n, target, argc, argv);
    if (at != local)
        PdFree(at, size_t(n) * sizeof(t_atom));
}

t_receiver* EvaluateText(const char* text, size_t length)
{
    // Marks where the canvas stack stood, so that only canvases opened by this text are closed
    // below.
    t_receiver* before = GetCurrentCanvas();
    t_binbuf* b = NewBinbuf();
    if (!b)
        return nullptr;
    ParseText(b, text, length);
    // There are no arguments here, so a dollar atom such as $1 evaluates to 0.
    Evaluate(b, nullptr, 0, nullptr);
    FreeBinbuf(b);
    // A text that leaves canvases open is completed here: inner ones are restored into the
    // canvas below them, the outermost is popped and returned.
    t_receiver* result = nullptr;
    for (t_receiver* now = GetCurrentCanvas(); now && now != before; now = GetCurrentCanvas())
    {
        t_receiver* below = GetStackedCanvas(1);
        if (below && below != before)
            SendTypedMessage(now, InternSymbol("restore"), 0, nullptr);
        else
        {
            // Reached for the outermost canvas the text opened, with no other of its canvases
            // below. The argument is 1 when no canvas was current before the call, else 0. This
            // canvas is the result; a text that left none open returns null.
            SendFormattedMessage(now, InternSymbol("pop"), "i", before ? 0 : 1);
            result = now;
        }
        // Without this the loop would meet the same canvas again and never end.
        if (GetCurrentCanvas() == now)
            PopCurrent(now); // a record that does not complete itself still leaves the stack
    }
    return result;
}

} // namespace ZoPd
