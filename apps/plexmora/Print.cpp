#include "Print.h"

#include "model/QXDocumentNode.h"
#include "platform/foundation/Error.h"
#include "platform/ui/PrintInfo.h"
#include "views/QXPrintJob.h"

bool printDocument(const std::shared_ptr<QXDocumentNode>& document, const std::string& path,
                   const std::optional<std::string>& layoutName, platform::Error* error) {
    int layout = int(document->documentLayout());
    if (layoutName)
        for (int tag = 0; tag <= 7; ++tag)
            if (QXDocumentNode::layoutNameForLayout(tag) == *layoutName)
                layout = tag;
    if (layout < 0 || layout > 7)
        layout = 0;
    QXPrintJob job(document, layout, platform::PrintInfo::sharedPrintInfo());
    return job.writePDF(path, error);
}
