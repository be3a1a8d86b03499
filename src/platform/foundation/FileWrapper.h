#pragma once

#include "platform/foundation/Data.h"
#include "platform/foundation/Error.h"

#include <map>
#include <memory>
#include <string>

namespace platform {

// A regular file or a folder held in memory: its name, its bytes or its children by name. It can be read
// from disk, written to disk and turned into one self-contained buffer and back.
class FileWrapper {
public:
    using Children = std::map<std::string, std::shared_ptr<FileWrapper>>;

    static std::shared_ptr<FileWrapper> regularFile(Data contents);
    // The children's keys become their filenames and preferred filenames.
    static std::shared_ptr<FileWrapper> directory(Children children = {});
    // Reads a file or a folder tree. Inside a folder only regular files and folders are read; symbolic
    // links and special files are left out, so a link never leads outside the tree.
    static std::shared_ptr<FileWrapper> withPath(const std::string& path, Error* error = nullptr);
    // Reads what serializedRepresentation() wrote; null for anything else or damaged bytes.
    static std::shared_ptr<FileWrapper> withSerializedRepresentation(const Data& data);

    bool isRegularFile() const { return m_kind == Kind::RegularFile; }
    bool isDirectory() const { return m_kind == Kind::Directory; }

    const std::string& preferredFilename() const { return m_preferredFilename; }
    void setPreferredFilename(std::string name) { m_preferredFilename = std::move(name); }
    const std::string& filename() const { return m_filename; }
    void setFilename(std::string name) { m_filename = std::move(name); }

    // Empty for a folder.
    const Data& regularFileContents() const { return m_contents; }
    // Empty for a regular file.
    const Children& fileWrappers() const { return m_children; }

    // Adds a child under its preferred filename, or under "<name> 2", "<name> 3"... when that key is taken,
    // and returns the key. The child must have a preferred filename and this must be a folder.
    std::string addFileWrapper(std::shared_ptr<FileWrapper> child);
    std::string addRegularFileWithContents(Data contents, const std::string& preferredFilename);
    void removeFileWrapper(const FileWrapper* child);

    // Writes the file, or creates the folder and writes its children into it. A child whose key is not a
    // single path component ("", ".", "..", or one holding "/") is not written, and the result is false.
    bool writeToPath(const std::string& path, Error* error = nullptr) const;

    Data serializedRepresentation() const;

    // A name that stays inside the folder it is joined to.
    static bool isSafeFilename(const std::string& name);

private:
    enum class Kind { RegularFile, Directory };
    explicit FileWrapper(Kind kind) : m_kind(kind) {}

    Kind m_kind;
    std::string m_preferredFilename;
    std::string m_filename;
    Data m_contents;
    Children m_children;
};

} // namespace platform
