#pragma once

#include "platform/foundation/Data.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The older binary Office files are compound files: a small file system of named streams and storages.
// This reads only the names in the directory, which tell what a file holds.
namespace officexml {

// Whether the data begins with the compound-file signature D0 CF 11 E0 A1 B1 1A E1.
bool hasCompoundFileSignature(const platform::Data& data);

// The names of the streams and storages in the directory (the root entry left out), in directory order;
// none when the data is no readable compound file. Every sector number, chain and count is checked against
// the data, so damaged files give none and never more work than their size allows.
std::optional<std::vector<std::string>> compoundFileEntryNames(const platform::Data& data);

// Up to `limit` first bytes of the stream of that name; none when the data is no readable compound file, holds
// no such stream or is damaged where the bytes should be.
std::optional<std::string> compoundFileStreamPrefix(const platform::Data& data, std::string_view name, size_t limit);

// What kind of document the file holds ("Word document", "PowerPoint presentation", "spreadsheet workbook",
// "Office document") when its own header says it is encrypted with a password: the Word file information
// block's flag, PowerPoint's current-user token, a workbook's FILEPASS record, an encrypted package.
std::optional<std::string> passwordProtectedKind(const platform::Data& data, const std::vector<std::string>& names);

// Word 2 documents are no compound files: their file information block starts the file, identified by A5DB.
bool hasWord2Header(const platform::Data& data);
bool isEncryptedWord2Document(const platform::Data& data);

enum class CompoundFileKind { WordDocument, PowerPointDocument, Other };

// What the directory names say the file holds, and a description of it for messages ("a spreadsheet workbook").
struct CompoundFileContent {
    CompoundFileKind kind = CompoundFileKind::Other;
    std::string description;
};
CompoundFileContent compoundFileContent(const std::vector<std::string>& names);

} // namespace officexml
