/*
 * Runs whole conversions through the C interface and through the converter class, with the test
 * acting as the host. A job works on its own thread and talks to the host through properties: it
 * puts a request code in Result and waits, and the host stores an answer and sets Result back to
 * running. A test importer issues the requests named in a job property and records each answer in
 * another property. The tests cover preparation errors, answered, unanswered and refused requests,
 * cancelling, the lifetime of a job, translated warnings, and two jobs running at once.
 */
#include "ConverterTestSupport.h"

#include "converter/CVTUtilities.h"
#include "converter/MMDocument.h"
#include "converter/QXPackager.h"
#include "core/CLData.h"
#include "core/CLFileWrapper.h"
#include "core/CLMutableDictionary.h"
#include "core/CLThread.h"
#include "support/TestSupport.h"

#include <atomic>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

// An importer that asks the host what the job property "Requests" lists, stores each answer as
// "Answer.<name>" and then takes its package into the document like the native packager.
class RequestPackager : public QXPackager {
public:
    // Hides the base class's alloc, so the registry entry below creates this type.
    static QXPackager* alloc() { return new RequestPackager(); }
    bool canConvertToDocument() override { return true; }
    // Works through the requests in list order on the job's thread. The ask calls return only when
    // the host has replied, so an answer is stored before the next request is made.
    void convertToDocument(MMDocument* document) override {
        QXConverter* job = converter();
        std::stringstream requests(cvt(job->propertyString("Requests")));
        std::string request;
        while (std::getline(requests, request, ',')) {
            // Remains if the converter returns null, which lets a test tell no answer from an
            // empty one.
            std::string answer = "(none)";
            // Answers arrive as data or as strings. Data is copied by its length, anything else
            // that is not null is taken as a string, and null leaves "(none)" in place.
            auto text = [&](CLObject* value) {
                if (auto* data = dynamic_cast<CLData*>(value))
                    answer = std::string(static_cast<const char*>(data->bytes()), data->length());
                else if (value)
                    answer = cvt(static_cast<CLString*>(value));
            };
            // The payload is the request's own name, so an answer that repeats the name shows the
            // payload came back untouched.
            CLData* payload = CLData::dataWithBytesLength(request.data(), request.size());
            if (request == "image") {
                // Gives a width of 16 and a height of 8, which the host reads back as extra
                // information on the MissingImage property.
                CLFileWrapper* image = job->askMissingImage("pics/missing.png", "image/png", 16, 8);
                if (image)
                    text(image->regularFileContents());
            } else if (request == "file") {
                text(job->askMissingFile("/nowhere/data.txt"));
            } else if (request == "html2rtf") {
                text(job->Html2Rtf("<b>html</b>"));
            } else if (request == "html2wordml") {
                text(job->Html2WordML(payload));
            } else if (request == "rtf2wordml") {
                text(job->Rtf2WordML(payload));
            } else if (request == "wordml2html") {
                text(job->WordML2Html(payload));
            } else if (request == "wordml2rtf") {
                text(job->WordML2Rtf(payload));
            } else if (request == "html2utf8") {
                text(job->HTML2UTF8String(payload));
            } else if (request == "rtf2utf8") {
                text(job->RTF2UTF8String(payload));
            } else if (request == "folder") {
                // This request has no helper call here, so the importer does the exchange itself:
                // it posts the code, sleeps while the code is still there and then reads the
                // folder. Once the host has changed Result, the answer must already be in place.
                job->setPropertyInt(qxcvt::Result, QXCVT_REQUEST_RESOURCES_FOLDER);
                while (job->propertyInt(qxcvt::Result, 0) == QXCVT_REQUEST_RESOURCES_FOLDER)
                    CLSleep(1);
                text(job->propertyString(qxcvt::OutputResourcesFilePath));
            } else if (request == "warn") {
                job->addWarning("Could not find file %s", "a.png");
                // A "%" inside a value checks that values are not read as formats again when the
                // warning is built.
                job->addWarning("Branch %d has %s", 3, "100%");
            }
            // Each request gets an entry, including "warn" and unknown names, which keep "(none)".
            job->setPropertyString(("Answer." + request).c_str(), answer.c_str());
        }
        document->setFileWrapper(fileWrapper());
    }

private:
    // Turns null into empty text, so a job without a Requests property makes no requests.
    static std::string cvt(CLString* text) { return text ? text->UTF8String() : ""; }
    RequestPackager() = default;
};

