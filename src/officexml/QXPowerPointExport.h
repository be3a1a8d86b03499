#pragma once

#include "platform/foundation/Data.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/PropertyValue.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class QXBranchNode;
class QXOfficeExportWindow;
class QXReferenceNode;

// One branch of a document and its subtree as a presentation: one slide per branch from the style sheet
// "qx_to_powerpointxml.xsl" on a copy of a template, completed with text notes, buttons, floating comments,
// hyperlinks and slide jumps, the branch picture, floating and attached pictures, videos with their timing,
// and the branch comment on the notes page; optionally a first slide with a picture of the map.
class QXPowerPointExport {
public:
    using Options = platform::PropertyValue::Dictionary;

    // The document's option set "export.powerpoint", filled from "default.export.powerpoint.plist" when empty.
    static Options& exportOptionsForWindowController(QXOfficeExportWindow& window);
    static std::string defaultTemplateFile() { return "Blank.potx"; }

    // The presentation's bytes; none with the error when the template cannot be opened, there is no branch,
    // or a resource does not read. Packed resources and copied link targets go into the resource folder.
    std::optional<platform::Data> exportToPowerPointForWindowController(QXOfficeExportWindow& window,
                                                                        const std::string& branchToExport,
                                                                        const std::string& resourcesPath,
                                                                        platform::Error* error = nullptr);
    ~QXPowerPointExport();

    struct Attachments {
        std::vector<std::shared_ptr<QXReferenceNode>> images, videos, hyperlinks;
    };
    static Attachments attachmentsForBranchNode(QXBranchNode& branch, const Options& options);
    // The URL text of a reference's target; none where the target has no URL form.
    std::optional<std::string> hyperlinkWithReferenceNode(QXReferenceNode& reference);

private:
    std::string _outResourcePath;
    QXOfficeExportWindow* _windowController = nullptr; // for the length of one export
};

// Option accessors: a missing key reads as NO or 0.
bool powerPointOption(const QXPowerPointExport::Options& options, const std::string& key);
int64_t powerPointIntegerOption(const QXPowerPointExport::Options& options, const std::string& key);
