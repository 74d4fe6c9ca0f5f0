#pragma once
// Character classes: the class that applies to an object (its player class while it is
// player-controlled and has one, else its NPC class), the class's attribute record, display
// names and description tags, the player-creature nouns and the five character-type assets.
// Localized texts are named by (string table, string id); a class key names its string table
// in its group and the string in its instance.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class cGameObject;
class cLocalizedAssetString;

namespace OV {
class cAsset;
struct NonPlayerClass;
struct PlayerClass;
} // namespace OV

namespace Gameplay {

// The class of an object: its asset and which kind it is; both null when it has none.
struct cObjectClass
{
    OV::cAsset* mAsset = nullptr;
    bool mPlayer = false;
};

cObjectClass GetObjectClass(const cGameObject* object);
// The class's mpClassAttributes asset, or null.
OV::cAsset* GetObjectClassAttributes(const cGameObject& object);

// Display-name kinds of a player class.
enum : uint32_t
{
    kClassNameFromTable = 0, // string 0x0b6a9b6a of the class's localeTableID table
    kClassShortName = 1,
    kClassFullName = 2,
};

// Points out at the noun's class name: an NPC class's name, or a player class's name of that
// kind; other kinds and nouns without a class leave out unchanged. True when it was set.
bool GetClassDisplayName(OV::cAsset* noun, cLocalizedAssetString& out, uint32_t kind);
bool GetObjectClassDisplayName(const cGameObject& object, cLocalizedAssetString& out, uint32_t kind);

// The text of a string of a string table; the default reads the current locale's tables.
using LocalizedTextFn = std::function<std::u16string(uint32_t table, uint32_t stringId)>;
std::u16string LookUpLocalizedText(uint32_t table, uint32_t stringId);

// Appends the description tags of the noun's player class to text: each the string
// v + 0x0aca85f0 of table 0xae63d045, joined by ", " (no separator before the first when text
// is empty).
void FormatClassDescriptionTags(uint32_t nounId, std::u16string& text,
                                const LocalizedTextFn& lookUp = &LookUpLocalizedText);

// Every Noun asset tagged 'pc'.
void ListPlayerCharacterNouns(std::vector<OV::cAsset*>& out);

// "Technology", "Spacetime", "Life", "Elements" or "Supernatural" ".CharacterType" for kinds 0
// to 4; null for other kinds.
OV::cAsset* GetCharacterTypeAsset(uint32_t kind);

} // namespace Gameplay