// Tests choose this importer by setting InputFileFormat to REQUESTS, because the welcome
// document's own extension would select the native one.
const QXPackagerRegistration converterRegistration({"REQUESTS"}, &RequestPackager::alloc);

class QXConverterTest : public CoreTest {
protected:
    testsupport::TemporaryFolder folder;

    // Runs a native conversion of the welcome document with the given changes and host.
    int64_t convert(QXCvtContext* context, ScriptedHost& host) {
        // The return value of QXCvtRun says only that the job started. The outcome is the final
        // Result, which the host returns after serving requests.
        EXPECT_EQ(QXCvtRun(context), QXCVT_OK);
        return host.run(context);
    }
};

// Setting Result back to running is what wakes the waiting job, so a handler must store its answer
// first. In the other order the job could read the property too early.
void reset(QXCvtContext* context) {
    QXCvtSetPropertyInt(context, qxcvt::Result, QXCVT_RESULT_RUNNING);
}

} // namespace

TEST_F(QXConverterTest, FailuresOfPreparation) {
    // Each case breaks one thing in a context that would otherwise work and gives the start of the
    // error expected.
    struct Case {
        const char* name;
        std::function<void(QXCvtContext*)> change;
        std::string error;
    };
    const Case cases[] = {
        {"no resources", [](QXCvtContext* c) { QXCvtSetPropertyStr(c, qxcvt::ResourcesFilePath, nullptr); },
         "Required property ResourcesFilePath is missing"},
        {"resources not there",
         [](QXCvtContext* c) { QXCvtSetPropertyStr(c, qxcvt::ResourcesFilePath, "/nonexistent/resources"); },
         "Required property ResourcesFilePath is missing"},
        {"no input", [](QXCvtContext* c) { QXCvtSetPropertyStr(c, qxcvt::InputFilePath, nullptr); },
         "Required property InputFilePath is missing"},
        {"empty output", [](QXCvtContext* c) { QXCvtSetPropertyStr(c, qxcvt::OutputFilePath, ""); },
         "Required property OutputFilePath is missing"},
        {"input without extension or format",
         [](QXCvtContext* c) { QXCvtSetPropertyStr(c, qxcvt::InputFilePath, "examples/welcome"); },
         "Required property InputFileFormat is missing"},
        {"unregistered output format", [](QXCvtContext* c) { QXCvtSetPropertyStr(c, qxcvt::OutputFileFormat, "zvd"); },
         "packager has not been registered for format zvd"},
        {"extension names the format",
         [](QXCvtContext* c) { QXCvtSetPropertyStr(c, qxcvt::InputFilePath, "examples/welcome.nope"); },
         "packager has not been registered for format NOPE"},
        {"resources without the template",
         [](QXCvtContext* c) { QXCvtSetPropertyStr(c, qxcvt::ResourcesFilePath, "tests/converter"); },
         "Could not find essential resources"},
        {"input that is no package",
         [](QXCvtContext* c) {
             // Relative paths like this one need the tests to run from the project's root folder.
             // The format is set by hand because it would otherwise be derived from the extension,
             // as welcome.nope gives NOPE above.
             QXCvtSetPropertyStr(c, qxcvt::InputFilePath, "tests/converter/ConverterTestSupport.h");
             QXCvtSetPropertyStr(c, qxcvt::InputFileFormat, "ZVD");
         },
         "EXCEPTION: "},
    };
    for (const Case& test : cases) {
        // A new context for each case, so one change cannot affect the next.
        QXCvtContext* context = makeContext(welcomeDocument(), folder.file("out.zvd"));
        test.change(context);
        ScriptedHost host;
        EXPECT_EQ(convert(context, host), QXCVT_RESULT_FAILED) << test.name;
        // Only the start is compared: where the error is an exception, the text after "EXCEPTION:
        // " is left open.
        EXPECT_EQ(propertyText(context, qxcvt::Error).rfind(test.error, 0), 0u)
            << test.name << ": " << propertyText(context, qxcvt::Error);
        QXCvtContextRelease(context);
    }
    // None of the failed jobs may leave an output file behind.
    EXPECT_FALSE(std::filesystem::exists(folder.file("out.zvd")));
}

