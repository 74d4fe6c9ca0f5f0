/*
 * Reads preset documents into slots and answers "read" requests from them. ReadPresetDocument
 * handles the root and each slot's start, then ReadSlot carries on with the same reader up to the
 * slot's end, so both depend on where the other leaves it. ReadPresets picks one or two slots and
 * a weight, then copies one slot or blends the two, and leaves the sending to its caller. Blending
 * pairs parameters by position, so both slots must have the same layout.
 */
#include "audio/game/sound/patchobjects/PresetStore.h"

#include "audio/patches/SymbolTable.h"
#include "text/XmlReader.h"

#include "Core/AxlKernel/system/StringEquals.h"
#include "Core/AxlKernel/text/NumberText.h"

#include <cmath>

namespace Sound
{

using ZoText::XmlNode;

// Only spaces separate words inside the text, and two in a row enclose an empty word: "0.5 lin  2"
// gives 0.5, lin, 0 and 2. A tab inside a word makes it a symbol.
AtomList PresetValueAtoms(const std::string& value)
{
    const size_t first = value.find_first_not_of(" \t\r\n");
    const size_t last = value.find_last_not_of(" \t\r\n");
    const std::string trimmed = first == std::string::npos ? std::string() : value.substr(first, last - first + 1);
    AtomList atoms;
    size_t start = 0;
    for (;;)
    {
        const size_t space = trimmed.find(' ', start);
        const std::string word = trimmed.substr(start, space == std::string::npos ? std::string::npos : space - start);
        bool number = true;
        for (char c : word)
            number = number && (c == '.' || (c >= '0' && c <= '9'));
        atoms.push_back(number ? ZoPd::FloatAtom(float(Zo::StdC::Atof(word.c_str())))
                               : ZoPd::SymbolAtom(ZoPd::InternSymbol(word.c_str())));
        if (space == std::string::npos)
            return atoms;
        start = space + 1;
    }
}

namespace
{

bool ReadSlot(ZoText::IXmlReader& reader, PresetSlot& slot)
{
    for (;;)
    {
        const XmlNode node = reader.NextNode();
        if (node == XmlNode::ElementStart)
        {
            if (!SameText(reader.ElementName(), u"pattr"))
                return false;
            const std::string name = ToUtf8(reader.FindAttribute(u"name"));
            AtomList list{ZoPd::SymbolAtom(ZoPd::InternSymbol(name.c_str()))};
            const AtomList values = PresetValueAtoms(ToUtf8(reader.FindAttribute(u"value")));
            list.insert(list.end(), values.begin(), values.end());
            slot.mParameters.push_back(std::move(list));
        }
        else if (node == XmlNode::ElementEnd)
        {
            // The ends of "pattr" elements come through here too and are passed over; only the
            // slot's own end finishes it.
            if (SameText(reader.ElementName(), u"slot"))
                return true;
        }
        else
            return false;
    }
}

// The first match wins, so when documents are appended with the same slot number, the slot read
// earlier is the one found.
const PresetSlot* ByNumber(const std::vector<PresetSlot>& slots, double number)
{
    for (const PresetSlot& slot : slots)
        if (double(slot.mNumber) == number)
            return &slot;
    return nullptr;
}

const PresetSlot* BySymbol(const std::vector<PresetSlot>& slots, const char* name)
{
    for (const PresetSlot& slot : slots)
        if (Zo::StdC::StringEquals(slot.mName, name))
            return &slot;
    return nullptr;
}

// A fraction is dropped here: as a second argument, 4.7 means slot 4.
const PresetSlot* ByArgument(const std::vector<PresetSlot>& slots, const ZoPd::t_atom& a)
{
    return a.type == ZoPd::kAtomSymbol ? BySymbol(slots, a.w.s.text) : ByNumber(slots, std::floor(double(a.w.f)));
}

bool IsSlotArgument(const ZoPd::t_atom& a) { return a.type == ZoPd::kAtomSymbol || a.type == ZoPd::kAtomFloat; }

} // namespace

bool ReadPresetDocument(ZoText::IXmlReader& reader, std::vector<PresetSlot>& slots)
{
    if (reader.NextNode() != XmlNode::ElementStart || !SameText(reader.ElementName(), u"pattrstorage"))
        return false;
    for (;;)
    {
        const XmlNode node = reader.NextNode();
        if (node == XmlNode::ElementEnd && SameText(reader.ElementName(), u"pattrstorage"))
            return true;
        if (node != XmlNode::ElementStart || !SameText(reader.ElementName(), u"slot"))
            return false;
        slots.emplace_back();
        const std::string number = ToUtf8(reader.FindAttribute(u"number"));
        slots.back().mNumber = int32_t(Zo::StdC::StrtoI64(number.c_str(), nullptr, 10));
        slots.back().mName = ToUtf8(reader.FindAttribute(u"name"));
        if (!ReadSlot(reader, slots.back()))
            return false;
    }
}

// "read 2.25" takes slots 2 and 3 with weight 0.25, so a parameter of 10 in slot 2 and 20 in slot
// 3 comes out as 12.5.
PresetOutput ReadPresets(const std::vector<PresetSlot>& slots, int argc, const ZoPd::t_atom* argv)
{
    PresetOutput out;
    // Two arguments are refused because a second slot needs its weight. A refused request gives
    // neither lists nor a bang; arguments after the third are ignored.
    if (argc < 1 || argc == 2 || !IsSlotArgument(argv[0]) ||
        (argc > 2 && (!IsSlotArgument(argv[1]) || argv[2].type != ZoPd::kAtomFloat)))
        return out;
    const PresetSlot* a = nullptr;
    const PresetSlot* b = nullptr;
    double w = 0.0;
    if (argv[0].type == ZoPd::kAtomSymbol)
        a = BySymbol(slots, argv[0].w.s.text);
    else
    {
        // Rounding down keeps the weight between 0 and 1 for negative numbers as well: -0.5 blends
        // slot -1 with slot 0 by 0.5.
        const double x = double(argv[0].w.f), whole = std::floor(x);
        a = ByNumber(slots, whole);
        if (x != whole)
        {
            w = x - whole;
            b = ByNumber(slots, whole + 1.0);
        }
    }
    // A fraction in the first argument takes precedence over the other two. With no slot 3, "read
    // 2.5" keeps its weight of 0.5, skips this step and sends slot 2 unblended.
    if (argc > 1 && b == nullptr && w == 0.0)
    {
        b = ByArgument(slots, argv[1]);
        w = double(argv[2].w.f);
    }
    if (a == nullptr)
    {
        out.mBang = b != nullptr;
        return out;
    }
    // At weights 0 and 1 one slot is copied whole, symbols included, so the two layouts need not
    // match.
    if (b != nullptr && w == 0.0)
        b = nullptr;
    else if (b != nullptr && w == 1.0)
    {
        a = b;
        b = nullptr;
    }
    if (b == nullptr)
    {
        out.mLists = a->mParameters;
        out.mBang = true;
        return out;
    }
    if (a->mParameters.size() != b->mParameters.size())
        return out;
    for (size_t i = 0; i < a->mParameters.size(); ++i)
    {
        const AtomList& from = a->mParameters[i];
        const AtomList& to = b->mParameters[i];
        // A mismatch found here or below returns the lists blended so far, without the bang.
        if (from.size() != to.size())
            return out;
        AtomList blended = from;
        for (size_t k = 0; k < from.size(); ++k)
        {
            if (from[k].type != to[k].type)
                return out;
            // Symbols keep the first slot's value. The weight is not clamped: 10 and 20 at 1.5
            // give 25.
            if (from[k].type == ZoPd::kAtomFloat)
                blended[k].w.f = float(double(from[k].w.f) + (double(to[k].w.f) - double(from[k].w.f)) * w);
        }
        out.mLists.push_back(std::move(blended));
    }
    out.mBang = true;
    return out;
}

} // namespace Sound
