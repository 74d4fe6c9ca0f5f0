#pragma once
// Installs the game's graphics readers in the graphics factory (cGraphicsFactory::
// SetGameReaders): relocatable game models with their texture loads, DDS files, geometry text
// as game models, and game mesh lists. The client's start-up installs them before the
// graphics system starts; Remove takes them away again.

namespace GameGraphicsReaders {

void Install();
void Remove();
bool Installed();

} // namespace GameGraphicsReaders
