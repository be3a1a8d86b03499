#pragma once

#include <string>

// Rewrites of a note's RTF bytes between the package's picture field and the native attachment group.
namespace zv3note {

// The field group {[\sslinkpictwW\sslinkpicthH]{\field{\fldinst INCLUDEPICTURE <path> \\d}{\fldrslt}}}
// that names `relativePath` becomes {{\NeXTGraphic <key> \widthW \heightH}<0xAC>}. The path is found
// case-insensitively across line breaks; every byte outside the group stays as it was, line breaks and
// 8-bit characters included. False when no such group is found.
bool fieldToAttachment(std::string& rtf, const std::string& key, const std::string& relativePath);

// The first attachment group that names `key` becomes a field group naming `path`, with its size.
bool attachmentToField(std::string& rtf, const std::string& key, const std::string& path);

// A body that begins with "rtfd": the RTF from its first "{\rtf1" to the first zero byte.
std::string withoutRTFDHeader(const std::string& bytes);

} // namespace zv3note
