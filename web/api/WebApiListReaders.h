#pragma once
// The three lists of a sign-in reply: the player's creatures, decks (each with its creatures)
// and message feed. Every child of the list's element is one entry, whatever its name, in
// document order; each entry starts from a fresh record, so a missing element leaves its field
// at zero, empty or false.

#include <vector>

class cWebApiXmlNode;
struct cAccountCreature;
struct cAccountDeck;
struct cAccountFeedItem;

// Per child: id, name, png_thumb_url, xml_url, noun_id, version, gear_score, item_points.
void ReadCreatureList(std::vector<cAccountCreature>& list, cWebApiXmlNode& element);
// Per child: name, category ("pvp" exactly marks a PvP deck), id, slot, locked (true only for
// the number 1), and the creatures of its "creatures" element without their URLs.
void ReadDeckList(std::vector<cAccountDeck>& list, cWebApiXmlNode& element);
// Per child: account_id, id, message_id, metadata (kept as 16-bit text), time.
void ReadFeedList(std::vector<cAccountFeedItem>& list, cWebApiXmlNode& element);
