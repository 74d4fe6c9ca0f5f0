/*
 * Declares the payload classes as row lists, each expanded once by VARDA_TDF_CLASS into a class.
 * Entity values and aggregates are gathered into StatValues, which then travels by two routes:
 * many at once in the reply to a request, keyed by scope text, or one per pushed message together
 * with its key scope. Lists expand where the class macro is used, so element classes come first,
 * then their containers, then the classes that hold those. Rows stay in ascending tag order, the
 * order in which a Tdf is visited.
 */
#pragma once
// The Stats component's data classes: the "getStats" request and response, the per-entity
// values and aggregates, and the payloads of its two notifications (key-scoped values and a
// node of the leaderboard tree). Each table row: tag, member type, name, default, limit.

#include "Core/VardaSDK/include/VardaSDK/CoreTypes.h"

namespace Varda {
namespace Stats {

// The numbers are explicit, so reordering the entries changes no value; renumbering one would.
#define VARDA_STAT_AGGREGATE_TYPE(M) M(STAT_AGGREGATE_AVERAGE, 0) M(STAT_AGGREGATE_TOP, 1) M(STAT_AGGREGATE_MIN, 2)
VARDA_TDF_ENUM(StatAggregateType, VARDA_STAT_AGGREGATE_TYPE);

using Int64List = TdfPrimitiveVector<int64_t>;
using StringList = TdfPrimitiveVector<TdfString>;
using Int64ByStringMap = TdfPrimitiveMap<TdfString, int64_t>;

// A type with a comma needs an alias: TdfPrimitiveMap<TdfString, int64_t> written in a row would
// be split by the preprocessor and give M six arguments, not five.
#define VARDA_GET_STATS_REQUEST(M)                                                                                 \
    M(0x8E1D0000, TdfString, mCategory, 0, 33)                                                                     \
    M(0x96990000, Int64List, mEntityIds, 0, 0)                                                                     \
    M(0x974E7000, VardaObjectType, mEntityType, 0, 0)                                                              \
    M(0xAF3B3300, Int64ByStringMap, mKeyScopeNameValueMap, 0, 0)                                                   \
    M(0xBA1B6500, StringList, mStatNames, 0, 0)                                                                    \
    M(0xC2F9A600, int32_t, mPeriodOffset, 0, 0)                                                                    \
    M(0xC34E7000, int32_t, mPeriodType, 0, 0)
// Values are text and no stat names accompany them. The period offset is here but the period type
// is not; that appears only in the request.
#define VARDA_ENTITY_STATS(M)                                                                                      \
    M(0x96990000, int64_t, mEntityId, 0, 0)                                                                        \
    M(0x974E7000, VardaObjectType, mEntityType, 0, 0)                                                              \
    M(0xC2F9A600, int32_t, mPeriodOffset, 0, 0)                                                                    \
    M(0xCF487400, StringList, mStatValues, 0, 0)
// The default 0 is STAT_AGGREGATE_AVERAGE, so an aggregate whose type was never set looks like an
// average.
#define VARDA_ENTITY_STAT_AGGREGATES(M)                                                                            \
    M(0x8679F200, StringList, mAggregateValues, 0, 0)                                                              \
    M(0xD39C2500, StatAggregateType, mAggregateType, 0, 0)

VARDA_TDF_CLASS(GetStatsRequest, "Varda::Stats::GetStatsRequest", 0, VARDA_GET_STATS_REQUEST);
VARDA_TDF_CLASS(EntityStats, "Varda::Stats::EntityStats", 0, VARDA_ENTITY_STATS);
VARDA_TDF_CLASS(EntityStatAggregates, "Varda::Stats::EntityStatAggregates", 0, VARDA_ENTITY_STAT_AGGREGATES);

using EntityStatAggregatesList = TdfStructVector<EntityStatAggregates>;
using EntityStatsList = TdfStructVector<EntityStats>;

// A tag has meaning only within its class: 0x8679F200 is a list of structures here but a list of
// strings in EntityStatAggregates.
#define VARDA_STAT_VALUES(M)                                                                                       \
    M(0x8679F200, EntityStatAggregatesList, mEntityAggrList, 0, 0)                                                 \
    M(0xCF487400, EntityStatsList, mEntityStatsList, 0, 0)
VARDA_TDF_CLASS(StatValues, "Varda::Stats::StatValues", 0, VARDA_STAT_VALUES);

using StatValuesByKeyScopeMap = TdfStructMap<TdfString, StatValues>;

// Three key scopes make three map entries in one response, whereas pushed values need three
// KeyScopedStatValues messages.
#define VARDA_GET_STATS_RESPONSE(M) M(0xAF3CF600, StatValuesByKeyScopeMap, mKeyScopeStatsValueMap, 0, 0)
// View name and request id together select the StatsResult, and the key scope selects the entry in
// it. There mStatValues is a whole StatValues, not the string list of the same name in
// EntityStats.
#define VARDA_KEY_SCOPED_STAT_VALUES(M)                                                                            \
    M(0x9F2BAD00, TdfString, mViewName, 0, 33)                                                                     \
    M(0xAE5E4000, TdfString, mKeyScope, 0, 1025)                                                                   \
    M(0xB21CF400, bool, mFinal, 0, 0)                                                                              \
    M(0xCF4CC000, StatValues, mStatValues, 0, 0)                                                                   \
    M(0xDA990000, uint32_t, mRequestId, 0, 0)
// A node holds numbers and text but no child nodes, so the receiver has to rebuild the tree from
// separate messages.
#define VARDA_LEADERBOARD_TREE_NODE(M)                                                                             \
    M(0x8E892500, uint32_t, mFirstChild, 0, 0)                                                                     \
    M(0x8E893300, uint32_t, mChildCount, 0, 0)                                                                     \
    M(0xB21CF400, bool, mLast, 0, 0)                                                                               \
    M(0xBA1B6500, TdfString, mName, 0, 65)                                                                         \
    M(0xBA4A6400, uint32_t, mNodeId, 0, 0)                                                                         \
    M(0xCB4BAD00, TdfString, mRootName, 0, 65)                                                                     \
    M(0xCE497300, TdfString, mShortDescription, 0, 33)

// RpcJob<GetStatsResponse> allocates this class by its size and casts a Tdf to it, so code that
// instantiates the job needs this full definition, not the forward declaration.
VARDA_TDF_CLASS(GetStatsResponse, "Varda::Stats::GetStatsResponse", 0, VARDA_GET_STATS_RESPONSE);
VARDA_TDF_CLASS(KeyScopedStatValues, "Varda::Stats::KeyScopedStatValues", 0, VARDA_KEY_SCOPED_STAT_VALUES);
VARDA_TDF_CLASS(LeaderboardTreeNode, "Varda::Stats::LeaderboardTreeNode", 0, VARDA_LEADERBOARD_TREE_NODE);

} // namespace Stats
} // namespace Varda