TEST_F(QXConverterTest, NativeToNativeRunsToTheEnd) {
    QXCvtContext* context = makeContext(welcomeDocument(), folder.file("copy.zvd"));
    ScriptedHost host;
    ASSERT_EQ(convert(context, host), QXCVT_RESULT_SUCCESS) << propertyText(context, qxcvt::Error);
    EXPECT_EQ(QXCvtGetPropertyInt(context, qxcvt::Progress, 0), 100);
    EXPECT_EQ(propertyText(context, qxcvt::Status), "Done");
    // A native copy needs nothing from the host, so no request was seen.
    EXPECT_TRUE(host.seen.empty());
    EXPECT_TRUE(std::filesystem::exists(folder.file("copy.zvd")));
    // The context can run again once the job has finished.
    QXCvtSetPropertyStr(context, qxcvt::OutputFilePath, folder.file("again.zvd").c_str());
    // The second run uses the same context and keeps all its properties but the output path.
    ASSERT_EQ(convert(context, host), QXCVT_RESULT_SUCCESS);
    EXPECT_TRUE(std::filesystem::exists(folder.file("again.zvd")));
    QXCvtContextRelease(context);
}

TEST_F(QXConverterTest, OutputOverItsOwnInputStaysWhole) {
    std::filesystem::copy_file(welcomeDocument(), folder.file("same.zvd"));
    const auto size = std::filesystem::file_size(folder.file("same.zvd"));
    // Input and output are the same path, so the job must not destroy the package while it still
    // has to read from it.
    QXCvtContext* context = makeContext(folder.file("same.zvd"), folder.file("same.zvd"));
    ScriptedHost host;
    ASSERT_EQ(convert(context, host), QXCVT_RESULT_SUCCESS) << propertyText(context, qxcvt::Error);
    QXCvtContextRelease(context);
    bool listed = false;
    std::string listing = commandOutput("unzip -l " + shellQuoted(folder.file("same.zvd")), &listed);
    EXPECT_TRUE(listed);
    EXPECT_NE(listing.find("contents.xml"), std::string::npos);
    EXPECT_NE(listing.find("Resources/welcome.png"), std::string::npos);
    // The size may differ by up to half, since repacking can compress differently: a file of 1000
    // bytes may end between 500 and 1500. A truncated file would fall outside.
    EXPECT_NEAR(static_cast<double>(std::filesystem::file_size(folder.file("same.zvd"))), static_cast<double>(size),
                size / 2.0);
}

