#include "platform/foundation/FileWrapper.h"

#include "platform/foundation/Exception.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

// Serialized representation, all integers little-endian:
//
//   header   "PXFW" (4 bytes), format version u8 = 1
//   node     kind u8 (1 regular file, 2 folder)
//            name length u32, name bytes (UTF-8, no terminator)
//            regular file: contents length u64, contents bytes
//            folder:       child count u32, then that many nodes in key order
//
// The top node's name is the wrapper's preferred filename; a child's name is its key in the folder.
// Nothing follows the top node.

namespace platform {

namespace {

constexpr char kMagic[4] = {'P', 'X', 'F', 'W'};
constexpr uint8_t kVersion = 1;
constexpr uint8_t kRegularFile = 1;
constexpr uint8_t kDirectory = 2;
// Deeper nesting than this is refused when reading, so damaged bytes cannot exhaust the stack.
constexpr int kMaximumDepth = 256;

void appendUInt64LE(MutableData& out, uint64_t value) {
    out.appendUInt32LE(static_cast<uint32_t>(value));
    out.appendUInt32LE(static_cast<uint32_t>(value >> 32));
}

void appendNode(MutableData& out, const FileWrapper& node, const std::string& name) {
    out.appendByte(node.isDirectory() ? kDirectory : kRegularFile);
    out.appendUInt32LE(static_cast<uint32_t>(name.size()));
    out.append(name);
    if (node.isRegularFile()) {
        appendUInt64LE(out, node.regularFileContents().length());
        out.append(node.regularFileContents());
        return;
    }
    out.appendUInt32LE(static_cast<uint32_t>(node.fileWrappers().size()));
    for (const auto& [key, child] : node.fileWrappers())
        appendNode(out, *child, key);
}

// Bounds-checked reading of the serialized form; every failure leaves ok false.
class FileWrapperReader {
public:
    explicit FileWrapperReader(const Data& data) : m_data(data) {}

    bool ok() const { return m_ok; }
    bool atEnd() const { return m_position == m_data.length(); }

    bool has(uint64_t count) {
        if (m_ok && count <= m_data.length() - m_position)
            return true;
        m_ok = false;
        return false;
    }

    uint64_t readLE(int width) {
        if (!has(static_cast<uint64_t>(width)))
            return 0;
        uint64_t value = 0;
        for (int i = 0; i < width; ++i)
            value |= static_cast<uint64_t>(m_data[m_position + static_cast<size_t>(i)]) << (8 * i);
        m_position += static_cast<size_t>(width);
        return value;
    }

