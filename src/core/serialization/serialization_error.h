#pragma once
// The error every reader of stored data throws for a record it cannot accept.

#include <stdexcept>
#include <string>

namespace Quillmoor::Serialization {

class SerializationError : public std::runtime_error {
public:
    explicit SerializationError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace Quillmoor::Serialization
