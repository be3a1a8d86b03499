#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace platform {
class Data;
}

// Hands what a reference points to over to the desktop: a web or mail address to its handler, a file to the
// program the desktop chooses for it after the user agreed to open it (never a program: executable files are
// refused). Packed files are handed over as private copies in a folder only the user can read; the
// application removes them when it quits, and old ones left by an earlier run when it starts.
class QXReferenceOpener {
public:
    enum class Result { Opened, ShownNote, Declined, Refused, Missing, Nothing };

    // An existing file after a confirmation; a missing file, a program and a file no program opens are
    // reported by an alert.
    static Result openFile(const std::string& path);
    // A web or mail address, or a folder's "file://" address, without a question. When nothing takes it an alert
    // says so: by default that xdg-open is missing or found no program for the address; a caller may give the
    // string table's keys of its own title and message (a format for the address) instead.
    static Result openURL(const std::string& url, const std::string& titleKey = {}, const std::string& messageKey = {});
    // A folder in the desktop's file manager, as openURL does; a missing folder is reported by an alert.
    static Result openFolder(const std::string& path);

    // Whether a file may not be handed to the desktop: it can be run (an execute bit, a desktop entry).
    static bool isExecutableFile(const std::string& path);
    // A "file://" address of a path, escaping what an address may not hold.
    static std::string fileURL(const std::string& path);

    // A leaf name that stays inside a folder: the last component, never empty, "." or "..".
    static std::string sanitizedFileName(const std::string& name);
    // The owner-only folder `name` (sanitised) for private copies, made when missing; empty when it cannot be.
    static std::string privateCopyFolder(const std::string& name);
    // Writes the bytes as `folder`/`name` (sanitised), readable and writable by the owner only; the path, or
    // empty on failure.
    static std::string writePrivateCopy(const platform::Data& data, const std::string& folder,
                                        const std::string& name);
    // Removes the private copies; with an age, only folders unchanged for at least that long.
    static void removePrivateCopies(std::optional<std::chrono::seconds> olderThan = std::nullopt);
    // The folder that holds every private copy.
    static std::string privateCopiesRoot();
};
