#pragma once

#include "platform/foundation/Data.h"
#include "platform/foundation/Log.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <malloc.h>
#include <string>
#include <zlib.h>

namespace fuzz {

// A private folder for the job's files, removed when the program ends. The clean-up at exit reads the path from
// a plain array, which no static destructor has destroyed by then.
inline const std::string& workFolder() {
    static char made[4096] = "";
    static const std::string folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "plexmora-fuzz-XXXXXX").string();
        if (pattern.size() < sizeof made && mkdtemp(pattern.data())) {
            std::copy(pattern.begin(), pattern.end(), made);
            std::atexit([] {
                std::error_code ignored;
                std::filesystem::remove_all(made, ignored);
            });
        }
        return std::string(made);
    }();
    return folder;
}

// Readers log what they refuse; under the fuzzer that is noise.
inline void silenceLog() {
    static const bool silenced = [] {
        platform::setLogSink([](const std::string&) {});
        return true;
    }();
    (void)silenced;
}

// Once per process: the log silenced, and the heap kept between inputs instead of being handed back to the
// system and faulted in again for each one (large blocks would otherwise be mapped and unmapped per input).
inline void prepareProcess() {
    static const bool prepared = [] {
        silenceLog();
        mallopt(M_MMAP_THRESHOLD, 64 << 20);
        mallopt(M_TRIM_THRESHOLD, 256 << 20);
        return true;
    }();
    (void)prepared;
}

// A zip archive holding the bytes uncompressed as its one entry: an input packaged without compressing it.
inline platform::Data storedZip(const std::string& name, const uint8_t* data, size_t size) {
    std::string zip;
    auto put = [&zip](uint64_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            zip += char((value >> (8 * i)) & 0xFF);
    };
    const uint32_t crc = uint32_t(crc32(0, data, uInt(size)));
    const uint32_t length = uint32_t(size);
    put(0x04034b50, 4), put(20, 2), put(0, 2), put(0, 2), put(0, 4), put(crc, 4), put(length, 4), put(length, 4);
    put(name.size(), 2), put(0, 2);
    zip += name;
    zip.append(reinterpret_cast<const char*>(data), size);
    const size_t directory = zip.size();
    put(0x02014b50, 4), put(20, 2), put(20, 2), put(0, 2), put(0, 2), put(0, 4), put(crc, 4), put(length, 4);
    put(length, 4), put(name.size(), 2), put(0, 2), put(0, 2), put(0, 2), put(0, 2), put(0, 4), put(0, 4);
    zip += name;
    const size_t directorySize = zip.size() - directory;
    put(0x06054b50, 4), put(0, 2), put(0, 2), put(1, 2), put(1, 2), put(directorySize, 4), put(directory, 4);
    put(0, 2);
    return platform::Data(zip);
}

} // namespace fuzz
