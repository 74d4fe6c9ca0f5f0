#pragma once
// The telemetry's questions to the game client, answered through the game client's interface
// in the neighbour table (false while there is no game client).

class ITelemetryGameQueries;

ITelemetryGameQueries& GameClientTelemetryQueries();
