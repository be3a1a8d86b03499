/*
 * Runs a conversion job and answers the questions its worker asks on the way. Both sides talk
 * through one context: the worker puts a request code in the Result property and waits, convert()
 * polls that property, replyFor() decides per caller whether to answer, and answer() writes the
 * reply into the context before the code is set back to running. Rich text replies pass through
 * the shared converters of noteTexts(). The static helpers prepare resource paths and work folders
 * beforehand and turn the job's messages into readable text afterwards.
 */
#include "importexport/QXConversionHost.h"

#include "converter/QXConverter.h"
#include "converter/QXCvt.h"
#include "importexport/HSPowerPointUtility.h"
#include "importexport/QXProgressSession.h"
#include "importexport/QXWordExport.h"
#include "importexport/WordRTFConverter.h"
#include "model/QXDocumentNode.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Locale.h"
#include "platform/graphics/Image.h"
#include "platform/text/DocumentAttributes.h"
#include "platform/ui/Application.h"
#include "platform/ui/OpenPanel.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace {

// answerPictureData() tests for both addresses before it looks for a file, answerPicturePath()
// only for the first.
constexpr const char MindMapPreview[] = "qxcvt://MindMapPreview/";
constexpr const char VideoPreview[] = "qxcvt://VideoPreview/";

// Keeps an unset property apart from one set to an empty string; only the first gives none.
std::optional<std::string> textProperty(QXCvtContext* context, const char* key) {
    const char* value = QXCvtGetPropertyStr(context, key, nullptr);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

std::optional<platform::Data> dataProperty(QXCvtContext* context, const char* key) {
    const void* bytes = nullptr;
    uint32_t length = 0;
    if (QXCvtGetPropertyData(context, key, &bytes, &length) != QXCVT_OK || !bytes)
        return std::nullopt;
    return platform::Data(static_cast<const uint8_t*>(bytes), length);
}

// Question and answer share one key for the rich text requests, so a failed conversion must clear
// it; otherwise the job would read its own input back as the answer. Empty data counts as a
// failure as well.
void setHostData(QXCvtContext* context, const char* key, const std::optional<platform::Data>& data) {
    if (data && !data->empty())
        QXCvtSetPropertyData(context, key, data->bytes(), static_cast<uint32_t>(data->size()));
    else
        QXCvtSetPropertyData(context, key, nullptr, 0); // cleared: no answer
}

std::optional<platform::MutableAttributedString> readRichText(const platform::Data& data, platform::DocumentType type) {
    platform::DocumentReadingOptions options;
    options.documentType = type;
    return platform::AttributedString::fromData(data, options);
}

std::string notFoundPicture() {
    return platform::Bundle::main().pathForResource("notfound", "png", "converter");
}

} // namespace

QXConversionHost::Reply QXConversionHost::replyFor(Caller caller, int64_t code) {
    // Answer writes a reply and resumes the worker, SetBack resumes it without one, and End leaves
    // the polling loop. The request codes must stay consecutive and in row order, and the Caller
    // values in column order, since both serve as indexes. The third request, for example, reads
    // row 2: set back for the first caller, answered for the second, End for the rest.
    constexpr Reply A = Reply::Answer, S = Reply::SetBack, E = Reply::End;
    // Rows: picture, output folder, missing file, HTML to RTF, HTML to WordML, RTF to WordML, WordML to HTML,
    // WordML to RTF, HTML to text, RTF to text. Columns: the callers in their order.
    static const Reply table[10][5] = {
        {A, A, A, A, A}, {A, A, E, E, E}, {S, A, E, E, E}, {A, A, E, E, E}, {E, E, A, E, E},
        {A, E, A, E, E}, {A, A, E, E, E}, {S, S, E, E, E}, {E, E, E, A, E}, {E, E, E, A, E},
    };
    if (code == QXCVT_RESULT_RESERVED)
        return S;
    // Keeps the table index from going negative or past the last request; a code outside the range
    // ends the polling.
    if (code < QXCVT_REQUEST_MISSING_IMAGE || code > QXCVT_REQUEST_RTF2UTF8)
        return E;
    return table[code - QXCVT_REQUEST_MISSING_IMAGE][static_cast<int>(caller)];
}

