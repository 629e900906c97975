#pragma once
// The in-house resolver: a per-type cache over a fixed type-to-formatter map that knows only
// Point (both coordinates always as five-byte int32). Nothing installs it in the default chain;
// records keep writing points in the shortest forms. The two forms read each other.

#include <msgpack.hpp>

#include <typeindex>

#include "core/serialization/msgpack_writer.h"
#include "match3/cells/point.h"

namespace Quillmoor::Serialization {

class IFormatterBase {
public:
    virtual ~IFormatterBase() = default;
};

template <typename T>
class IMessagePackFormatter : public IFormatterBase {
public:
    virtual void Serialize(MsgpackWriter& writer, const T& value) const = 0;
    virtual T Deserialize(const msgpack::object& object) const = 0;
};

class PointFormatter final : public IMessagePackFormatter<Match3::Cells::Point> {
public:
    void Serialize(MsgpackWriter& writer, const Match3::Cells::Point& value) const override;
    Match3::Cells::Point Deserialize(const msgpack::object& object) const override;
};

class WexorResolverGetFormatterHelper {
public:
    // The formatter registered for the type, or nullptr.
    static const IFormatterBase* GetFormatter(std::type_index type);
};

class WexorResolver {
public:
    static const WexorResolver& Instance();

    template <typename T>
    const IMessagePackFormatter<T>* GetFormatter() const {
        // Filled on first use per type, like the generic cache it stands for.
        static const IMessagePackFormatter<T>* cached =
            dynamic_cast<const IMessagePackFormatter<T>*>(WexorResolverGetFormatterHelper::GetFormatter(typeid(T)));
        return cached;
    }

private:
    WexorResolver() = default;
};

}  // namespace Quillmoor::Serialization
