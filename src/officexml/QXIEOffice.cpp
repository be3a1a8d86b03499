#include "officexml/QXIEOffice.h"

#include "model/QXReferenceNode.h"

#include <filesystem>

namespace {
uint32_t officeBookmarkId = 1000;
}

float QXIEOffice::pixelFromSmForDpi(float centimetres, float dpi) {
    return centimetres / 2.54f * dpi;
}

float QXIEOffice::emuFromPixelForDpi(float pixels, float dpi) {
    return pixels * ((360000.0f / dpi) * 2.54f);
}

float QXIEOffice::emuFromSmForDpi(float centimetres, float dpi) {
    return emuFromPixelForDpi(pixelFromSmForDpi(centimetres, dpi), dpi);
}

float QXIEOffice::areaPixelFromAreaSmForDpi(float squareCentimetres, float dpi) {
    float factor = dpi / 2.54f;
    return squareCentimetres * factor * factor;
}

platform::Size QXIEOffice::sizePixelFromSizeSmForDpi(platform::Size centimetres, float dpi) {
    float factor = dpi * 0.39370078f;
    return {centimetres.width * double(factor), centimetres.height * double(factor)};
}

platform::Size QXIEOffice::sizeEMUFromSizeSmForDpi(platform::Size centimetres, float dpi) {
    return {double(emuFromSmForDpi(float(centimetres.width), dpi)),
            double(emuFromSmForDpi(float(centimetres.height), dpi))};
}

uint32_t QXIEOffice::generateBookmarkId() {
    return ++officeBookmarkId;
}

int32_t QXIEOffice::hyperlinkType(const std::string& target) {
    bool drivePath = target.size() >= 3 && target[1] == ':' && target[2] == '\\';
    if (target.rfind("file:", 0) == 0 || drivePath) {
        std::string path = target.substr(target.find(':') + 1);
        std::error_code code;
        if (!path.empty() && std::filesystem::is_directory(path, code))
            return 1;
        size_t slash = path.find_last_of("/\\");
        std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
        size_t dot = last.rfind('.');
        return QXReferenceNode::referenceTypeForFileType(dot == std::string::npos ? std::string() : last.substr(dot + 1));
    }
    if (target.rfind("mailto:", 0) == 0)
        return 4;
    if (target.find("://") != std::string::npos)
        return 3;
    return 0;
}
