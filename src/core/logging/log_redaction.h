#pragma once
// Secrets never reach a log line or an export: session tokens ("token=…", "token": "…"),
// authorization headers and bearer credentials are replaced by "***".

#include <string>
#include <string_view>

namespace Tolme::Logging {

inline constexpr std::string_view RedactedText = "***";

std::string RedactSecrets(std::string_view text);

}  // namespace Tolme::Logging
