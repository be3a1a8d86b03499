#pragma once

#include "platform/foundation/Data.h"

#include <cstdint>
#include <optional>
#include <utility>

// The pixel width and height that a PNG, JPEG, GIF or BMP picture declares in its header, read without
// decoding it; none for other data or a header that ends early.
std::optional<std::pair<uint32_t, uint32_t>> pictureSize(const platform::Data& data);
