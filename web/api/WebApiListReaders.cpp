#include "web/api/WebApiListReaders.h"

#include "web/AccountReply.h"
#include "web/api/WebApiReplyValues.h"
#include "web/api/WebApiXmlNode.h"

namespace {

void ReadCreature(cAccountCreature& creature, cWebApiXmlNode& entry, bool withUrls)
{
    creature.mId = static_cast<uint64_t>(ReadWebApiInteger(entry.GetChild("id")));
    creature.mName = ReadWebApiText(entry.GetChild("name"));
    if (withUrls) {
        creature.mThumbUrl = ReadWebApiText(entry.GetChild("png_thumb_url"));
        creature.mXmlUrl = ReadWebApiText(entry.GetChild("xml_url"));
    }
    creature.mNounId = static_cast<uint32_t>(ReadWebApiSmallInteger(entry.GetChild("noun_id")));
    creature.mVersion = ReadWebApiSmallInteger(entry.GetChild("version"));
    creature.mGearScore = ReadWebApiReal(entry.GetChild("gear_score"));
    creature.mItemPoints = ReadWebApiReal(entry.GetChild("item_points"));
}

void ReadCreatures(std::vector<cAccountCreature>& list, cWebApiXmlNode& element, bool withUrls)
{
    for (size_t i = 0; i < element.ChildCount(); ++i) {
        ReadCreature(list.emplace_back(), element.ChildAt(i), withUrls);
    }
}

} // namespace

void ReadCreatureList(std::vector<cAccountCreature>& list, cWebApiXmlNode& element)
{
    ReadCreatures(list, element, true);
}

void ReadDeckList(std::vector<cAccountDeck>& list, cWebApiXmlNode& element)
{
    for (size_t i = 0; i < element.ChildCount(); ++i) {
        cWebApiXmlNode& entry = element.ChildAt(i);
        cAccountDeck& deck = list.emplace_back();
        deck.mName = ReadWebApiText(entry.GetChild("name"));
        deck.mCategory = ReadWebApiText(entry.GetChild("category"));
        deck.mId = ReadWebApiSmallInteger(entry.GetChild("id"));
        deck.mSlot = ReadWebApiSmallInteger(entry.GetChild("slot"));
        deck.mLocked = ReadWebApiSmallInteger(entry.GetChild("locked")) == 1;
        ReadCreatures(deck.mCreatures, entry.GetChild("creatures"), false);
    }
}

void ReadFeedList(std::vector<cAccountFeedItem>& list, cWebApiXmlNode& element)
{
    for (size_t i = 0; i < element.ChildCount(); ++i) {
        cWebApiXmlNode& entry = element.ChildAt(i);
        cAccountFeedItem& item = list.emplace_back();
        item.mAccountId = static_cast<uint64_t>(ReadWebApiInteger(entry.GetChild("account_id")));
        item.mId = static_cast<uint64_t>(ReadWebApiInteger(entry.GetChild("id")));
        item.mMessageId = ReadWebApiSmallInteger(entry.GetChild("message_id"));
        item.mMetadata = entry.GetChild("metadata").Text();
        item.mTime = ReadWebApiInteger(entry.GetChild("time"));
    }
}
