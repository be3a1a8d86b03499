#pragma once

#include "canvas/QXSelection.h"
#include "platform/graphics/Image.h"
#include "platform/text/AttributedString.h"

#include <memory>
#include <string>

namespace platform {
class Window;
}
class QXBranchNode;
class QXDocument;
class QXDocumentNode;
class QXNode;

// What capture asks of a document window: its document, its selection, the window itself, and the two
// insertions that belong to the window. A document window adopts it.
class QXCaptureTarget {
public:
    virtual ~QXCaptureTarget() = default;

    virtual QXDocument* captureDocument() = 0;
    virtual QXSelection::Ptr captureSelection() = 0;
    virtual platform::Window* captureWindow() = 0;

    QXDocumentNode* captureDocumentNode();
    // A new text note of the first selected branch holding the text (none without a selected branch);
    // windows override it to open the note in their editor.
    virtual std::shared_ptr<QXNode> addTextNoteWithText(const platform::AttributedString& text);
    // Writes the picture as a TIFF file beside the document (or, for a document without a file, in the
    // application's "Captures" folder) under a free name and attaches that file to the branch.
    virtual std::shared_ptr<QXNode> addAttachmentImageToBranchName(const platform::Image& image, QXBranchNode* branch,
                                                                   const std::string& name);
};

// A name in the folder that no file has yet: `base` with the extension, else "base-1", "base-2" and so on.
std::string QXUniqueFileNameInFolder(const std::string& folder, const std::string& base, const std::string& extension);