TEST_F(QXConverterTest, EveryRequestAnsweredByTheHost) {
    // The stream closes at the end of the statement, so the bytes are on disk before the job asks
    // for them.
    std::ofstream(folder.file("missing.png")) << "PNGBYTES";
    std::ofstream(folder.file("data.txt")) << "found";
    QXCvtContext* context = makeContext(welcomeDocument(), folder.file("out.zvd"));
    QXCvtSetPropertyStr(context, qxcvt::InputFileFormat, "REQUESTS");
    QXCvtSetPropertyStr(context, "Requests",
                        "image,file,html2rtf,html2wordml,rtf2wordml,wordml2html,wordml2rtf,html2utf8,rtf2utf8,folder");
    ScriptedHost host;
    // Builds a handler that answers with fixed data. Key and text are captured as pointers, which
    // is fine for the literals and constants passed here but would not be for a temporary string.
    auto answerData = [](const char* key, const char* text) {
        return [key, text](QXCvtContext* c) {
            QXCvtSetPropertyData(c, key, text, static_cast<uint32_t>(std::strlen(text)));
            reset(c);
        };
    };
    std::string imageRequest;
    // The handler notes what the job asked for and then answers in the same MissingImageURI
    // property, which now holds a local path instead of the requested one.
    host.script[QXCVT_REQUEST_MISSING_IMAGE] = [&](QXCvtContext* c) {
        // Each text returned points into the context's scratch buffer: copy it before the next call.
        imageRequest = propertyText(c, qxcvt::MissingImageURI);
        imageRequest += std::string(" ") + QXCvtGetPropertyInfo(c, qxcvt::MissingImage, "mimetype");
        imageRequest += std::string(" ") + QXCvtGetPropertyInfo(c, qxcvt::MissingImage, "image.width");
        imageRequest += std::string("x") + QXCvtGetPropertyInfo(c, qxcvt::MissingImage, "image.height");
        QXCvtSetPropertyStr(c, qxcvt::MissingImageURI, folder.file("missing.png").c_str());
        reset(c);
    };
    // The answer to a missing file is the path of a replacement; the handler does not read the
    // file.
    host.script[QXCVT_REQUEST_MISSING_FILE] = [&](QXCvtContext* c) {
        QXCvtSetPropertyStr(c, qxcvt::MissingFile, folder.file("data.txt").c_str());
        reset(c);
    };
    // Wraps the payload it was given, so the expected "{\rtf1 <b>html</b>}" shows that the text
    // travelled both ways.
    host.script[QXCVT_REQUEST_HTML2RTF] = [](QXCvtContext* c) {
        QXCvtSetPropertyStr(c, qxcvt::Html2Rtf, ("{\\rtf1 " + propertyText(c, qxcvt::Html2Rtf) + "}").c_str());
        reset(c);
    };
    host.script[QXCVT_REQUEST_HTML2WORDML] = answerData(qxcvt::Html2WordML, "<w:p/>");
    host.script[QXCVT_REQUEST_RTF2WORDML] = answerData(qxcvt::Rtf2WordML, "<w:r/>");
    host.script[QXCVT_REQUEST_WORDML2HTML] = answerData(qxcvt::WordML2Html, "<p/>");
    host.script[QXCVT_REQUEST_WORDML2RTF] = answerData(qxcvt::WordML2Rtf, "{\\rtf1}");
    host.script[QXCVT_REQUEST_HTML2UTF8] = answerData(qxcvt::HtmlML2UTF8, "plain html");
    host.script[QXCVT_REQUEST_RTF2UTF8] = answerData(qxcvt::Rtf2UTF8, "plain rtf");
    // The folder goes into the output property that the importer reads once its wait ends.
    host.script[QXCVT_REQUEST_RESOURCES_FOLDER] = [&](QXCvtContext* c) {
        QXCvtSetPropertyStr(c, qxcvt::OutputResourcesFilePath, folder.path().c_str());
        reset(c);
    };
    ASSERT_EQ(convert(context, host), QXCVT_RESULT_SUCCESS) << propertyText(context, qxcvt::Error);
    // The codes follow the order of the Requests list, so 0x7FFFFF04, the folder request, comes
    // last despite its low number.
    EXPECT_EQ(host.seen, (std::vector<int64_t>{0x7FFFFF03, 0x7FFFFF05, 0x7FFFFF06, 0x7FFFFF07, 0x7FFFFF08, 0x7FFFFF09,
                                               0x7FFFFF0A, 0x7FFFFF0B, 0x7FFFFF0C, 0x7FFFFF04}));
    EXPECT_EQ(imageRequest, "pics/missing.png image/png 16x8");
    // An image answer is the contents of the file the host named, whereas a file answer is the
    // path itself.
    const std::map<std::string, std::string> expected = {{"image", "PNGBYTES"},
                                                         {"file", folder.file("data.txt")},
                                                         {"html2rtf", "{\\rtf1 <b>html</b>}"},
                                                         {"html2wordml", "<w:p/>"},
                                                         {"rtf2wordml", "<w:r/>"},
                                                         {"wordml2html", "<p/>"},
                                                         {"wordml2rtf", "{\\rtf1}"},
                                                         {"html2utf8", "plain html"},
                                                         {"rtf2utf8", "plain rtf"},
                                                         {"folder", folder.path().string()}};
    for (const auto& [name, answer] : expected)
        EXPECT_EQ(propertyText(context, ("Answer." + name).c_str()), answer) << name;
    QXCvtContextRelease(context);
}

