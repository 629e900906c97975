#pragma once
// Secrets never reach a log line or an export: session tokens ("token=…", "token": "…"),
// authorization headers, bearer credentials and bare session tokens (three base64url parts, the
// first "eyJ…") are replaced by "***".

#include <string>
#include <string_view>

namespace Tolme::Logging {

inline constexpr std::string_view RedactedText = "***";

std::string RedactSecrets(std::string_view text);

}  // namespace Tolme::Logging
