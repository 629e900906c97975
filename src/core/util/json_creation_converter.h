#pragma once
// The base of JSON readers that pick the concrete type to create from the JSON object itself,
// then fill it with that type's normal member mapping. Writing is left to the default handling.

#include <nlohmann/json.hpp>

#include <memory>
#include <stdexcept>
#include <type_traits>
#include <typeindex>
#include <typeinfo>

namespace DefaultNamespace {

template <typename T>
class JsonCreationConverter {
public:
    using Json = nlohmann::ordered_json;

    virtual ~JsonCreationConverter() = default;

    // T and every type derived from T: the caller names the wanted type by a pointer of it.
    template <typename U>
    static constexpr bool CanConvert() { return std::is_base_of_v<T, U>; }
    // Values are written by the JSON writer's default handling.
    bool CanWrite() const { return false; }
    bool CanRead() const { return true; }

    // Creates the instance the subclass picks from the object, fills it from the same object and
    // returns it (no existing value is reused).
    std::shared_ptr<T> ReadJson(const Json& object, std::type_index objectType = typeid(T)) {
        if (!object.is_object()) throw Json::type_error::create(302, "type must be object, but is " + std::string(object.type_name()), &object);
        std::shared_ptr<T> instance = Create(objectType, object);
        if (!instance) throw std::invalid_argument("the converter created nothing for the JSON object");
        Populate(*instance, object);
        return instance;
    }

protected:
    virtual std::shared_ptr<T> Create(std::type_index objectType, const Json& object) = 0;

    // The normal member mapping: T's virtual FromJson(const ordered_json&) when it has one.
    virtual void Populate(T& instance, const Json& object) {
        if constexpr (requires(T& t, const Json& j) { t.FromJson(j); }) {
            instance.FromJson(object);
        } else {
            (void)instance, (void)object;
            throw std::logic_error("no member mapping for this type: override Populate");
        }
    }
};

}  // namespace DefaultNamespace
