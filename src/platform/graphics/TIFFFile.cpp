#include "platform/graphics/TIFFFile.h"

#include "platform/foundation/Format.h"
#include "platform/foundation/Log.h"

#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <new>

namespace platform {

struct TIFFFile::Callbacks {
    static TIFFFile* file(thandle_t handle) { return static_cast<TIFFFile*>(handle); }
    // A file being read has input; one being written has none.
    static toff_t size(thandle_t handle) {
        TIFFFile* self = file(handle);
        return self->m_input.empty() ? self->m_output.size() : self->m_input.length();
    }

    static int error(TIFF*, void* self, const char* module, const char* format, va_list args) {
        auto* file = static_cast<TIFFFile*>(self);
        if (file->m_error.empty())
            file->m_error = (module ? std::string(module) + ": " : std::string()) + vformat(format, args);
        return 1;
    }
    static int warning(TIFF*, void*, const char* module, const char* format, va_list args) {
        log("TIFF " + (module ? std::string(module) + ": " : std::string()) + vformat(format, args));
        return 1;
    }

    static tmsize_t read(thandle_t handle, void* buffer, tmsize_t length) {
        TIFFFile* self = file(handle);
        const uint64_t size = self->m_input.length();
        if (length <= 0 || self->m_position >= size)
            return 0;
        const size_t count = size_t(std::min<uint64_t>(uint64_t(length), size - self->m_position));
        std::memcpy(buffer, self->m_input.bytes() + self->m_position, count);
        self->m_position += count;
        return tmsize_t(count);
    }
    // Called from within libtiff: no exception may leave it.
    static tmsize_t write(thandle_t handle, void* buffer, tmsize_t length) {
        TIFFFile* self = file(handle);
        if (length < 0 || self->m_writeFailed)
            return -1;
        const uint64_t end = self->m_position + uint64_t(length);
        try {
            if (self->m_output.size() < end)
                self->m_output.resize(size_t(end));
        } catch (const std::bad_alloc&) {
            self->m_writeFailed = true;
            return -1;
        }
        std::memcpy(self->m_output.data() + self->m_position, buffer, size_t(length));
        self->m_position = end;
        return length;
    }
    static toff_t seek(thandle_t handle, toff_t offset, int whence) {
        TIFFFile* self = file(handle);
        const uint64_t base = whence == SEEK_CUR ? self->m_position : whence == SEEK_END ? size(handle) : 0;
        self->m_position = base + offset;
        return self->m_position;
    }
    static int close(thandle_t) { return 0; }
    static int map(thandle_t, void**, toff_t*) { return 0; }
    static void unmap(thandle_t, void*, toff_t) {}
};

std::unique_ptr<TIFFFile> TIFFFile::forReading(const Data& data) {
    std::unique_ptr<TIFFFile> file(new TIFFFile());
    file->m_input = data;
    file->open("r");
    return file;
}

std::unique_ptr<TIFFFile> TIFFFile::forWriting() {
    std::unique_ptr<TIFFFile> file(new TIFFFile());
    file->open("w");
    return file;
}

void TIFFFile::open(const char* mode) {
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (!options) {
        m_error = "Out of memory.";
        return;
    }
    TIFFOpenOptionsSetErrorHandlerExtR(options, Callbacks::error, this);
    TIFFOpenOptionsSetWarningHandlerExtR(options, Callbacks::warning, this);
    m_tif = TIFFClientOpenExt("memory", mode, this, Callbacks::read, Callbacks::write, Callbacks::seek,
                              Callbacks::close, Callbacks::size, Callbacks::map, Callbacks::unmap, options);
    TIFFOpenOptionsFree(options);
    if (!m_tif && m_error.empty())
        m_error = "The data is not a TIFF file.";
}

TIFFFile::~TIFFFile() {
    if (m_tif)
        TIFFClose(m_tif);
}

Data TIFFFile::close() {
    if (!m_tif)
        return {};
    const bool flushed = TIFFFlush(m_tif) == 1;
    TIFFClose(m_tif);
    m_tif = nullptr;
    if (!flushed || m_writeFailed || !m_error.empty())
        return {};
    return Data(std::move(m_output));
}

} // namespace platform