QXConversionHost::NoteTexts& QXConversionHost::noteTexts() {
    // One set for the whole process, handed out by reference: replacing a converter changes it for
    // every host. A converter may also be empty, which is why the answering methods test it before
    // the call.
    static NoteTexts texts{
        [](const platform::AttributedString& text) { return wordRTFWithDocumentAttributes(text); },
        [](const platform::Data& rtf) { return attributedStringFromWordRTFData(rtf); },
        [](const platform::AttributedString& text) { return QXWordExport::wordParagraphsFromAttributtedString(text); },
        [](const platform::XMLDocument& document) { return HSPowerPointUtility::textFromWordMLDocument(document); },
    };
    return texts;
}

QXConversionHost::QXConversionHost(Caller caller)
    : m_caller(caller), m_run(&QXCvtRun), m_release(&QXCvtContextRelease) {}

void QXConversionHost::setJobFunctions(std::function<int64_t(QXCvtContext*)> run,
                                       std::function<int64_t(QXCvtContext*)> release) {
    // The release function is called only for the Document and Importer callers; for the others
    // convert() leaves the context alone.
    m_run = std::move(run);
    m_release = std::move(release);
}

// Blocks the calling thread until the job ends or asks something this caller does not handle. The
// returned value is the last code read, so an unhandled request comes back as its own code rather
// than as a success. Document and Importer callers lose the context here, while the others still
// hold it afterwards.
int64_t QXConversionHost::convert(QXCvtContext* context) {
    const bool releases = m_caller == Caller::Document || m_caller == Caller::Importer;
    // The document caller shows a panel for the whole job; its session is not run while polling.
    std::optional<QXProgressSession> panel;
    if (m_caller == Caller::Document)
        panel.emplace(platform::localizedString("Import"), "i_zvdx", platform::localizedString("Importing..."), false);
    m_run(context);
    // The run function's own return value is ignored; the Result property tells the state, with -1
    // when it is not set. A job that is already over skips the loop but is still reported and
    // released.
    int64_t result = QXCvtGetPropertyInt(context, qxcvt::Result, -1);
    // A worker that started may have asked its first question before this first look.
    const bool started = result == QXCVT_RESULT_RUNNING || result == QXCVT_RESULT_RESERVED ||
                         (result >= QXCVT_REQUEST_MISSING_IMAGE && result <= QXCVT_REQUEST_RTF2UTF8);
    if (started) {
        if (m_caller == Caller::Document)
            std::printf("CONVERTION IS RUNNING\n");
        for (;; result = QXCvtGetPropertyInt(context, qxcvt::Result, -1)) {
            if (result == QXCVT_RESULT_RUNNING) {
                if (m_caller == Caller::Importer && m_progress) {
                    // The job counts in percent, so 42 is passed on as 0.42. The default of -1
                    // means that no progress is known yet, and the handler is not called.
                    const int64_t progress = QXCvtGetPropertyInt(context, qxcvt::Progress, -1);
                    if (progress >= 0)
                        m_progress(static_cast<double>(progress) / 100.0);
                }
                // A short pause between looks keeps the polling from occupying a whole processor
                // core.
                std::this_thread::sleep_for(std::chrono::microseconds(100));
                continue;
            }
            const Reply reply = replyFor(m_caller, result);
            if (reply == Reply::End) {
                // A worker waiting on a request nobody answers is let go; the job then fails on its own.
                if (releases && result != QXCVT_RESULT_SUCCESS && result != QXCVT_RESULT_FAILED)
                    QXCvtSetPropertyInt(context, qxcvt::Result, QXCVT_RESULT_RUNNING);
                break;
            }
            if (reply == Reply::Answer)
                answer(context, result);
            // The answer is written before the code goes back, which is the only code the host ever sets.
            QXCvtSetPropertyInt(context, qxcvt::Result, QXCVT_RESULT_RUNNING);
        }
    }
    panel.reset();
    // Reads the messages out of the context, so it has to come before the release.
    report(context);
    if (releases)
        m_release(context);
    return result;
}

void QXConversionHost::report(QXCvtContext* context) {
    // The Importer caller prints nothing here; jobWarnings() gives such a caller the texts as a
    // list instead.
    const bool prints = m_caller != Caller::Importer;
    if (auto error = textProperty(context, qxcvt::Error); error && prints)
        std::printf("ERROR: %s\n", error->c_str());
    const int64_t count = QXCvtGetPropertyCount(context, qxcvt::Warnings);
    for (int64_t i = 0; i < count; ++i) {
        const char* warning = QXCvtGetPropertyStrWithIndex(context, qxcvt::Warnings, i, nullptr);
        if (warning && prints)
            std::printf("WARNING: %s\n", warning);
    }
    std::fflush(stdout);
}