    Data readBytes(uint64_t count) {
        if (!has(count))
            return {};
        Data bytes = m_data.subdata(m_position, static_cast<size_t>(count));
        m_position += static_cast<size_t>(count);
        return bytes;
    }

private:
    const Data& m_data;
    size_t m_position = 0;
    bool m_ok = true;
};

std::shared_ptr<FileWrapper> readNode(FileWrapperReader& reader, std::string& name, int depth) {
    uint64_t kind = reader.readLE(1);
    name = reader.readBytes(reader.readLE(4)).string();
    if (!reader.ok())
        return nullptr;
    if (kind == kRegularFile) {
        Data contents = reader.readBytes(reader.readLE(8));
        return reader.ok() ? FileWrapper::regularFile(contents) : nullptr;
    }
    if (kind != kDirectory || depth >= kMaximumDepth)
        return nullptr;
    FileWrapper::Children children;
    uint64_t count = reader.readLE(4);
    for (uint64_t i = 0; i < count && reader.ok(); ++i) {
        std::string key;
        auto child = readNode(reader, key, depth + 1);
        if (!child || children.count(key))
            return nullptr;
        children.emplace(std::move(key), std::move(child));
    }
    return reader.ok() ? FileWrapper::directory(std::move(children)) : nullptr;
}

Error fileError(const std::string& path, const std::error_code& code, const char* what) {
    return Error("NSPOSIXErrorDomain", code.value(), std::string(what) + " \"" + path + "\"", code.message());
}

} // namespace

std::shared_ptr<FileWrapper> FileWrapper::regularFile(Data contents) {
    auto wrapper = std::shared_ptr<FileWrapper>(new FileWrapper(Kind::RegularFile));
    wrapper->m_contents = std::move(contents);
    return wrapper;
}

std::shared_ptr<FileWrapper> FileWrapper::directory(Children children) {
    auto wrapper = std::shared_ptr<FileWrapper>(new FileWrapper(Kind::Directory));
    for (auto& [key, child] : children) {
        child->m_filename = key;
        child->m_preferredFilename = key;
    }
    wrapper->m_children = std::move(children);
    return wrapper;
}

std::shared_ptr<FileWrapper> FileWrapper::withPath(const std::string& path, Error* error) {
    namespace fs = std::filesystem;
    std::error_code code;
    auto status = fs::status(path, code);
    std::shared_ptr<FileWrapper> wrapper;
    if (fs::is_directory(status)) {
        Children children;
        for (fs::directory_iterator it(path, code), end; !code && it != end; it.increment(code)) {
            auto childStatus = it->symlink_status(code);
            if (code)
                break;
            if (!fs::is_regular_file(childStatus) && !fs::is_directory(childStatus))
                continue;
            auto child = withPath(it->path().string(), error);
            if (!child)
                return nullptr;
            children.emplace(it->path().filename().string(), std::move(child));
        }
        if (code) {
            setError(error, fileError(path, code, "Cannot read"));
            return nullptr;
        }
        wrapper = directory(std::move(children));
    } else {
        Data contents;
        if (!Data::readFile(path, contents, false, error))
            return nullptr;
        wrapper = regularFile(std::move(contents));
    }
    std::string name = fs::path(path).lexically_normal().filename().string();
    if (name.empty())
        name = fs::path(path).lexically_normal().parent_path().filename().string();
    wrapper->m_filename = name;
    wrapper->m_preferredFilename = name;
    return wrapper;
}

std::shared_ptr<FileWrapper> FileWrapper::withSerializedRepresentation(const Data& data) {
    if (data.length() < 5 || std::memcmp(data.bytes(), kMagic, 4) != 0 || data[4] != kVersion)
        return nullptr;
    Data body = data.subdata(5, data.length() - 5);
    FileWrapperReader reader(body);
    std::string name;
    auto wrapper = readNode(reader, name, 0);
    if (!wrapper || !reader.atEnd())
        return nullptr;
    wrapper->m_preferredFilename = name;
    return wrapper;
}

std::string FileWrapper::addFileWrapper(std::shared_ptr<FileWrapper> child) {
    PLATFORM_PARAMETER_ASSERT(child && isDirectory() && !child->preferredFilename().empty());
    std::string key = child->preferredFilename();
    for (int n = 2; m_children.count(key); ++n)
        key = child->preferredFilename() + " " + std::to_string(n);
    child->m_filename = key;
    m_children.emplace(key, std::move(child));
    return key;
}

std::string FileWrapper::addRegularFileWithContents(Data contents, const std::string& preferredFilename) {
    auto child = regularFile(std::move(contents));
    child->m_preferredFilename = preferredFilename;
    return addFileWrapper(std::move(child));
}

void FileWrapper::removeFileWrapper(const FileWrapper* child) {
    std::erase_if(m_children, [child](const auto& entry) { return entry.second.get() == child; });
}

bool FileWrapper::isSafeFilename(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

bool FileWrapper::writeToPath(const std::string& path, Error* error) const {
    if (isRegularFile())
        return m_contents.writeToFile(path, false, error);
    std::error_code code;
    std::filesystem::create_directories(path, code);
    if (code || !std::filesystem::is_directory(path)) {
        setError(error, fileError(path, code ? code : std::make_error_code(std::errc::not_a_directory),
                                  "Cannot create folder"));
        return false;
    }
    bool written = true;
    for (const auto& [key, child] : m_children) {
        if (!isSafeFilename(key)) {
            setError(error, Error("NSPOSIXErrorDomain", EINVAL, "Cannot write \"" + key + "\" into \"" + path + "\"",
                                  "The name leads outside the folder."));
            written = false;
            continue;
        }
        if (!child->writeToPath((std::filesystem::path(path) / key).string(), error))
            written = false;
    }
    return written;
}

Data FileWrapper::serializedRepresentation() const {
    MutableData out;
    out.append(kMagic, sizeof kMagic);
    out.appendByte(kVersion);
    appendNode(out, *this, m_preferredFilename);
    return out.take();
}

} // namespace platform
