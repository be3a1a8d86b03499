#pragma once

#include "platform/foundation/PropertyValue.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

struct QXCvtContext;
class QXDocumentNode;

// Word, PowerPoint and cross-platform exports of a document through the converter. The document is copied
// into a private work folder as a native package (with its additional folders beside it), the job converts
// that copy into the work folder, and only a finished output replaces the destination, atomically: a failed
// or cancelled export leaves the destination as it was. Failures raise platform::Exception named
// "QXWordExportException", "QXPowerPointException" or "QXExportException" (cross-platform) with the reason.
// Missing additional files and folders are asked about in an alert, or, where `missing` is given (an export
// without a window), listed there as messages and skipped.
class QXOfficeExport {
public:
    using Options = platform::PropertyValue::Dictionary;

    static void saveAsDOCXFile(QXDocumentNode& node, const std::string& path, const std::string& resourcesPath,
                               const Options& options, std::vector<std::string>* missing = nullptr);
    static void saveAsPPTXFile(QXDocumentNode& node, const std::string& path, const std::string& resourcesPath,
                               const Options& options, std::vector<std::string>* missing = nullptr);
    static void saveAsZVDXFile(QXDocumentNode& node, const std::string& path,
                               std::vector<std::string>* missing = nullptr);

    // One conversion job from a native file; true exactly when the job ends with 0.
    static bool exportZVDToDOCX(QXDocumentNode& node, const std::string& zvd, const std::string& path,
                                const Options& options);
    static bool exportZVDToPPTX(QXDocumentNode& node, const std::string& zvd, const std::string& path,
                                const Options& options);
    static bool exportZVDToZVDX(QXDocumentNode& node, const std::string& zvd, const std::string& path);

    // The host loops of the exports; the caller releases the context.
    static int64_t convertToWord(QXDocumentNode& node, QXCvtContext* context);
    static int64_t convertToPowerPoint(QXDocumentNode& node, QXCvtContext* context);

    // The document's PowerPoint option set ("export.powerpoint"), filled in place from the bundled defaults
    // "default.export.powerpoint" when it is empty.
    static Options& powerPointExportOptions(QXDocumentNode& node);

    static std::string defaultWordTemplateFile() { return "Template.docx"; }
    static std::string defaultPowerPointTemplateFile() { return "template.pptx"; }
    // The job's integer properties for the options (absent options take their defaults).
    static std::map<std::string, int64_t> wordProperties(const Options& options);
    static std::map<std::string, int64_t> powerPointProperties(const Options& options);

    // Copies the additional folders ("//folders//" and one entry per folder) into the work folder, asking
    // about missing folders and files (or listing them in `missing`). The last failure, "Cancelled by user" when
    // the user cancelled.
    static std::optional<std::string> copyAdditionalFolders(const Options& folders, const std::string& workFolder,
                                                            std::vector<std::string>* missing = nullptr);
};