// Reached only for requests that replyFor() marks as Answer. A branch that returns without writing
// leaves the property as the job set it. WordML to RTF has no case because its table row holds no
// Answer.
void QXConversionHost::answer(QXCvtContext* context, int64_t code) {
    switch (code) {
    case QXCVT_REQUEST_MISSING_IMAGE:
        if (m_caller == Caller::PowerPoint)
            answerPictureData(context);
        else
            answerPicturePath(context);
        break;
    case QXCVT_REQUEST_RESOURCES_FOLDER:
        answerFolder(context);
        break;
    case QXCVT_REQUEST_MISSING_FILE:
        answerFile(context);
        break;
    case QXCVT_REQUEST_HTML2RTF:
        if (auto html = textProperty(context, qxcvt::Html2Rtf))
            QXCvtSetPropertyStr(context, qxcvt::Html2Rtf, rtfFromHTML(*html).c_str());
        break;
    case QXCVT_REQUEST_HTML2WORDML:
    case QXCVT_REQUEST_RTF2WORDML:
        answerWordML(context, code);
        break;
    case QXCVT_REQUEST_WORDML2HTML:
        answerHTMLFromWordML(context);
        break;
    case QXCVT_REQUEST_HTML2UTF8:
    case QXCVT_REQUEST_RTF2UTF8: {
        const bool html = code == QXCVT_REQUEST_HTML2UTF8;
        const char* key = html ? qxcvt::HtmlML2UTF8 : qxcvt::Rtf2UTF8;
        if (auto data = dataProperty(context, key)) {
            auto text = plainTextFromRichText(*data, html);
            // Text that cannot be read clears the property; text that can replaces the markup
            // under the same key.
            setHostData(context, key, text ? std::optional<platform::Data>(platform::Data(*text)) : std::nullopt);
        }
        break;
    }
    default:
        break;
    }
}

namespace {

// What the document needs to know of the job to find a file: the job's input and the picture type asked for.
class JobResourceContext : public QXDocumentNode::ResourceContext {
public:
    // Both values are copied out on construction, so the object does not keep the job's context.
    explicit JobResourceContext(QXCvtContext* context) : m_input(textProperty(context, qxcvt::InputFilePath)) {
        if (const char* type = QXCvtGetPropertyInfo(context, qxcvt::MissingImage, "mimetype"))
            m_type = type;
    }
    std::optional<std::string> inputFilePath() const override { return m_input; }
    std::optional<std::string> missingImageMimeType() const override { return m_type; }

private:
    std::optional<std::string> m_input;
    std::optional<std::string> m_type;
};

} // namespace

std::optional<std::string> QXConversionHost::resourcePath(QXCvtContext* context, const std::string& uri) const {
    // Without a document there is nowhere to look, and the picture answers fall back to the
    // placeholder.
    if (!m_node)
        return std::nullopt;
    return m_node->pathForResourceContext(uri, JobResourceContext(context));
}

void QXConversionHost::answerPicturePath(QXCvtContext* context) {
    auto uri = textProperty(context, qxcvt::MissingImageURI);
    if (!uri)
        return;
    // The document and importer compare the preview address exactly, the exports by its prefix. A picture
    // that is not found becomes the bundle's placeholder, named by its full path.
    const bool exact = m_caller == Caller::Document || m_caller == Caller::Importer;
    if (exact ? *uri == MindMapPreview : uri->starts_with(MindMapPreview))
        return;
    auto path = resourcePath(context, *uri);
    QXCvtSetPropertyStr(context, qxcvt::MissingImageURI, (path ? *path : notFoundPicture()).c_str());
}

// Answers in one of two ways: image bytes under MissingImage, or the placeholder's path under
// MissingImageURI. A picture that is found is decoded and encoded again in the type the job asked
// for, whatever its own file type is.
void QXConversionHost::answerPictureData(QXCvtContext* context) {
    auto uri = textProperty(context, qxcvt::MissingImageURI);
    if (!uri)
        return;
    const char* info = QXCvtGetPropertyInfo(context, qxcvt::MissingImage, "mimetype");
    const std::string type = info ? info : "image/png";
    // With any type but these two, nothing is loaded. A request for "image/gif" therefore gets the
    // placeholder's path, and a video still of that type gets no answer.
    const bool png = type == "image/png", jpeg = type == "image/jpeg";
    auto encode = [&](const platform::Image& image) {
        return image.representationUsingType(png ? platform::Image::FileType::PNG : platform::Image::FileType::JPEG);
    };
    if (uri->starts_with(VideoPreview)) {
        // No poster frames are made: the still of a video is the not-found picture.
        auto image = platform::Image::withContentsOfFile(notFoundPicture());
        if ((png || jpeg) && image)
            setHostData(context, qxcvt::MissingImage, encode(*image));
        return;
    }
    if (uri->starts_with(MindMapPreview))
        return; // no window shows the map here
    auto path = resourcePath(context, *uri);
    auto image = path && (png || jpeg) ? platform::Image::withContentsOfFile(*path) : std::nullopt;
    platform::Data bytes = image ? encode(*image) : platform::Data();
    if (!bytes.empty())
        setHostData(context, qxcvt::MissingImage, bytes);
    else
        QXCvtSetPropertyStr(context, qxcvt::MissingImageURI, notFoundPicture().c_str());
}

