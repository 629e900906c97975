#pragma once
// Repair of the wallet inside the canonical cloud profile before it is read: older writers left
// a currency under its number ("1") or another letter case beside its real entry ("Gem"), and
// the mirror list with amounts that disagree with the table. The table's entry wins. Shapes it
// does not recognise are left as they are; coins are never touched.

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace Quillmoor::Profile {

class CanonicalWalletJson {
public:
    // The document with its wallet repaired (compact JSON), or the input unchanged when it has no
    // wallet or currency table to repair. Throws JsonCodec::JsonFormatError when the text is not
    // a JSON object.
    static std::string Normalize(std::string_view text);
    // The same repair on a parsed document, in place; false when there was nothing to repair
    // (no wallet or currency table). Throws JsonFormatError when the root is not an object.
    static bool NormalizeDocument(nlohmann::ordered_json& root);
};

}  // namespace Quillmoor::Profile
