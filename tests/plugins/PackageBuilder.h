#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace plugintests {

// One entry of a hand-made zip: the contents are deflated for method 8 and stored otherwise, unless
// `raw` gives the bytes as they stand in the file. The declared sizes and CRC default to the true ones.
struct RawEntry {
    std::string name = {};
    std::string contents = {};
    uint16_t method = 8;
    std::optional<std::string> raw = std::nullopt;
    std::optional<uint32_t> declaredSize = std::nullopt;
    std::optional<uint32_t> declaredCRC = std::nullopt;
    std::optional<uint32_t> declaredInflatedSize = std::nullopt; // what raw data inflates to, when raw is given
};

// Local headers and data only: the reader under test never consults a central directory.
std::string rawZip(const std::vector<RawEntry>& entries);
// Raw deflate of `count` zero bytes, made in pieces.
std::string deflatedZeros(uint64_t count);
// A package of files (name, contents), written with the application's own zip writer.
std::string package(const std::vector<std::pair<std::string, std::string>>& files);

void writeFile(const std::string& path, const std::string& bytes);

} // namespace plugintests
