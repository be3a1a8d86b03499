#pragma once

#include <string>

class QXInspectedWindow;
class QXReferenceNode;

// Opens what a reference points to: a web or mail address in the desktop's handler, a file after the user
// agreed to open it (never a program: executable files are refused), a packed file through a private copy,
// and a text note in the window's note pane.
class QXReferenceOpener {
public:
    enum class Result { Opened, ShownNote, Declined, Refused, Missing, Nothing };
    static Result execute(QXReferenceNode& reference, QXInspectedWindow* window = nullptr);
    // Whether a file may not be handed to the desktop: it can be run (an execute bit, a desktop entry).
    static bool isExecutableFile(const std::string& path);
    // A "file://" address of a path, escaping what an address may not hold.
    static std::string fileURL(const std::string& path);
};
