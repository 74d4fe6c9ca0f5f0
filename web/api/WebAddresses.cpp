/*
 * Pairs 32-bit ids with paths in two constant tables and registers each table under its host. The
 * two public functions pick the host id, the default host and the table, and RegisterAll does the
 * work, setting the host before it adds the paths.
 */
#include "web/api/WebAddresses.h"

#include "app/kernel/assets/WebAddressRegistry.h"

namespace {

struct PathEntry
{
    uint32_t mId;
    const char* mPath;
};

constexpr PathEntry kPagePaths[] = {
    {0x0AC68866, "/web/orveltarngame/register"},
    {0x0B233EE4, "/web/orveltarngame/persona"},
    {0x0B233EE5, "/web/orveltarngame/finish"},
    {0x0AC68867, "/web/orveltarn/resetpassword"},
    {0x0ADCF5E7, "/web/orveltarn/alerts"},
    {0x08ABC119, "/web/orveltarn/stats"},
    {0x08AF7C9C, "/web/orveltarn/home"},
    {0x09CD9FDA, "/web/orveltarngame/squad"},
    {0x09756D91, "/web/orveltarngame/inventory"},
    {0x09756DC6, "/web/orveltarngame/store"},
    {0x09756DA4, "/web/orveltarngame/friends"},
    {0x09756DA5, "/web/orveltarngame/lobby"},
    {0x09756DD1, "/web/orveltarngame/profile"},
    {0x0AB2D7C7, "/web/orveltarngame/leaderboards"},
    {0x0AB2D7CB, "/web/orveltarngame/wiki"},
    {0x0B222571, "/web/orveltarngame/creatureprofile"},
};

// The version-1 forms of the API paths.
constexpr PathEntry kApiPaths[] = {
    {kWebApiBootstrapPath, "/bootstrap/api?version=1"},
    {kWebApiGamePath, "/game/api?version=1"},
    {kWebApiCreaturePngPath, "/game/service/png?version=1"},
    {kWebApiSurveyPath, "/survey/api?version=1"},
    {kWebApiTakeSurveyPage, "/survey/takeSurvey.php"},
    {kWebApiSurveyPathAlias, "/survey/api?version=1"},
    {kWebApiBugsPage, "/bugs/choosepath.php"},
};

// The array length N is deduced from the table, so a new entry is registered without a count to
// keep up.
template <size_t N>
bool RegisterAll(uint32_t hostId, const char* defaultHost, const PathEntry (&paths)[N])
{
    // Without its host none of the paths is added.
    if (!SetWebHostFromProperty(hostId, defaultHost)) {
        return false;
    }
    bool all = true;
    for (const PathEntry& entry : paths) {
        // The call stands to the left of &&, so one refused entry does not keep the later ones
        // from being registered; it only makes the final result false.
        all = AddWebPageURL(entry.mId, hostId, entry.mPath) && all;
    }
    return all;
}

} // namespace

bool RegisterWebPagePaths()
{
    return RegisterAll(kWebPageHost, kDefaultWebPageHost, kPagePaths);
}

bool RegisterWebApiPaths()
{
    return RegisterAll(kWebApiHost, kDefaultWebApiHost, kApiPaths);
}
