// The readers of the inventory, survey, game and sign-in list replies on arbitrary bytes: the
// bytes are parsed as a reply and each reader walks the tree and sends its message.

#include "web/AccountReply.h"
#include "web/api/WebApiGameReaders.h"
#include "web/api/WebApiInventoryReaders.h"
#include "web/api/WebApiListReaders.h"
#include "web/api/WebApiXmlNode.h"
#include "web/api/WebApiXmlReader.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto* reader = new cWebApiXmlReader();
    reader->AddRef();
    if (reader->Open()) {
        reader->Write(data, static_cast<uint32_t>(size));
        reader->Close();
        cWebApiXmlNode& root = reader->Root();
        ReadPartList(root, 1, 2);
        ReadPurchaseReply(root);
        ReadCreatureUnlock(root, 3);
        ReadSurveyList(root);
        ReadGame(root);
        cWebApiXmlNode& response = root.GetChild("response");
        std::vector<cAccountCreature> creatures;
        std::vector<cAccountDeck> decks;
        std::vector<cAccountFeedItem> feed;
        ReadCreatureList(creatures, response.GetChild("creatures"));
        ReadDeckList(decks, response.GetChild("decks"));
        ReadFeedList(feed, response.GetChild("feed").GetChild("items"));
    }
    reader->Release();
    return 0;
}