TEST_F(QXConverterTest, UnansweredRequestsGiveNothingBack) {
    QXCvtContext* context = makeContext(welcomeDocument(), folder.file("out.zvd"));
    QXCvtSetPropertyStr(context, qxcvt::InputFileFormat, "REQUESTS");
    // Only the image request has a handler below; the others go without an answer.
    QXCvtSetPropertyStr(context, "Requests", "image,file,html2rtf,rtf2wordml,folder");
    ScriptedHost host;
    // An image path of the wrong type is not taken.
    std::ofstream(folder.file("wrong.jpg")) << "JPEG";
    // The job asked for image/png, so a path ending in .jpg is turned down and the importer gets
    // null.
    host.script[QXCVT_REQUEST_MISSING_IMAGE] = [&](QXCvtContext* c) {
        QXCvtSetPropertyStr(c, qxcvt::MissingImageURI, folder.file("wrong.jpg").c_str());
        reset(c);
    };
    ASSERT_EQ(convert(context, host), QXCVT_RESULT_SUCCESS) << propertyText(context, qxcvt::Error);
    EXPECT_EQ(propertyText(context, "Answer.image"), "(none)");
    EXPECT_EQ(propertyText(context, "Answer.file"), "(none)");
    // The payload comes back unchanged.
    EXPECT_EQ(propertyText(context, "Answer.html2rtf"), "<b>html</b>");
    // The payload was the request's name, so getting the name back means nothing was converted.
    EXPECT_EQ(propertyText(context, "Answer.rtf2wordml"), "rtf2wordml");
    EXPECT_EQ(propertyText(context, "Answer.folder"), "(none)");
    QXCvtContextRelease(context);
}

