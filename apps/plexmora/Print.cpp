/*
 * Prints a document to a PDF file. The logo is read first, the layout is settled as a number from
 * 0 to 7, and both go to a print job that writes the pages. A logo that cannot be read ends the
 * run before the job exists, so the output path is not touched.
 */
#include "Print.h"

#include "exporting/QXGanttPrintChart.h"
#include "model/QXDocumentNode.h"
#include "platform/foundation/Error.h"
#include "platform/graphics/Image.h"
#include "platform/ui/PrintInfo.h"
#include "views/QXPrintJob.h"

bool printDocument(const std::shared_ptr<QXDocumentNode>& document, const std::string& path,
                   const std::optional<std::string>& layoutName, const std::string& logoPath, platform::Error* error) {
    std::optional<platform::Image> logo;
    if (!logoPath.empty()) {
        platform::Error reason;
        logo = platform::Image::withContentsOfFile(logoPath, &reason);
        if (!logo || !logo->isValid()) {
            if (error) {
                *error = platform::Error();
                error->failureReason = "the logo '" + logoPath + "' is not a picture" +
                                       (reason.failureReason.empty() ? "" : " (" + reason.failureReason + ")");
            }
            return false;
        }
    }
    int layout = int(document->documentLayout());
    // The name is compared with the name of each number; one that matches none leaves the
    // document's own layout in place.
    if (layoutName)
        for (int tag = 0; tag <= 7; ++tag)
            if (QXDocumentNode::layoutNameForLayout(tag) == *layoutName)
                layout = tag;
    // Only the document's own value can be out of range here; it then prints as layout 0.
    if (layout < 0 || layout > 7)
        layout = 0;
    QXGanttPrintChart::registerWithPrintJobs();
    QXPrintJob job(document, layout, platform::PrintInfo::sharedPrintInfo());
    job.setPrintLogoImage(logo);
    return job.writePDF(path, error);
}