std::optional<std::string> QXConversionHost::chooseFolder(const std::string& prompt) {
    auto panel = std::make_shared<platform::OpenPanel>();
    panel->setCanChooseFiles(false);
    panel->setCanChooseDirectories(true);
    panel->setAllowsMultipleSelection(false);
    panel->setCanCreateDirectories(true);
    panel->setMessage(platform::localizedString(prompt));
    // Cancelling gives none, and the caller then leaves its property unset.
    if (panel->runModal() != platform::ModalResponseOK || panel->URLs().empty())
        return std::nullopt;
    return panel->URLs().front();
}

void QXConversionHost::answerFolder(QXCvtContext* context) {
    // The order decides: a folder already in the context stands, then the one preset on the host,
    // and only then is the user asked. Once set, the property spares the user a second panel.
    if (textProperty(context, qxcvt::OutputResourcesFilePath))
        return;
    if (!m_resourcesFolder.empty()) {
        QXCvtSetPropertyStr(context, qxcvt::OutputResourcesFilePath, m_resourcesFolder.c_str());
        return;
    }
    if (auto folder = chooseFolder("Choose folder for extracting the attached resources"))
        QXCvtSetPropertyStr(context, qxcvt::OutputResourcesFilePath, folder->c_str());
}

void QXConversionHost::answerFile(QXCvtContext* context) {
    auto path = textProperty(context, qxcvt::MissingFile);
    // Media-library paths ("$MMCDIR...") have no catalogue to resolve them here.
    if (!path || path->empty() || path->starts_with("$MMCDIR"))
        return;
    // The path goes back exactly as it came; no lookup is made for it.
    QXCvtSetPropertyStr(context, qxcvt::MissingFile, path->c_str());
}

void QXConversionHost::answerWordML(QXCvtContext* context, int64_t code) {
    const bool html = code == QXCVT_REQUEST_HTML2WORDML;
    const char* key = html ? qxcvt::Html2WordML : qxcvt::Rtf2WordML;
    auto data = dataProperty(context, key);
    if (!data) {
        // Without input the property is normally left alone; only the RTF request of the Word
        // caller clears it explicitly.
        if (!html && m_caller == Caller::Word)
            setHostData(context, key, std::nullopt);
        return;
    }
    // HTML goes through the platform's reader. RTF goes through the Word converter for the Word
    // caller when one is set, and otherwise through the platform's reader too.
    std::optional<platform::MutableAttributedString> text;
    if (html)
        text = readRichText(*data, platform::DocumentType::HTML);
    else if (m_caller == Caller::Word && noteTexts().fromWordRTF)
        text = noteTexts().fromWordRTF(*data);
    else
        text = readRichText(*data, platform::DocumentType::RTF);
    auto& convert = noteTexts().wordParagraphs;
    setHostData(context, key, text && convert ? convert(*text) : std::nullopt);
}

void QXConversionHost::answerHTMLFromWordML(QXCvtContext* context) {
    auto data = dataProperty(context, qxcvt::WordML2Html);
    if (!data)
        return;
    // Stays empty when the XML does not parse, no converter is set or it finds no text, and the
    // property is then cleared. The XML is tidied while parsing.
    std::optional<platform::Data> html;
    auto xml = platform::XMLDocument::withData(*data, platform::XMLDocumentTidyXML);
    auto& convert = noteTexts().fromWordML;
    if (xml && convert) {
        if (auto text = convert(xml)) {
            platform::DocumentAttributes attributes;
            attributes.documentType = platform::DocumentType::HTML;
            html = text->dataFromRange(text->fullRange(), attributes);
        }
    }
    setHostData(context, qxcvt::WordML2Html, html);
}

