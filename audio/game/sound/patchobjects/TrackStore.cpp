/*
 * Reads a "tracks" document into tracks, each with its shuffler and rhythm entries.
 * ReadTrackDocument handles the root and each track's start, and ReadTrack moves the same reader
 * on to that track's end. ReadEntry turns an element's attributes into atom lists, with
 * TrackValueAtoms choosing the form of each value.
 */
#include "audio/game/sound/patchobjects/TrackStore.h"

#include "audio/patches/SymbolTable.h"
#include "text/XmlReader.h"

#include "Core/AxlKernel/text/NumberText.h"

namespace Sound
{

using ZoText::XmlNode;

// The number test comes first and applies to "beats" as well: "x..x" becomes 1 0 0 1, but "1..1"
// is taken as a single number. An empty value also passes the test and gives one float.
AtomList TrackValueAtoms(const std::string& attribute, const std::string& value)
{
    AtomList atoms;
    bool number = true;
    for (char c : value)
        number = number && (c == '-' || c == '.' || (c >= '0' && c <= '9'));
    if (number)
        atoms.push_back(ZoPd::FloatAtom(float(Zo::StdC::Atof(value.c_str()))));
    else if (attribute == "beats")
        for (char c : value)
            atoms.push_back(ZoPd::FloatAtom(c == '.' ? 0.0f : 1.0f));
    else
    {
        // Only the part after the last slash is kept, so "drums/loop" becomes the symbol "loop";
        // without a slash the whole value is used.
        const size_t slash = value.rfind('/');
        atoms.push_back(ZoPd::SymbolAtom(ZoPd::InternSymbol(value.substr(slash == std::string::npos ? 0 : slash + 1).c_str())));
    }
    return atoms;
}

namespace
{

TrackEntry ReadEntry(ZoText::IXmlReader& reader)
{
    TrackEntry entry;
    for (uint32_t i = 0; i < reader.AttributeCount(); ++i)
    {
        const std::string name = ToUtf8(reader.AttributeName(i));
        // The attribute's name leads its list, in front of the value's atoms.
        AtomList list{ZoPd::SymbolAtom(ZoPd::InternSymbol(name.c_str()))};
        const AtomList values = TrackValueAtoms(name, ToUtf8(reader.AttributeValue(i)));
        list.insert(list.end(), values.begin(), values.end());
        entry.mAttributes.push_back(std::move(list));
    }
    return entry;
}

// The track whose start is current, up to its end.
bool ReadTrack(ZoText::IXmlReader& reader, Track& track)
{
    for (;;)
    {
        const XmlNode node = reader.NextNode();
        if (node == XmlNode::ElementStart)
        {
            const char16_t* name = reader.ElementName();
            if (SameText(name, u"shuffler"))
                track.mShufflers.push_back(ReadEntry(reader));
            else if (SameText(name, u"rhythm"))
                track.mRhythms.push_back(ReadEntry(reader));
            else
                return false;
        }
        else if (node == XmlNode::ElementEnd)
        {
            // The ends of shuffler and rhythm elements also arrive here and are skipped.
            if (SameText(reader.ElementName(), u"track"))
                return true;
        }
        else
            return false;
    }
}

} // namespace

bool ReadTrackDocument(ZoText::IXmlReader& reader, std::vector<Track>& tracks)
{
    if (reader.NextNode() != XmlNode::ElementStart || !SameText(reader.ElementName(), u"tracks"))
        return false;
    for (;;)
    {
        const XmlNode node = reader.NextNode();
        if (node == XmlNode::ElementEnd && SameText(reader.ElementName(), u"tracks"))
            return true;
        if (node != XmlNode::ElementStart || !SameText(reader.ElementName(), u"track"))
            return false;
        // The track is appended before its content is read, so a failure inside it leaves it in
        // the list with the entries read so far.
        tracks.emplace_back();
        tracks.back().mName = ToUtf8(reader.FindAttribute(u"name"));
        if (!ReadTrack(reader, tracks.back()))
            return false;
    }
}

} // namespace Sound
