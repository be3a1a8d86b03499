/*
 * Adds pictures, videos and RTF notes to a part. New content becomes a package part under the
 * caller's content folder, and this part then gets a relationship to it. The picture and video
 * methods both go through addImagePartWithPNGData, so they share its numbering. A video's own
 * bytes are not stored: the file is linked as an external target, and its preview picture is what
 * becomes a part.
 */
#include "officexml/HSOfficePackagePart.h"

#include "officexml/HSOfficePackage.h"
#include "officexml/OfficePackageConstants.h"
#include "officexml/OfficeXPath.h"
#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Color.h"
#include "utilities/ConvenientSaving.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

using platform::BezierPath;
using platform::Color;
using platform::Data;
using platform::Image;
using platform::Rect;

namespace {

// One more than the largest N of the package's parts of the type named "<word>N.<extension>".
int64_t nextNumber(const HSOfficePackage& package, const std::string& contentType, const std::string& word,
                   const std::string& extension) {
    int64_t largest = 0;
    for (const auto& part : package.partsForContentType(contentType)) {
        // When the path has no slash, rfind gives npos, and npos + 1 wraps to 0, so the whole path
        // is taken as the name.
        const std::string& path = part->partPath();
        std::string last = path.substr(path.rfind('/') + 1);
        size_t dot = last.rfind('.');
        if (dot == std::string::npos || last.substr(dot + 1) != extension)
            continue;
        std::string stem = last.substr(0, dot);
        if (stem.rfind(word, 0) != 0)
            continue;
        // atoll reads the digits after the word and gives 0 when there are none. With image1.png
        // and image7.png present the result is 8, as gaps are not filled.
        largest = std::max<int64_t>(largest, std::atoll(stem.c_str() + word.size()));
    }
    return largest + 1;
}

// The stand-in for a file's icon where the platform has none: a dark frame with a play mark.
Image videoIcon() {
    return Image::withSize({160, 120}, false, [](const Rect& rect) {
        Color::gray(0.2).setFill();
        BezierPath::fillRect(rect);
        BezierPath mark;
        mark.moveTo({62, 36});
        mark.lineTo({62, 84});
        mark.lineTo({104, 60});
        mark.closePath();
        Color::whiteColor().setFill();
        mark.fill();
    });
}

std::string fileURLString(const std::string& path) {
    // The scheme is put on after escaping, so its own colon and slashes do not pass through the
    // escaper.
    return "file://" + officexml::percentEscaped(path);
}

} // namespace

HSOfficePackagePart::AddedPart HSOfficePackagePart::addImagePartWithPNGData(const Data& pngData,
                                                                            const std::string& contentFolder) {
    AddedPart added;
    // The count covers PNG parts in the whole package, not just contentFolder, so an image1.png in
    // one folder makes the next picture image2.png in another.
    int64_t number = nextNumber(*m_package, kContentType_PNGImage, "image", "png");
    added.part = m_package->createPartWithPathContentTypePartData(
        "/" + contentFolder + "/media/image" + std::to_string(number) + ".png", kContentType_PNGImage, pngData);
    // If the part could not be created, the relationship stays empty too.
    if (added.part)
        added.relationship = createRelationshipForPartTargetModeRelationshipType(
            *added.part, HSOfficePackageRelationship::Internal, kRelationshipType_Image);
    return added;
}

HSOfficePackagePart::AddedPart HSOfficePackagePart::addImagePartWithImageRep(const Image& image,
                                                                             const std::string& contentFolder) {
    return addImagePartWithPNGData(PNGRepresentation(image), contentFolder);
}

HSOfficePackagePart::AddedPart HSOfficePackagePart::addVideoPartWithFilePath(const std::string& path,
                                                                             const std::string& contentFolder) {
    // A file that yields no poster still gets a preview, the drawn icon.
    std::optional<Image> preview = posterImageFromMovieError(path);
    AddedPart added = addImagePartWithImageRep(preview ? *preview : videoIcon(), contentFolder);
    // The picture's relationship arrives in the relationship field. It must be moved before the
    // next statement overwrites that field with the link to the video.
    added.previewRelationship = added.relationship;
    added.relationship = createRelationshipForTargetTargetModeRelationshipType(
        fileURLString(path), HSOfficePackageRelationship::External, kRelationshipType_Video);
    return added;
}

HSOfficePackagePart::AddedPart HSOfficePackagePart::addRTFPartWithRTFData(const Data& rtfData,
                                                                          const std::string& contentFolder) {
    AddedPart added;
    // Notes have a numbering of their own and sit directly in contentFolder, without the media
    // folder that pictures use.
    int64_t number = nextNumber(*m_package, kContentType_RTF, "note", "rtf");
    added.part = m_package->createPartWithPathContentTypePartData(
        "/" + contentFolder + "/note" + std::to_string(number) + ".rtf", kContentType_RTF, rtfData);
    if (added.part)
        added.relationship = createRelationshipForPartTargetModeRelationshipType(
            *added.part, HSOfficePackageRelationship::Internal, kRelationshipType_AFChunk);
    return added;
}
