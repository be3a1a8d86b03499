#pragma once

#include "platform/foundation/Data.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct tiff;

namespace platform {

// A libtiff handle over bytes in memory: a file read from data, or one written into a buffer taken when it is
// closed. libtiff's errors become the handle's error text and its warnings go to the log, never to standard error.
class TIFFFile {
public:
    // Null handle() when libtiff refuses the data or cannot start a file; errorText() says why.
    static std::unique_ptr<TIFFFile> forReading(const Data& data);
    static std::unique_ptr<TIFFFile> forWriting();
    ~TIFFFile();
    TIFFFile(const TIFFFile&) = delete;
    TIFFFile& operator=(const TIFFFile&) = delete;

    tiff* handle() const { return m_tif; }
    // The first error libtiff reported; empty while there was none.
    const std::string& errorText() const { return m_error; }
    // Flushes a file being written and gives its bytes; empty when libtiff or a write failed.
    Data close();

private:
    TIFFFile() = default;
    void open(const char* mode);

    tiff* m_tif = nullptr;
    Data m_input;
    std::vector<uint8_t> m_output;
    uint64_t m_position = 0;
    bool m_writeFailed = false;
    std::string m_error;

    // libtiff calls these with the file as its client data.
    struct Callbacks;
};

} // namespace platform
