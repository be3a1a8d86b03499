#pragma once

#include "importexport/ExportOptions.h"
#include "platform/foundation/Data.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Geometry.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QXDocumentNode;
class QXPageDefinitionGenerator;
class QXWindowControlling;

// One export of a document to a file, as the export sheet and the command line run it: the same option sets
// and the same writers for each type (Word and PowerPoint through the converter, RTF, the picture of the map,
// the HTML site, Project XML, the intermediate XML and OPML). Nothing here asks a person; the sheet wraps a run
// in its progress panel and alerts.
class QXExportRun {
public:
    struct Request {
        int32_t type = -1;
        // The chosen file; an HTML site is written into the folder of that path without its extension.
        std::string path;
        // Where attached resources are written; empty for none.
        std::string resourcesPath;
        // The run's option set (Word, PowerPoint, RTF or picture set; ignored by other types).
        ExportOptions options;
        // Unique id of the root branch to export; empty for the document's first root branch.
        std::string branchId;
        // The window's layout number (pictures are drawn in it); -1 for the document's stored layout.
        int layout = -1;
        // The window whose outline or Gantt layout a picture shows; none draws that layout off-screen.
        QXWindowControlling* window = nullptr;
        // The site template of an HTML run; none loads the bundled "Standard" template.
        std::shared_ptr<QXPageDefinitionGenerator> pageGenerator;
        // Whether a person can be asked (a missing additional file or folder of a site, Word or PowerPoint
        // export: continue or cancel); otherwise the run names it among its warnings and goes on.
        bool interactive = false;
        // Asked between the steps of long runs; false stops the run as cancelled.
        std::function<bool(const std::string& label)> checkpoint;
    };
    struct Result {
        bool succeeded = false;
        bool cancelled = false;
        platform::Error error;
        // What the run changed on its own (a picture scaled down to fit), for the user to read.
        std::vector<std::string> warnings;
        // The file or folder written.
        std::string writtenPath;
    };

    static Result perform(QXDocumentNode& document, const Request& request);

    // The draw mask of a picture set: branches always, and the included kinds of object.
    static int32_t drawMaskForOptions(const ExportOptions& options);
    // The picture of the layout in the set's format: TIFF (0), JPEG (1, quality x 0.01), PNG (2) or PDF (3, vector
    // data of a map; one page holding the picture of the outline and Gantt layouts, which the window draws when it
    // shows that layout); none for other formats. A negative maximum size means no limit.
    static std::optional<platform::Data> pictureForExportOptions(QXDocumentNode& document, int layout,
                                                                 const ExportOptions& options, platform::Size maximum,
                                                                 std::string* warning = nullptr,
                                                                 QXWindowControlling* window = nullptr);
    // The folder of an HTML site chosen as `path`: the path without its extension.
    static std::string siteFolderForPath(const std::string& path);
    // The site template of that name ("Standard" when empty): a .tdf file, a user template of the export pane or a
    // bundled one; none with the error.
    static std::shared_ptr<QXPageDefinitionGenerator> loadSiteTemplate(const std::string& name,
                                                                       platform::Error* error = nullptr);
    // The names of the bundled site templates.
    static std::vector<std::string> siteTemplateNames();
    // The document's HTML set, filled from the bundle's defaults when empty.
    static ExportOptions& htmlExportOptionsOfDocument(QXDocumentNode& document);

private:
    static bool writeSite(QXDocumentNode& document, const Request& request, Result& result);
};
