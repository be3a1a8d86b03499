#include "utilities/Encoder.h"

#include "platform/foundation/Base64.h"

std::optional<platform::Data> dataFromBase64String(const std::string& text) {
    return platform::base64Decode(text);
}
