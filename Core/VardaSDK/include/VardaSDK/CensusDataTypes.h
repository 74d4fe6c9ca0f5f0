#pragma once
// The census data component's data classes: the census notification (a list of items, each
// holding one registered record of any class) and the users-per-region counts, the one such
// record built into the client (TDF id 0x2D9E9E89).

#include "Core/VardaSDK/include/VardaSDK/CoreTypes.h"
#include "Core/VardaSDK/include/VardaSDK/VariableTdf.h"

namespace Varda {
namespace CensusData {

using Uint32ByStringMap = TdfPrimitiveMap<TdfString, uint32_t>;

#define VARDA_REGION_COUNTS(M) M(0x8EEBF500, Uint32ByStringMap, mCountsMap, 0, 0)
VARDA_TDF_CLASS(RegionCounts, "Varda::CensusData::RegionCounts", 0x2D9E9E89, VARDA_REGION_COUNTS);

#define VARDA_NOTIFY_SERVER_CENSUS_DATA_ITEM(M) M(0xD2498000, VariableTdfBase, mTdf, 0, 0)
VARDA_TDF_CLASS(NotifyServerCensusDataItem, "Varda::CensusData::NotifyServerCensusDataItem", 0,
                VARDA_NOTIFY_SERVER_CENSUS_DATA_ITEM);

using NotifyServerCensusDataList = TdfStructVector<NotifyServerCensusDataItem>;

#define VARDA_NOTIFY_SERVER_CENSUS_DATA(M) M(0xD249AC00, NotifyServerCensusDataList, mCensusDataList, 0, 0)
VARDA_TDF_CLASS(NotifyServerCensusData, "Varda::CensusData::NotifyServerCensusData", 0,
                VARDA_NOTIFY_SERVER_CENSUS_DATA);

} // namespace CensusData
} // namespace Varda
