#pragma once

#include <string>

class QXDocumentNode;

// Plans a project document and answers one line a task in outline order: outline number, title, duration,
// early start, early finish, late start, late finish, total slack (durations in working days) and whether
// the task is critical, separated by tabs; then one "warning: " line for each repair the planning made.
// False with the reason for a document that is not a project.
bool scheduleText(QXDocumentNode& document, std::string& text, std::string& reason);
