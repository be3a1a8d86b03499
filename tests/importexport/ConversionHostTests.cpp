#include "converter/QXConverter.h"
#include "converter/QXCvt.h"
#include "core/CLAutoreleasePool.h"
#include "core/CLThread.h"
#include "importexport/QXConversionHost.h"
#include "model/QXDocumentNode.h"
#include "platform/ui/Application.h"
#include "platform/ui/OpenPanel.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

namespace {

using Caller = QXConversionHost::Caller;

std::string text(QXCvtContext* context, const char* key) {
    const char* value = QXCvtGetPropertyStr(context, key, nullptr);
    return value ? value : "(none)";
}

// A job played by a thread of the test: it asks one question the way the converter's worker does (payload,
// then the request code), waits for the code to change, notes what it found and ends with success when the
// host handed the request back.
class ScriptedJob {
public:
    ScriptedJob(int64_t code, std::function<void(QXCvtContext*)> ask) : m_code(code), m_ask(std::move(ask)) {
        m_context = QXCvtContextCreate();
    }
    ~ScriptedJob() {
        stop();
        if (!m_released)
            QXCvtContextRelease(m_context);
    }

    QXCvtContext* context() const { return m_context; }
    // askAtStart: the question is already asked when the start returns, as a quick worker may do.
    void drive(QXConversionHost& host, bool askAtStart = false) {
        host.setJobFunctions(
            [this, askAtStart](QXCvtContext* context) {
                QXCvtSetPropertyInt(context, qxcvt::Result, QXCVT_RESULT_RUNNING);
                if (askAtStart) {
                    ask(context);
                    m_asked = true;
                }
                // A thread of the core library, as the converter's worker is, so that it has pools.
                m_started = true;
                CLThread::detachNewThreadWithFunction(
                    [](void* self) -> int64_t {
                        auto* job = static_cast<ScriptedJob*>(self);
                        CLAutoreleasePool* pool = CLAutoreleasePool::alloc()->init();
                        job->work(job->m_context);
                        pool->release();
                        job->m_done = true;
                        return 0;
                    },
                    this);
                return QXCVT_OK;
            },
            [this](QXCvtContext* context) {
                stop();
                m_snapshot = m_inspect ? m_inspect(context) : std::string();
                m_released = true;
                return QXCvtContextRelease(context);
            });
    }
    void setInspection(std::function<std::string(QXCvtContext*)> inspect) { m_inspect = std::move(inspect); }
    void stop() {
        m_stop = true;
        while (m_started && !m_done)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // What the worker saw after its request: the code it found there.
    int64_t seen() const { return m_seen; }
    bool released() const { return m_released; }
    // The inspection's result, taken just before the host released the context (or now).
    std::string inspected() { return m_released ? m_snapshot : (m_inspect ? m_inspect(m_context) : std::string()); }

private:
    void ask(QXCvtContext* context) {
        m_ask(context);
        QXCvtSetPropertyInt(context, qxcvt::Result, m_code);
    }
    void work(QXCvtContext* context) {
        if (!m_asked)
            ask(context);
        int64_t now = m_code;
        while (!m_stop && (now = QXCvtGetPropertyInt(context, qxcvt::Result, -1)) == m_code)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        now = QXCvtGetPropertyInt(context, qxcvt::Result, -1);
        m_seen = now;
        if (now == QXCVT_RESULT_RUNNING)
            QXCvtSetPropertyInt(context, qxcvt::Result, QXCVT_RESULT_SUCCESS);
    }

    int64_t m_code;
    std::function<void(QXCvtContext*)> m_ask;
    std::function<std::string(QXCvtContext*)> m_inspect;
    QXCvtContext* m_context = nullptr;
    bool m_started = false;
    bool m_asked = false;
    std::atomic<bool> m_done = false;
    std::atomic<bool> m_stop = false;
    std::atomic<int64_t> m_seen = 0;
    bool m_released = false;
    std::string m_snapshot;
};

std::string dataText(QXCvtContext* context, const char* key) {
    const void* bytes = nullptr;
    uint32_t length = 0;
    QXCvtGetPropertyData(context, key, &bytes, &length);
    return bytes ? std::string(static_cast<const char*>(bytes), length) : "(none)";
}

void setDataText(QXCvtContext* context, const char* key, const std::string& value) {
    QXCvtSetPropertyData(context, key, value.data(), static_cast<uint32_t>(value.size()));
}

struct Question {
    int64_t code;
    const char* key;
    const char* payload;
    bool data;
};

const Question questions[] = {
    {QXCVT_REQUEST_MISSING_IMAGE, qxcvt::MissingImageURI, "pictures/missing.png", false},
    {QXCVT_REQUEST_RESOURCES_FOLDER, qxcvt::OutputResourcesFilePath, nullptr, false},
    {QXCVT_REQUEST_MISSING_FILE, qxcvt::MissingFile, "$MMCDIR\\Pictures\\a.png", false},
    {QXCVT_REQUEST_HTML2RTF, qxcvt::Html2Rtf, "<p>Hi <b>there</b></p>", false},
    {QXCVT_REQUEST_HTML2WORDML, qxcvt::Html2WordML, "<p>Hi</p>", true},
    {QXCVT_REQUEST_RTF2WORDML, qxcvt::Rtf2WordML, "{\\rtf1\\ansi Hi}", true},
    {QXCVT_REQUEST_WORDML2HTML, qxcvt::WordML2Html, "<w:document/>", true},
    {QXCVT_REQUEST_WORDML2RTF, qxcvt::WordML2Rtf, "<w:document/>", true},
    {QXCVT_REQUEST_HTML2UTF8, qxcvt::HtmlML2UTF8, "<p>Plain &amp; simple</p>", true},
    {QXCVT_REQUEST_RTF2UTF8, qxcvt::Rtf2UTF8, "{\\rtf1\\ansi Plain \\b text\\b0}", true},
};

// The core library's objects made on the test's thread go into a pool.
class ConversionHost : public testing::Test {
protected:
    void SetUp() override { m_pool = CLAutoreleasePool::alloc()->init(); }
    void TearDown() override { m_pool->release(); }

private:
    CLAutoreleasePool* m_pool = nullptr;
};

} // namespace

// Each request code against each caller: answered (the answer is in the question's property and the job goes
// on to success), handed back unanswered, or ending the loop with the code as the result.
TEST_F(ConversionHost, EachCallerAnswersHandsBackOrEndsOnEachRequest) {
    const char A = 'A', S = 'S', E = 'E';
    // Rows in the order of `questions`; columns document, importer, Word, PowerPoint, pack and go.
    const char expected[10][6] = {"AAAAA", "AAEEE", "SAEEE", "AAEEE", "EEAEE",
                                  "AEAEE", "AAEEE", "SSEEE", "EEEAE", "EEEAE"};
    const Caller callers[] = {Caller::Document, Caller::Importer, Caller::Word, Caller::PowerPoint, Caller::PackAndGo};
    const std::string chosenFolder = "/tmp/extracted-resources";
    platform::Application::shared().setModalResponder([&](platform::Window& window) -> std::optional<int64_t> {
        if (auto* panel = dynamic_cast<platform::OpenPanel*>(&window)) {
            EXPECT_TRUE(panel->canChooseDirectories());
            EXPECT_FALSE(panel->canChooseFiles());
            panel->setURLs({chosenFolder});
            return platform::ModalResponseOK;
        }
        return std::nullopt; // the progress panel's session
    });
    for (size_t row = 0; row < std::size(questions); ++row) {
        const Question& question = questions[row];
        for (size_t column = 0; column < std::size(callers); ++column) {
            const Caller caller = callers[column];
            const char reply = expected[row][column];
            SCOPED_TRACE(testing::Message() << std::hex << question.code << std::dec << " caller " << column);
            ScriptedJob job(question.code, [&](QXCvtContext* context) {
                if (!question.payload)
                    return;
                if (question.data)
                    setDataText(context, question.key, question.payload);
                else
                    QXCvtSetPropertyStr(context, question.key, question.payload);
            });
            job.setInspection([&](QXCvtContext* context) {
                return question.data ? dataText(context, question.key) : text(context, question.key);
            });
            QXConversionHost host(caller);
            job.drive(host);
            const int64_t result = host.convert(job.context());
            const bool releases = caller == Caller::Document || caller == Caller::Importer;
            EXPECT_EQ(job.released(), releases);
            job.stop();
            const std::string answer = job.inspected();
            if (reply == E) {
                EXPECT_EQ(result, question.code);
                // Only the document and importer let a worker go that waits on a request nobody answers.
                EXPECT_EQ(job.seen(), releases ? QXCVT_RESULT_RUNNING : question.code);
                EXPECT_EQ(answer, question.payload ? question.payload : "(none)");
                continue;
            }
            EXPECT_EQ(result, QXCVT_RESULT_SUCCESS);
            EXPECT_EQ(job.seen(), QXCVT_RESULT_RUNNING);
            if (reply == S) {
                EXPECT_EQ(answer, question.payload);
                continue;
            }
            ASSERT_EQ(reply, A);
            switch (question.code) {
            case QXCVT_REQUEST_MISSING_IMAGE:
                // No document: every caller answers the bundle's placeholder by its full path.
                EXPECT_TRUE(answer.starts_with("/") && answer.ends_with("converter/notfound.png")) << answer;
                break;
            case QXCVT_REQUEST_RESOURCES_FOLDER:
                EXPECT_EQ(answer, chosenFolder);
                break;
            case QXCVT_REQUEST_MISSING_FILE:
                EXPECT_EQ(answer, question.payload); // no media catalogue to resolve it
                break;
            case QXCVT_REQUEST_HTML2RTF:
                EXPECT_TRUE(answer.starts_with("{\\rtf1")) << answer;
                EXPECT_NE(answer.find("there"), std::string::npos) << answer;
                break;
            case QXCVT_REQUEST_HTML2UTF8:
                EXPECT_NE(answer.find("Plain & simple"), std::string::npos) << answer;
                break;
            case QXCVT_REQUEST_RTF2UTF8:
                EXPECT_EQ(answer, "Plain text");
                break;
            case QXCVT_REQUEST_HTML2WORDML:
            case QXCVT_REQUEST_RTF2WORDML:
                // A WordprocessingML package holding the paragraphs.
                EXPECT_TRUE(answer.starts_with("PK")) << answer.substr(0, 16);
                break;
            default:
                // The payload is no WordprocessingML document: the property is cleared (no answer).
                EXPECT_EQ(answer, "(none)");
            }
        }
    }
    platform::Application::shared().setModalResponder(nullptr);
}

// A question the worker asks before the host first looks at the job is answered or handed back like any other.
TEST_F(ConversionHost, AQuestionAskedAtOnceIsAnsweredOrHandedBack) {
    for (Caller caller : {Caller::Document, Caller::Importer}) {
        ScriptedJob job(QXCVT_REQUEST_MISSING_FILE,
                        [](QXCvtContext* context) { QXCvtSetPropertyStr(context, qxcvt::MissingFile, "a.png"); });
        QXConversionHost host(caller);
        job.drive(host, true);
        EXPECT_EQ(host.convert(job.context()), QXCVT_RESULT_SUCCESS);
        job.stop();
        EXPECT_EQ(job.seen(), QXCVT_RESULT_RUNNING);
    }
}

// The WordprocessingML answers go through the installed note-text conversions; the Word caller reads RTF
// with the Word RTF reader, the document caller with the platform's.
TEST_F(ConversionHost, WordprocessingMLAnswersUseTheNoteTextConversions) {
    auto saved = QXConversionHost::noteTexts();
    int wordReader = 0;
    QXConversionHost::noteTexts().wordParagraphs = [](const platform::AttributedString& text) {
        return std::optional<platform::Data>(platform::Data("<w:p>" + text.string() + "</w:p>"));
    };
    QXConversionHost::noteTexts().fromWordRTF = [&](const platform::Data& rtf) {
        ++wordReader;
        return saved.fromWordRTF(rtf);
    };
    for (Caller caller : {Caller::Word, Caller::Document}) {
        ScriptedJob job(QXCVT_REQUEST_RTF2WORDML,
                        [](QXCvtContext* context) { setDataText(context, qxcvt::Rtf2WordML, "{\\rtf1\\ansi Note}"); });
        job.setInspection([](QXCvtContext* context) { return dataText(context, qxcvt::Rtf2WordML); });
        QXConversionHost host(caller);
        job.drive(host);
        EXPECT_EQ(host.convert(job.context()), QXCVT_RESULT_SUCCESS);
        job.stop();
        EXPECT_EQ(job.inspected(), "<w:p>Note</w:p>");
    }
    EXPECT_EQ(wordReader, 1);
    ScriptedJob job(QXCVT_REQUEST_HTML2WORDML,
                    [](QXCvtContext* context) { setDataText(context, qxcvt::Html2WordML, "<p>Caf\xC3\xA9</p>"); });
    job.setInspection([](QXCvtContext* context) { return dataText(context, qxcvt::Html2WordML); });
    QXConversionHost host(Caller::Word);
    job.drive(host);
    EXPECT_EQ(host.convert(job.context()), QXCVT_RESULT_SUCCESS);
    job.stop();
    EXPECT_NE(job.inspected().find("Caf\xC3\xA9"), std::string::npos) << job.inspected();
    QXConversionHost::noteTexts() = saved;
}

// The preview of the whole map: the document compares the address exactly (so a longer one is looked up
// like any picture), the Word export by its prefix (no answer).
TEST_F(ConversionHost, MapPreviewAddressesAreComparedExactlyOrByPrefix) {
    for (const char* uri : {"qxcvt://MindMapPreview/", "qxcvt://MindMapPreview/page2"}) {
        for (Caller caller : {Caller::Document, Caller::Word}) {
            ScriptedJob job(QXCVT_REQUEST_MISSING_IMAGE,
                            [&](QXCvtContext* context) { QXCvtSetPropertyStr(context, qxcvt::MissingImageURI, uri); });
            job.setInspection([](QXCvtContext* context) { return text(context, qxcvt::MissingImageURI); });
            QXConversionHost host(caller);
            job.drive(host);
            EXPECT_EQ(host.convert(job.context()), QXCVT_RESULT_SUCCESS);
            job.stop();
            const bool answered = caller == Caller::Document && std::string(uri).size() > 23;
            EXPECT_EQ(job.inspected() != uri, answered) << uri << " " << job.inspected();
        }
    }
}

TEST_F(ConversionHost, FolderQuestionCancelledOrAlreadyAnswered) {
    int asked = 0;
    platform::Application::shared().setModalResponder([&](platform::Window& window) -> std::optional<int64_t> {
        if (dynamic_cast<platform::OpenPanel*>(&window)) {
            ++asked;
            return platform::ModalResponseCancel;
        }
        return std::nullopt;
    });
    for (const char* given : {static_cast<const char*>(nullptr), "/already/given"}) {
        ScriptedJob job(QXCVT_REQUEST_RESOURCES_FOLDER, [&](QXCvtContext* context) {
            if (given)
                QXCvtSetPropertyStr(context, qxcvt::OutputResourcesFilePath, given);
        });
        job.setInspection([](QXCvtContext* context) { return text(context, qxcvt::OutputResourcesFilePath); });
        QXConversionHost host(Caller::Importer);
        job.drive(host);
        EXPECT_EQ(host.convert(job.context()), QXCVT_RESULT_SUCCESS);
        EXPECT_EQ(job.inspected(), given ? given : "(none)");
    }
    // A host given a folder of its own answers with it and asks nobody.
    ScriptedJob job(QXCVT_REQUEST_RESOURCES_FOLDER, [](QXCvtContext*) {});
    job.setInspection([](QXCvtContext* context) { return text(context, qxcvt::OutputResourcesFilePath); });
    QXConversionHost host(Caller::Importer);
    host.setResourcesFolder("/private/work/attachments");
    job.drive(host);
    EXPECT_EQ(host.convert(job.context()), QXCVT_RESULT_SUCCESS);
    EXPECT_EQ(job.inspected(), "/private/work/attachments");
    EXPECT_EQ(asked, 1);
    platform::Application::shared().setModalResponder(nullptr);
}

TEST_F(ConversionHost, ImporterReportsProgressAndAJobThatDoesNotStartIsNotPolled) {
    std::vector<double> progress;
    ScriptedJob job(QXCVT_RESULT_RESERVED, [](QXCvtContext* context) {
        QXCvtSetPropertyInt(context, qxcvt::Progress, 40);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    });
    QXConversionHost host(Caller::Importer);
    host.setProgressHandler([&](double value) { progress.push_back(value); });
    job.drive(host);
    EXPECT_EQ(host.convert(job.context()), QXCVT_RESULT_SUCCESS);
    ASSERT_FALSE(progress.empty());
    EXPECT_DOUBLE_EQ(progress.back(), 0.4);

    // A job whose result is not "running" after the start ends at once with that value.
    QXCvtContext* context = QXCvtContextCreate();
    QXCvtSetPropertyInt(context, qxcvt::Result, QXCVT_INVALID_CONTEXT);
    QXConversionHost failed(Caller::Word);
    bool released = false;
    failed.setJobFunctions([](QXCvtContext*) { return QXCVT_INVALID_CONTEXT; },
                           [&](QXCvtContext*) {
                               released = true;
                               return QXCVT_OK;
                           });
    EXPECT_EQ(failed.convert(context), QXCVT_INVALID_CONTEXT);
    EXPECT_FALSE(released);
    QXCvtContextRelease(context);
}

// A real job that fails while preparing ends with -1 and its message; nothing is left running.
TEST_F(ConversionHost, RealJobFailingToPrepareEndsWithFailure) {
    QXCvtContext* context = QXCvtContextCreate();
    QXCvtSetPropertyStr(context, qxcvt::ResourcesFilePath, "/no/such/resources");
    QXCvtSetPropertyStr(context, qxcvt::InputFilePath, "/no/such/input.zvd");
    QXCvtSetPropertyStr(context, qxcvt::OutputFilePath, "/no/such/output.docx");
    QXConversionHost host(Caller::Word);
    testing::internal::CaptureStdout();
    EXPECT_EQ(host.convert(context), QXCVT_RESULT_FAILED);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(printed.starts_with("ERROR: ")) << printed;
    EXPECT_EQ(printed.find("ERROR: ", 1), std::string::npos) << printed;
    QXCvtContextRelease(context);
}

// The PowerPoint export asks for picture bytes of a type and size: PNG and JPEG are made from the document's
// picture; another type gets the placeholder's path, previews of the map or a video nothing or the placeholder.
TEST_F(ConversionHost, PowerPointPicturesAreAnsweredWithTheirBytes) {
    auto node = QXDocumentNode::withZipData(platform::Data::contentsOfFile("examples/welcome.zvd"), nullptr);
    ASSERT_TRUE(node);
    const std::string picture =
        "file:" + std::filesystem::absolute("tests/data/converter/word/fixture.zvd/Resources/wide.png").string();
    struct Case {
        std::string uri;
        const char* type;
        const char* bytes; // the answer's first bytes; empty: no bytes
        bool placeholderPath;
    } cases[] = {
        {picture, "image/png", "\x89PNG", false},
        {picture, "image/jpeg", "\xFF\xD8\xFF", false},
        {picture, "image/gif", "", true},
        {"file:/no/such/picture.png", "image/png", "", true},
        {"qxcvt://MindMapPreview/", "image/png", "", false},
        {"qxcvt://VideoPreview/file:movie.mov", "image/png", "\x89PNG", false},
        {"qxcvt://VideoPreview/file:movie.mov", "image/gif", "", false},
    };
    for (const auto& c : cases) {
        ScriptedJob job(QXCVT_REQUEST_MISSING_IMAGE, [&](QXCvtContext* context) {
            QXCvtSetPropertyStr(context, qxcvt::MissingImageURI, c.uri.c_str());
            QXCvtSetPropertyData(context, qxcvt::MissingImage, "?", 1);
            QXCvtSetPropertyInfo(context, qxcvt::MissingImage, "mimetype", c.type);
        });
        job.setInspection([](QXCvtContext* context) {
            return dataText(context, qxcvt::MissingImage) + "|" + text(context, qxcvt::MissingImageURI);
        });
        QXConversionHost host(Caller::PowerPoint);
        host.setDocumentNode(node.get());
        job.drive(host);
        EXPECT_EQ(host.convert(job.context()), QXCVT_RESULT_SUCCESS);
        job.stop();
        const std::string answer = job.inspected();
        const std::string bytes = answer.substr(0, answer.rfind('|')), uri = answer.substr(answer.rfind('|') + 1);
        SCOPED_TRACE(c.uri + " " + c.type);
        if (*c.bytes)
            EXPECT_TRUE(bytes.starts_with(c.bytes) && bytes.size() > 16) << bytes.size();
        else
            EXPECT_EQ(bytes, "?");
        EXPECT_EQ(uri.ends_with("converter/notfound.png"), c.placeholderPath) << uri;
    }
}

// The document caller shows its progress panel in front for the whole job and closes it after; the others
// show none.
TEST_F(ConversionHost, OnlyTheDocumentCallerShowsAProgressPanel) {
    auto& application = platform::Application::shared();
    for (Caller caller : {Caller::Document, Caller::Importer, Caller::PackAndGo}) {
        QXCvtContext* context = QXCvtContextCreate();
        std::string shown = "none";
        QXConversionHost host(caller);
        host.setJobFunctions(
            [&](QXCvtContext* job) {
                if (platform::Window* window = application.modalWindow(); window && window->isVisible())
                    shown = "panel";
                QXCvtSetPropertyInt(job, qxcvt::Result, QXCVT_RESULT_SUCCESS);
                return QXCVT_OK;
            },
            [](QXCvtContext* job) { return QXCvtContextRelease(job); });
        EXPECT_EQ(host.convert(context), QXCVT_RESULT_SUCCESS);
        EXPECT_EQ(shown, caller == Caller::Document ? "panel" : "none");
        EXPECT_EQ(application.modalWindow(), nullptr);
        if (caller == Caller::PackAndGo)
            QXCvtContextRelease(context);
    }
}
