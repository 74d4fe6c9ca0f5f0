#include "Core/VardaSDK/include/VardaSDK/CensusDataTypes.h"

namespace Varda {
namespace CensusData {

VARDA_TDF_DEFINE(RegionCounts, VARDA_REGION_COUNTS)
VARDA_TDF_DEFINE(NotifyServerCensusDataItem, VARDA_NOTIFY_SERVER_CENSUS_DATA_ITEM)
VARDA_TDF_DEFINE(NotifyServerCensusData, VARDA_NOTIFY_SERVER_CENSUS_DATA)

} // namespace CensusData
} // namespace Varda
