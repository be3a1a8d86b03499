#include "ConvertHost.h"

#include "converter/QXConverter.h"
#include "converter/QXCvt.h"
#include "importexport/QXConversionHost.h"
#include "platform/foundation/Data.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <thread>

namespace {

std::string property(QXCvtContext* context, const char* key) {
    const char* value = QXCvtGetPropertyStr(context, key, nullptr);
    return value ? std::string(value) : std::string();
}

platform::Data propertyData(QXCvtContext* context, const char* key) {
    const void* bytes = nullptr;
    uint32_t length = 0;
    if (QXCvtGetPropertyData(context, key, &bytes, &length) != QXCVT_OK || !bytes)
        return {};
    return platform::Data(static_cast<const uint8_t*>(bytes), length);
}

void setText(QXCvtContext* context, const char* key, const std::string& text) {
    QXCvtSetPropertyData(context, key, text.data(), static_cast<uint32_t>(text.size()));
}

} // namespace

std::string ConvertHost::find(const std::string& path) const {
    // Only the file name counts: a reference never leads the search out of the given folders.
    std::string name = path;
    if (size_t slash = name.find_last_of("/\\"); slash != std::string::npos)
        name = name.substr(slash + 1);
    if (name.empty() || name == "." || name == "..")
        return {};
    for (const std::string& folder : m_searchFolders) {
        std::error_code error;
        std::filesystem::path candidate = std::filesystem::path(folder) / name;
        if (std::filesystem::is_regular_file(candidate, error))
            return candidate.string();
    }
    return {};
}

void ConvertHost::answer(QXCvtContext* context, int64_t request) {
    switch (request) {
    case QXCVT_REQUEST_MISSING_IMAGE: {
        std::string uri = property(context, qxcvt::MissingImageURI);
        if (!uri.starts_with("qxcvt:")) {
            std::string found = find(uri);
            if (!found.empty())
                QXCvtSetPropertyStr(context, qxcvt::MissingImageURI, found.c_str());
        }
        break;
    }
    case QXCVT_REQUEST_MISSING_FILE: {
        std::string found = find(property(context, qxcvt::MissingFile));
        if (!found.empty())
            QXCvtSetPropertyStr(context, qxcvt::MissingFile, found.c_str());
        break;
    }
    case QXCVT_REQUEST_HTML2RTF: {
        const std::string rtf = QXConversionHost::rtfFromHTML(property(context, qxcvt::Html2Rtf));
        if (!rtf.empty())
            QXCvtSetPropertyStr(context, qxcvt::Html2Rtf, rtf.c_str());
        break;
    }
    case QXCVT_REQUEST_HTML2WORDML:
    case QXCVT_REQUEST_RTF2WORDML:
    case QXCVT_REQUEST_WORDML2HTML:
        // Word RTF is read with its pictures and citations, as the Word caller reads it.
        QXConversionHost(QXConversionHost::Caller::Word).answer(context, request);
        break;
    case QXCVT_REQUEST_HTML2UTF8:
    case QXCVT_REQUEST_RTF2UTF8: {
        const bool html = request == QXCVT_REQUEST_HTML2UTF8;
        const char* key = html ? qxcvt::HtmlML2UTF8 : qxcvt::Rtf2UTF8;
        if (auto text = QXConversionHost::plainTextFromRichText(propertyData(context, key), html))
            setText(context, key, *text);
        break;
    }
    default:
        // No answer: the payload stays as it is.
        break;
    }
    QXCvtSetPropertyInt(context, qxcvt::Result, QXCVT_RESULT_RUNNING);
}

int64_t ConvertHost::run(QXCvtContext* context, bool verbose) {
    std::string lastStatus;
    for (;;) {
        const int64_t result = QXCvtGetPropertyInt(context, qxcvt::Result, QXCVT_RESULT_RUNNING);
        if (verbose) {
            std::string status = property(context, qxcvt::Status);
            if (!status.empty() && status != lastStatus) {
                std::fprintf(stderr, "%3lld%% %s\n",
                             static_cast<long long>(QXCvtGetPropertyInt(context, qxcvt::Progress, 0)), status.c_str());
                lastStatus = status;
            }
        }
        if (result == QXCVT_RESULT_SUCCESS || result == QXCVT_RESULT_FAILED || result < 0)
            return result;
        if (result != QXCVT_RESULT_RUNNING)
            answer(context, result);
        else
            std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
}
