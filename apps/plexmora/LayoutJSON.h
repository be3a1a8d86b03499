#pragma once

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

class QXDocumentNode;
class QXLayoutContext;

// Whether a name is one of the canvas layouts that place branch cells (the map layouts and the timeline).
bool isMapLayoutName(const std::string& name);

// Every branch's cell after laying the document out in the layout (the document's own when none is given), as
// JSON: {"layout": NAME, "branches": [{"id", "title", "frame": [x, y, w, h] or null, "level", "side"}]}; the
// timeline adds "bars": [{"id", "frame"}] and "rulers": [[x, y, w, h]].
// Written to `file` as it is made; false when the file did not take it all (its error indicator is set then).
// The layout's context is ended, or handed to `keptContext` when one is given (which ends it then, or leaves it to
// the process's exit).
bool writeLayoutJSON(const std::shared_ptr<QXDocumentNode>& document, std::optional<std::string> layoutName,
                     FILE* file, std::shared_ptr<QXLayoutContext>* keptContext = nullptr);