std::string QXConversionHost::rtfFromHTML(const std::string& html) {
    auto text = readRichText(platform::Data(html), platform::DocumentType::HTML);
    auto& convert = noteTexts().wordRTF;
    auto rtf = text && convert ? convert(*text) : std::nullopt;
    // An empty string stands for failure, and the HTML to RTF answer passes it on as it is.
    return rtf ? rtf->string() : std::string();
}

std::optional<std::string> QXConversionHost::plainTextFromRichText(const platform::Data& data, bool html) {
    // RTF has no second reader here: without a Word converter the result is none. Only the
    // characters are kept; fonts and other attributes are dropped.
    std::optional<platform::MutableAttributedString> text;
    if (html)
        text = readRichText(data, platform::DocumentType::HTML);
    else if (noteTexts().fromWordRTF)
        text = noteTexts().fromWordRTF(data);
    if (!text)
        return std::nullopt;
    return text->string();
}

std::string QXConversionHost::resourcesFolder() {
    return platform::Bundle::main().resourcePath() + "/converter";
}

void QXConversionHost::setResourceProperties(QXCvtContext* context) {
    const std::string folder = resourcesFolder();
    // The paths to text files are set only when the files exist, so a property that is present
    // names a real file.
    QXCvtSetPropertyStr(context, qxcvt::ResourcesFilePath, folder.c_str());
    std::error_code error;
    const std::string english = warningTextsPath(folder);
    if (std::filesystem::is_regular_file(english, error))
        QXCvtSetPropertyStr(context, qxcvt::LocalizableStringsFilePath, english.c_str());
    std::string language = platform::Locale::current().identifier();
    // "de_DE.UTF-8" is cut to "de" and looks for "de/Localizable.strings" below the folder.
    // "en_US" becomes "en", which adds no second file. The result is used as a path component, so
    // one with a slash is turned away.
    language = language.substr(0, language.find_first_of("_-.@"));
    if (language.empty() || language.find('/') != std::string::npos || language.starts_with("."))
        return;
    const std::string user = folder + "/" + language + "/Localizable.strings";
    if (language != "en" && std::filesystem::is_regular_file(user, error))
        QXCvtSetPropertyStr(context, qxcvt::AnotherLocalizableStringsFilePath, user.c_str());
}

std::optional<std::string> QXConversionHost::makeWorkFolder(const std::string& prefix) {
    std::error_code error;
    std::string pattern = (std::filesystem::temp_directory_path(error) / (prefix + "XXXXXX")).string();
    // mkdtemp() replaces the six X characters inside the string itself and creates the folder for
    // the current user only, so pattern holds the real path afterwards. Removing the folder is up
    // to the caller.
    if (error || !mkdtemp(pattern.data()))
        return std::nullopt;
    return pattern;
}

std::vector<std::string> QXConversionHost::jobWarnings(QXCvtContext* context) {
    std::vector<std::string> warnings;
    const int64_t count = QXCvtGetPropertyCount(context, qxcvt::Warnings);
    for (int64_t i = 0; i < count; ++i) {
        const char* warning = QXCvtGetPropertyStrWithIndex(context, qxcvt::Warnings, i, nullptr);
        // Empty texts and repeats are dropped; the first occurrence keeps its place in the order.
        if (warning && *warning && std::find(warnings.begin(), warnings.end(), warning) == warnings.end())
            warnings.emplace_back(warning);
    }
    return warnings;
}

std::string QXConversionHost::readableJobError(const std::string& jobError) {
    // The zip reader's bare "invalid zip file" names a temporary copy: said in words. Its other reasons stand.
    if (jobError.find("CLZipFileException") != std::string::npos &&
        jobError.find("invalid zip file") != std::string::npos)
        return damagedPackageReason();
    static const std::string prefix = "EXCEPTION: ";
    if (!jobError.starts_with(prefix))
        return jobError;
    // "EXCEPTION: Name: reason": the reason alone.
    const std::string whole = jobError.substr(prefix.size());
    std::string text = whole;
    // The part before the colon counts as a name only when it is a single word, that is, when the
    // first blank directly follows the colon. "IOError: disk full" becomes "disk full", while
    // "Cannot read: disk full" stays whole because its first blank comes earlier.
    if (const size_t colon = text.find(": "); colon != std::string::npos &&
                                              text.find_first_of(" \t") == colon + 1)
        text = text.substr(colon + 2);
    // An exception without a reason is told by its name.
    if (text.empty())
        text = whole.substr(0, whole.find(':'));
    // Reached with nothing left when the message is just the prefix, so the user still gets a
    // sentence.
    return text.empty() ? "the conversion failed" : text;
}
