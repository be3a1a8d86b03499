#pragma once

#include "platform/foundation/Geometry.h"

#include <optional>
#include <string>
#include <vector>

namespace platform {

// The settings of a print job: paper, orientation, margins, scaling, pagination and what becomes of
// the job. Papers are named as printer descriptions name them ("A4", "Letter"); sizes are in points.
class PrintInfo {
public:
    enum class Orientation { Portrait, Landscape };
    enum class Pagination { Auto, Fit, Clip };
    enum class JobDisposition { Spool, Preview, Save, Cancel };

    PrintInfo();

    // The process-wide settings that new documents copy.
    static PrintInfo& sharedPrintInfo();

    const std::string& paperName() const { return m_paperName; }
    // Also sets the size of a known paper; false (and no change) for an unknown name.
    bool setPaperName(const std::string& name);
    // The paper size as printed: width and height swap in landscape.
    Size paperSize() const;
    // Sets a portrait size; the name becomes the paper of that size or "Custom".
    void setPaperSize(Size size);
    Orientation orientation() const { return m_orientation; }
    void setOrientation(Orientation orientation) { m_orientation = orientation; }

    double leftMargin() const { return m_left; }
    double rightMargin() const { return m_right; }
    double topMargin() const { return m_top; }
    double bottomMargin() const { return m_bottom; }
    void setLeftMargin(double margin) { m_left = margin; }
    void setRightMargin(double margin) { m_right = margin; }
    void setTopMargin(double margin) { m_top = margin; }
    void setBottomMargin(double margin) { m_bottom = margin; }
    // The paper less the margins, y-up from the paper's bottom-left.
    Rect imageablePageBounds() const;

    double scalingFactor() const { return m_scale; }
    void setScalingFactor(double scale) { m_scale = scale > 0 ? scale : 1; }
    Pagination horizontalPagination() const { return m_horizontal; }
    void setHorizontalPagination(Pagination pagination) { m_horizontal = pagination; }
    Pagination verticalPagination() const { return m_vertical; }
    void setVerticalPagination(Pagination pagination) { m_vertical = pagination; }
    bool isHorizontallyCentered() const { return m_hCentered; }
    void setHorizontallyCentered(bool centered) { m_hCentered = centered; }
    bool isVerticallyCentered() const { return m_vCentered; }
    void setVerticallyCentered(bool centered) { m_vCentered = centered; }

    JobDisposition jobDisposition() const { return m_disposition; }
    void setJobDisposition(JobDisposition disposition) { m_disposition = disposition; }
    // Where a Save job writes its PDF.
    const std::string& savePath() const { return m_savePath; }
    void setSavePath(std::string path) { m_savePath = std::move(path); }
    const std::string& printerName() const { return m_printerName; }
    void setPrinterName(std::string name) { m_printerName = std::move(name); }

    // The system's paper list: the standard papers, and the default paper from $PAPERSIZE or the paper
    // configuration file (/etc/papersize), else Letter in the United States and Canada and A4 elsewhere.
    struct Paper {
        std::string name;
        std::string localizedName;
        Size size;
    };
    static const std::vector<Paper>& papers();
    static std::optional<Size> sizeOfPaper(const std::string& name);
    static std::string defaultPaperName();

private:
    std::string m_paperName;
    Size m_paperSize;
    Orientation m_orientation = Orientation::Portrait;
    double m_left = 72, m_right = 72, m_top = 90, m_bottom = 90;
    double m_scale = 1;
    Pagination m_horizontal = Pagination::Clip;
    Pagination m_vertical = Pagination::Auto;
    bool m_hCentered = true;
    bool m_vCentered = true;
    JobDisposition m_disposition = JobDisposition::Spool;
    std::string m_savePath;
    std::string m_printerName;
};

} // namespace platform
