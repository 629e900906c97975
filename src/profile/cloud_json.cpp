#include "profile/cloud_json.h"

#include "platform/util/json_depth.h"

namespace Quillmoor::Profile::CloudJson {

JsonCodec::Json Parse(std::string_view text) {
    if (text.size() > MaxDocumentBytes) throw JsonCodec::JsonFormatError("JSON: the document is larger than 4 MiB");
    if (!Platform::JsonNestsWithin(text, MaxNesting)) throw JsonCodec::JsonFormatError("JSON: the document nests too deeply");
    try {
        return JsonCodec::Json::parse(text.begin(), text.end());
    } catch (const nlohmann::json::exception& e) {
        throw JsonCodec::JsonFormatError(std::string("JSON: ") + e.what());
    }
}

}  // namespace Quillmoor::Profile::CloudJson