// While a request is open, the only reply a job accepts is running. A host that writes a final
// result or an unrelated code makes the job fail, and the job does not take that code as its
// outcome.
TEST_F(QXConverterTest, RefusedRequestsFailTheJob) {
    struct Case {
        const char* name;
        int64_t reply;
    };
    for (const Case& test : {Case{"final result", QXCVT_RESULT_SUCCESS}, Case{"other code", QXCVT_RESULT_RESERVED}}) {
        QXCvtContext* context = makeContext(welcomeDocument(), folder.file("out.zvd"));
        QXCvtSetPropertyStr(context, qxcvt::InputFileFormat, "REQUESTS");
        QXCvtSetPropertyStr(context, "Requests", "file");
        ScriptedHost host;
        bool answered = false;
        host.script[QXCVT_REQUEST_MISSING_FILE] = [&](QXCvtContext* c) {
            answered = true;
            // Replies with the code under test where other handlers call reset.
            QXCvtSetPropertyInt(c, qxcvt::Result, test.reply);
        };
        // The loop below polls by hand, because Result can briefly show the handler's SUCCESS,
        // which must not be taken for the end of the job.
        QXCvtRun(context);
        int64_t result = 0;
        // Until the handler has run, the first test short-circuits. After that, only FAILED ends
        // the loop, so it waits past the reply until the job has noticed it and reported the
        // error.
        while (!answered || (result = QXCvtGetPropertyInt(context, qxcvt::Result, 0)) != QXCVT_RESULT_FAILED) {
            result = QXCvtGetPropertyInt(context, qxcvt::Result, 0);
            if (result == QXCVT_REQUEST_MISSING_FILE)
                host.script[QXCVT_REQUEST_MISSING_FILE](context);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // The error names the condition the job checks after its wait: Result must be running
        // again.
        EXPECT_EQ(propertyText(context, qxcvt::Error),
                  "EXCEPTION: InvalidArgumentException: Invalid parameter not satisfying: "
                  "propertyInt(QXCvtPrResult) == QXCVT_RESULT_RUNNING")
            << test.name;
        QXCvtContextRelease(context);
    }
}

TEST_F(QXConverterTest, AJobWaitingForAnAnswerCanBeCancelled) {
    // The test owns this job and uses the class directly, because it needs terminate and
    // isRunning; the release at the end matches this alloc.
    QXConverter* job = QXConverter::alloc()->init();
    job->setPropertyString(qxcvt::ResourcesFilePath, converterResources().c_str());
    job->setPropertyString(qxcvt::InputFilePath, welcomeDocument().c_str());
    job->setPropertyString(qxcvt::InputFileFormat, "REQUESTS");
    job->setPropertyString(qxcvt::OutputFilePath, folder.file("out.zvd").c_str());
    job->setPropertyString("Requests", "html2rtf");
    job->performInThread(CL_SELECTOR(QXConverter::run));
    // Waits until the request is posted, so that the cancel reaches a job that is really waiting
    // for an answer.
    while (job->propertyInt(qxcvt::Result, 0) != QXCVT_REQUEST_HTML2RTF)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    job->terminate();
    // The job stops on its own thread, so its result is read only after it no longer runs.
    while (job->isRunning())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(job->propertyInt(qxcvt::Result, 0), QXCVT_RESULT_FAILED);
    EXPECT_STREQ(job->propertyString(qxcvt::Error)->UTF8String(), "The conversion was cancelled");
    // The worker is let go before the job's last reference.
    job->endWorker();
    job->release();
}

namespace {

// A job that notes on which thread it went.
class EndingConverter : public QXConverter {
public:
    // Lives outside the job, because the test reads it after the job is gone.
    struct End {
        std::atomic<bool> ended = false;
        std::thread::id on;
    };
    // The pointer is set before init, so dealloc never finds it null, however early the object
    // ends.
    static EndingConverter* make(End& end) {
        auto* job = new EndingConverter();
        job->_end = &end;
        return static_cast<EndingConverter*>(job->init());
    }
    void dealloc() override {
        // The thread id is written before the atomic flag: whoever sees the flag set can read the
        // id without a race. Both come before the base dealloc, after which the object must not be
        // used.
        _end->on = std::this_thread::get_id();
        _end->ended = true;
        QXConverter::dealloc();
    }

private:
    End* _end = nullptr;
};

} // namespace

// Once a job has reported and its host lets go of its worker, nothing of the job is left on that thread: the
// host's last release ends the job then and there, whether the run failed or succeeded.
TEST_F(QXConverterTest, AReportedJobEndsWithItsHostsLastRelease) {
    // Has the native extension but is no zip package, so this input covers a job that fails.
    std::ofstream(folder.file("damaged.zvd")) << "not a package";
    for (const std::string& input : {folder.file("damaged.zvd"), welcomeDocument()}) {
        // Whether a worker still holds the job depends on timing, so each input runs ten times.
        for (int run = 0; run < 10; ++run) {
            SCOPED_TRACE(input + " run " + std::to_string(run));
            EndingConverter::End end;
            EndingConverter* job = EndingConverter::make(end);
            job->setPropertyString(qxcvt::ResourcesFilePath, converterResources().c_str());
            job->setPropertyString(qxcvt::InputFilePath, input.c_str());
            job->setPropertyString(qxcvt::OutputFilePath, folder.file("out.zvd").c_str());
            {
                // Closes the pool before the wait, so that objects autoreleased while starting the
                // job cannot keep it alive on this thread.
                cvt::PoolScope pool;
                ASSERT_EQ(job->performInThread(CL_SELECTOR(QXConverter::run)), 0);
            }
            int64_t result;
            // These conversions ask the host nothing, so any value but running is final.
            while ((result = job->propertyInt(qxcvt::Result, 0)) == QXCVT_RESULT_RUNNING)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            EXPECT_EQ(result, input == welcomeDocument() ? QXCVT_RESULT_SUCCESS : QXCVT_RESULT_FAILED);
            // Result can be final while the worker is still winding down. Ending the worker first
            // makes the release below the last one.
            job->endWorker();
            job->release();
            EXPECT_TRUE(end.ended) << "the job outlived its host's last release";
            // The job must end on the thread of this test, not on its worker.
            EXPECT_EQ(end.on, std::this_thread::get_id());
        }
    }
}

namespace {

// A job whose worker thread cannot be made.
class ThreadlessConverter : public QXConverter {
public:
    static ThreadlessConverter* make() {
        return static_cast<ThreadlessConverter*>((new ThreadlessConverter())->init());
    }

protected:
    // Stands in for a failure to create the thread; the rest of performInThread runs as usual.
    CLThread* _detachWorker(CLSelector) override { return nullptr; }
};

} // namespace

TEST_F(QXConverterTest, AJobWithoutAThreadEndsWithAnError) {
    ThreadlessConverter* job = ThreadlessConverter::make();
    // The start itself still returns 0. The failure is reported where a host looks for it, in
    // Result and Error.
    EXPECT_EQ(job->performInThread(CL_SELECTOR(QXConverter::run)), 0);
    EXPECT_FALSE(job->isRunning());
    EXPECT_EQ(job->propertyInt(qxcvt::Result, 0), QXCVT_RESULT_FAILED);
    EXPECT_STREQ(job->propertyString(qxcvt::Error)->UTF8String(), "Could not start the conversion thread");
    // Nothing is left running: the job may be started again.
    EXPECT_EQ(raisedText([&] { job->performInThread(CL_SELECTOR(QXConverter::run)); }), "");
    job->release();
}

TEST_F(QXConverterTest, RequestsOutsideARunningJobAreRefused) {
    QXConverter* job = QXConverter::alloc()->init()->autorelease();
    // Without a worker thread, nobody could wait for the answer, so the call raises at once and
    // does not block.
    EXPECT_EQ(raisedText([&] { job->askMissingFile("x"); }), invalidArgument("_running && _thread"));
    EXPECT_EQ(raisedText([&] { job->Rtf2WordML(nullptr); }), invalidArgument("_running && _thread && rtf"));
}

TEST_F(QXConverterTest, WarningsAreTranslatedWithTheirOwnValues) {
    // The translation swaps the values: %2$s takes "100%" and %1$d takes 3, which gives "100% in
    // branch 3n", the "n" being what remains of %n.
    std::ofstream(folder.file("more.strings")) << "\"Branch %d has %s\" = \"%2$s in branch %1$d%n\";\n";
    QXCvtContext* context = makeContext(welcomeDocument(), folder.file("out.zvd"));
    QXCvtSetPropertyStr(context, qxcvt::InputFileFormat, "REQUESTS");
    QXCvtSetPropertyStr(context, qxcvt::LocalizableStringsFilePath, folder.file("more.strings").c_str());
    // This second table does not exist; the job must still succeed and use the first.
    QXCvtSetPropertyStr(context, qxcvt::AnotherLocalizableStringsFilePath, folder.file("absent.strings").c_str());
    QXCvtSetPropertyStr(context, "Requests", "warn");
    ScriptedHost host;
    ASSERT_EQ(convert(context, host), QXCVT_RESULT_SUCCESS) << propertyText(context, qxcvt::Error);
    // Stops the test here if a warning is lost, since the checks below read by index.
    ASSERT_EQ(QXCvtGetPropertyCount(context, qxcvt::Warnings), 2);
    // The format's translation from the bundled table, filled with the warning's value.
    EXPECT_STREQ(QXCvtGetPropertyStrWithIndex(context, qxcvt::Warnings, 0, nullptr), "The file a.png was not found");
    // A translation's conversions take the values by position and the text is never a printf format:
    // the value's "%" stays and "%n" writes nothing.
    EXPECT_STREQ(QXCvtGetPropertyStrWithIndex(context, qxcvt::Warnings, 1, nullptr), "100% in branch 3n");
    QXCvtContextRelease(context);
}

// Converts two different packages one after the other and then at the same time. Any state the
// jobs shared by mistake would show up as a difference between the outputs.
TEST_F(QXConverterTest, TwoJobsAtOnceMatchOneAfterTheOther) {
    std::filesystem::copy_file(welcomeDocument(), folder.file("a.zvd"));
    std::filesystem::copy_file(converterResources() + "/zvd/template.zvd", folder.file("b.zvd"));
    auto runBoth = [&](bool together, const std::string& suffix) {
        QXCvtContext* a = makeContext(folder.file("a.zvd"), folder.file("a" + suffix));
        QXCvtContext* b = makeContext(folder.file("b.zvd"), folder.file("b" + suffix));
        ScriptedHost hostA, hostB;
        // Both jobs are started before either is waited for, so they can overlap; the other branch
        // finishes the first before it starts the second.
        if (together) {
            ASSERT_EQ(QXCvtRun(a), QXCVT_OK);
            ASSERT_EQ(QXCvtRun(b), QXCVT_OK);
            EXPECT_EQ(hostA.run(a), QXCVT_RESULT_SUCCESS);
            EXPECT_EQ(hostB.run(b), QXCVT_RESULT_SUCCESS);
        } else {
            EXPECT_EQ(convert(a, hostA), QXCVT_RESULT_SUCCESS);
            EXPECT_EQ(convert(b, hostB), QXCVT_RESULT_SUCCESS);
        }
        QXCvtContextRelease(a);
        QXCvtContextRelease(b);
    };
    runBoth(false, "-serial.zvd");
    runBoth(true, "-together.zvd");
    for (const char* name : {"a", "b"}) {
        const std::string serial = folder.file(std::string(name) + "-serial.zvd");
        const std::string together = folder.file(std::string(name) + "-together.zvd");
        // Compares the unpacked contents of all entries and not the archive files, so details such
        // as entry times do not matter.
        EXPECT_EQ(commandOutput("unzip -p " + shellQuoted(serial)), commandOutput("unzip -p " + shellQuoted(together)))
            << name;
    }
}
