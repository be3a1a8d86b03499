#pragma once

#include "platform/foundation/Data.h"
#include "platform/text/MutableAttributedString.h"
#include "platform/xml/XMLDocument.h"
#include "utilities/QXFileRecognition.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

struct QXCvtContext;
class QXDocumentNode;

// The application's side of a running conversion job: starts the prepared job, polls its result on the
// calling thread (the main thread for every caller) and answers the requests its caller can answer, until the
// job ends. What is answered depends on the caller; everything else ends the loop, and the code that ended it
// is the result (0 is success, anything else failure).
class QXConversionHost {
public:
    enum class Caller { Document, Importer, Word, PowerPoint, PackAndGo };
    enum class Reply { Answer, SetBack, End };
    // What the caller does with a result code: answer it, hand it back unanswered, or end the loop on it.
    static Reply replyFor(Caller caller, int64_t code);

    // The note-text conversions the answers use: Word RTF and WordprocessingML by default; tests may replace
    // them, and a conversion set to null leaves its request unanswered.
    struct NoteTexts {
        // Rich text to the RTF a Word document takes.
        std::function<std::optional<platform::Data>(const platform::AttributedString&)> wordRTF;
        // Word RTF (pictures and citations kept) to rich text.
        std::function<std::optional<platform::MutableAttributedString>(const platform::Data&)> fromWordRTF;
        // Rich text to a WordprocessingML document holding its paragraphs.
        std::function<std::optional<platform::Data>(const platform::AttributedString&)> wordParagraphs;
        // The text of a WordprocessingML document.
        std::function<std::optional<platform::MutableAttributedString>(const platform::XMLDocument&)> fromWordML;
    };
    static NoteTexts& noteTexts();

    explicit QXConversionHost(Caller caller);

    // The document whose pictures and files answer picture requests; none while importing.
    void setDocumentNode(QXDocumentNode* node) { m_node = node; }
    // Called with 0..1 while an import runs.
    void setProgressHandler(std::function<void(double)> handler) { m_progress = std::move(handler); }
    // A folder that answers the request for an output folder without asking anyone (a caller that cannot
    // ask gives one of its own); empty: the user is asked.
    void setResourcesFolder(std::string folder) { m_resourcesFolder = std::move(folder); }
    // How the job is started and the context released; tests drive a scripted job through these.
    void setJobFunctions(std::function<int64_t(QXCvtContext*)> run, std::function<int64_t(QXCvtContext*)> release);

    // Runs the job to its end. The document and importer callers release the context before returning; the
    // others leave that to their caller.
    int64_t convert(QXCvtContext* context);
    // Answers one request the caller answers (the result code is set back by convert).
    void answer(QXCvtContext* context, int64_t code);

    // Conversions shared with the command-line host. HTML to RTF ("" when nothing results); HTML or RTF to
    // its plain text.
    static std::string rtfFromHTML(const std::string& html);
    static std::optional<std::string> plainTextFromRichText(const platform::Data& data, bool html);

    // The converter's resources folder and its localisation tables, set on a new job.
    static std::string resourcesFolder();
    static void setResourceProperties(QXCvtContext* context);
    // The job warnings in the words the programs show them, in a folder of converter resources.
    static std::string warningTextsPath(const std::string& resourcesFolder) {
        return resourcesFolder + "/Warnings.strings";
    }
    // Asks for one folder (which may be made) with the prompt, localised; none when cancelled.
    static std::optional<std::string> chooseFolder(const std::string& prompt);
    // The job's error ("QXCvt_Error") in words for the user: a package the zip reader refused is named damaged or
    // cut short, and an exception's text loses its "EXCEPTION: " and the exception's name.
    static std::string readableJobError(const std::string& jobError);
    // The job's warnings a user is told of, in the order given and each once: a warning that the converter's
    // strings translate to nothing notes what loses nothing and is left out.
    static std::vector<std::string> jobWarnings(QXCvtContext* context);
    // Why a zip package that cannot be read is refused.
    static std::string damagedPackageReason() { return QXFileRecognition::damagedPackageReason(); }
    // A new private folder in the temporary folder; none when it cannot be made.
    static std::optional<std::string> makeWorkFolder(const std::string& prefix);

private:
    void answerPicturePath(QXCvtContext* context);
    void answerPictureData(QXCvtContext* context);
    void answerFolder(QXCvtContext* context);
    void answerFile(QXCvtContext* context);
    void answerWordML(QXCvtContext* context, int64_t code);
    void answerHTMLFromWordML(QXCvtContext* context);
    void report(QXCvtContext* context);
    std::optional<std::string> resourcePath(QXCvtContext* context, const std::string& uri) const;

    Caller m_caller;
    QXDocumentNode* m_node = nullptr;
    std::string m_resourcesFolder;
    std::function<void(double)> m_progress;
    std::function<int64_t(QXCvtContext*)> m_run;
    std::function<int64_t(QXCvtContext*)> m_release;
};
