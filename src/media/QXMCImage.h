#pragma once

#include "media/QXMCItem.h"

#include <atomic>

// A picture of the catalog: its file, previews of any size and a 128 × 128 thumbnail kept in the storage's cache.
// A file that cannot be read marks the item broken until the application quits.
class QXMCImage : public QXMCItem {
public:
    using QXMCItem::QXMCItem;

    bool isImage() const override { return true; }
    std::optional<platform::Image> image() const override;
    std::optional<platform::Image> previewWithSize(platform::Size size) const override;
    std::optional<platform::Image> thumbnailImage() const override;
    bool isThumbnailLoaded() const override;
    bool isBroken() const { return m_brokenItem; }

    // The high-quality reduction, or the picture itself when it fits; null for a zero size.
    std::optional<platform::Image> previewCIWithSize(platform::Size size) const;
    // A picture of exactly the size with the image fitted and centred.
    std::optional<platform::Image> imageByScalingProportionallyToSize(platform::Size size) const;
    std::optional<std::string> thumbnailPath() const { return resolvedPath("Thumbnail"); }
    std::string thumbnailKey() const { return uniqueId() + "_Thumbnail"; }

    // The target pixel size and scale of a reduction of w × h pixels into W × H.
    struct Reduction {
        double width, height, scale;
    };
    static Reduction reductionForPixels(double w, double h, double W, double H);

private:
    mutable std::atomic<bool> m_brokenItem = false;
};
