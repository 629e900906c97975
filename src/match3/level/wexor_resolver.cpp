/*
 * Offers the fixed-width point form through a type-keyed lookup, while reading goes through the
 * same ReadPoint as the short form.
 */
#include "match3/level/wexor_resolver.h"

#include "match3/level/record_forms.h"

namespace Quillmoor::Serialization {

void PointFormatter::Serialize(MsgpackWriter& writer, const Match3::Cells::Point& value) const {
    Match3::Level::WritePointFixed(writer, value);
}

Match3::Cells::Point PointFormatter::Deserialize(const msgpack::object& object) const {
    return Match3::Level::ReadPoint(object);
}

const IFormatterBase* WexorResolverGetFormatterHelper::GetFormatter(std::type_index type) {
    // Lives until the program ends, so the pointer cached by WexorResolver::GetFormatter stays
    // valid. Other types get nullptr, which is cached too.
    static const PointFormatter point;
    if (type == std::type_index(typeid(Match3::Cells::Point))) return &point;
    return nullptr;
}

const WexorResolver& WexorResolver::Instance() {
    static const WexorResolver instance;
    return instance;
}

}  // namespace Quillmoor::Serialization
