#pragma once

#include "htmlexport/QXExportObjectStruct.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

class QXHTMLExportRow;

// The page being rendered, for its renderers: it carries the page's id (the unique id of the page's branch).
// Its placement grid stays empty: placements are kept by the placement editor.
class QXHTMLExportPageContainer : public QXExportObjectStruct {
public:
    QXHTMLExportPageContainer() = default;
    const char* className() const override { return "QXHTMLExportPageContainer"; }

    const std::string& pageId() const { return m_pageId; }
    void setPageId(const std::string& pageId) { m_pageId = pageId; }
    size_t rowCount() const { return m_rowList.size(); }
    int cellGap() const { return m_cellGap; }

private:
    std::string m_contentAreaHyperlinkStyleIdentifier;
    int32_t m_cellGap = 0;
    std::vector<std::shared_ptr<QXHTMLExportRow>> m_rowList;
    std::vector<std::shared_ptr<QXExportObjectStruct>> m_exportObjectList;
    std::array<float, 5> m_columnPosList{};
    std::string m_exportModuleGuid;
    std::string m_pageId;
};
