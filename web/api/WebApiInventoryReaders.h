#pragma once
// The readers of the inventory, creature and survey calls' successful replies. Each sends its
// message of web/InventoryReplies.h at once; the lists live only while it is delivered.

#include <cstdint>

class cWebApiXmlNode;
struct cSeedvaultKey;
struct cWebCreatureUpdateReply;

// Every child of "response/parts" as a part (market status and rarity counted from 0), sent
// as kMsgPartListReceived with the request's account id and creature filter.
void ReadPartList(cWebApiXmlNode& root, int64_t accountId, int64_t creatureId);
// Sends kMsgPartPurchased without data; nothing of the reply is kept.
void ReadPurchaseReply(cWebApiXmlNode& root);
// "response/creature_id" (all 64 bits) with the request's template id, as kMsgCreatureUnlocked.
void ReadCreatureUnlock(cWebApiXmlNode& root, int32_t templateId);
// An upload's reply: "response/creature/version" becomes the version of the asset metadata
// under key (its instance and group), which is saved; the local catalog ends the creature's
// upload, keeps the asset id's key and refreshes the asset id, in that order; then
// kMsgCreatureUpdated goes out with reply (the caller filled its numbers and parts) completed
// by the metadata's asset id and value. Without a catalog or a metadata record the upload
// only ends and nothing is sent.
void ReadCreatureUpdate(cWebApiXmlNode& root, const cSeedvaultKey& key, uint64_t creatureId,
                        cWebCreatureUpdateReply& reply);
// Every child of "response/surveys" as a survey, sent as kMsgSurveyListReceived (also when
// there is none).
void ReadSurveyList(cWebApiXmlNode& root);
