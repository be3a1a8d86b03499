/*
 * Makes zip bytes in memory for the plugin tests, by two routes. rawZip writes local headers by
 * hand through put16 and put32, so a test can declare sizes or a CRC that differ from the data
 * behind them, while package leaves the work to HSZipArchive. The deflate helpers write raw
 * streams without the zlib wrapper, which is the form zip entries hold.
 */
#include "plugins/PackageBuilder.h"

#include "utilities/HSZipArchive.h"

#include <zlib.h>

#include <fstream>
#include <stdexcept>

namespace plugintests {

namespace {

// Low byte first, the order zip fields are stored in: 0x0403 goes out as 03 04.
void put16(std::string& out, uint32_t value) {
    out += char(value & 0xFF);
    out += char((value >> 8) & 0xFF);
}

void put32(std::string& out, uint32_t value) {
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

std::string deflateRaw(const std::string& contents) {
    z_stream stream{};
    deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // Room of deflateBound lets one Z_FINISH call take the whole input, so anything but
    // Z_STREAM_END counts as failure.
    std::string out(deflateBound(&stream, contents.size()), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(contents.data()));
    stream.avail_in = uInt(contents.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    if (deflate(&stream, Z_FINISH) != Z_STREAM_END)
        throw std::runtime_error("deflate failed");
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

} // namespace

std::string deflatedZeros(uint64_t count) {
    z_stream stream{};
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    const std::string zeros(1 << 20, '\0');
    std::string out;
    char buffer[1 << 16];
    // There is no test at the top: a count of 0 still needs one pass with Z_FINISH, which writes
    // the end of the stream.
    for (uint64_t left = count;;) {
        uint64_t piece = std::min<uint64_t>(left, zeros.size());
        left -= piece;
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
        stream.avail_in = uInt(piece);
        int flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        int result;
        // A full buffer means more output may be pending, so it is drained before the next piece
        // replaces next_in.
        do {
            stream.next_out = reinterpret_cast<Bytef*>(buffer);
            stream.avail_out = sizeof buffer;
            result = deflate(&stream, flush);
            out.append(buffer, sizeof buffer - stream.avail_out);
        } while (stream.avail_out == 0);
        if (result == Z_STREAM_END)
            break;
    }
    deflateEnd(&stream);
    return out;
}

std::string rawZip(const std::vector<RawEntry>& entries) {
    std::string out;
    for (const RawEntry& entry : entries) {
        std::string data = entry.raw ? *entry.raw : entry.method == 8 ? deflateRaw(entry.contents) : entry.contents;
        uint32_t inflated = entry.raw ? entry.declaredInflatedSize.value_or(0) : uint32_t(entry.contents.size());
        uint32_t crc =
            uint32_t(crc32(0, reinterpret_cast<const Bytef*>(entry.contents.data()), uInt(entry.contents.size())));
        put32(out, 0x04034b50);
        put16(out, 20);
        put16(out, 0);
        put16(out, entry.method);
        put16(out, 0);
        put16(out, 0x21);
        put32(out, entry.declaredCRC.value_or(crc));
        // The true length of the data, whatever else the entry declares, so a reader that skips by
        // it finds the next header.
        put32(out, uint32_t(data.size()));
        put32(out, entry.declaredSize.value_or(inflated));
        put16(out, uint32_t(entry.name.size()));
        put16(out, 0);
        out += entry.name;
        out += data;
    }
    return out;
}

std::string package(const std::vector<std::pair<std::string, std::string>>& files) {
    HSZipArchive archive;
    for (const auto& [name, contents] : files)
        archive.setDataForFilePath(platform::Data(contents), name);
    return archive.getZipData().take().string();
}

// The temporary stream is destroyed at the end of the statement, so the bytes are flushed before a
// caller opens the file.
void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

} // namespace plugintests
