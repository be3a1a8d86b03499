#pragma once

#include "core/CLObject.h"
#include "core/CLStringConst.h"
#include "core/cl_string.h"

#include <atomic>
#include <cstdint>

class CLArray;
class CLData;
class CLFileWrapper;
class CLLock;
class CLMutableArray;
class CLMutableDictionary;
class CLThread;
class CLZipFileWrapper;
class MMDocument;
class QXPackager;

extern const CLStringConst QXConverterException;

// States and host requests held in "QXCvt_Result".
constexpr int64_t QXCVT_RESULT_SUCCESS = 0;
constexpr int64_t QXCVT_RESULT_FAILED = -1;
constexpr int64_t QXCVT_RESULT_RUNNING = 0x7FFFFF01;
constexpr int64_t QXCVT_RESULT_RESERVED = 0x7FFFFF02;
constexpr int64_t QXCVT_REQUEST_MISSING_IMAGE = 0x7FFFFF03;
constexpr int64_t QXCVT_REQUEST_RESOURCES_FOLDER = 0x7FFFFF04;
constexpr int64_t QXCVT_REQUEST_MISSING_FILE = 0x7FFFFF05;
constexpr int64_t QXCVT_REQUEST_HTML2RTF = 0x7FFFFF06;
constexpr int64_t QXCVT_REQUEST_HTML2WORDML = 0x7FFFFF07;
constexpr int64_t QXCVT_REQUEST_RTF2WORDML = 0x7FFFFF08;
constexpr int64_t QXCVT_REQUEST_WORDML2HTML = 0x7FFFFF09;
constexpr int64_t QXCVT_REQUEST_WORDML2RTF = 0x7FFFFF0A;
constexpr int64_t QXCVT_REQUEST_HTML2UTF8 = 0x7FFFFF0B;
constexpr int64_t QXCVT_REQUEST_RTF2UTF8 = 0x7FFFFF0C;

// Property keys of a job.
namespace qxcvt {
inline constexpr const char Result[] = "QXCvt_Result";
inline constexpr const char Status[] = "QXCvt_Status";
inline constexpr const char Progress[] = "QXCvt_Progress";
inline constexpr const char Error[] = "QXCvt_Error";
inline constexpr const char Warnings[] = "QXCvt_Warnings";
inline constexpr const char ResourcesFilePath[] = "ResourcesFilePath";
inline constexpr const char LocalizableStringsFilePath[] = "LocalizableStringsFilePath";
inline constexpr const char AnotherLocalizableStringsFilePath[] = "AnotherLocalizableStringsFilePath";
inline constexpr const char InputFilePath[] = "InputFilePath";
inline constexpr const char InputFileFormat[] = "InputFileFormat";
inline constexpr const char OutputFilePath[] = "OutputFilePath";
inline constexpr const char OutputFileFormat[] = "OutputFileFormat";
inline constexpr const char TemplateFilePath[] = "TemplateFilePath";
inline constexpr const char TemplateFileFormat[] = "TemplateFileFormat";
inline constexpr const char MissingImageURI[] = "MissingImageURI";
inline constexpr const char MissingImage[] = "MissingImage";
inline constexpr const char OutputResourcesFilePath[] = "OutputResourcesFilePath";
inline constexpr const char MissingFile[] = "MissingFile";
inline constexpr const char Html2Rtf[] = "Html2Rtf";
inline constexpr const char Html2WordML[] = "Html2WordML";
inline constexpr const char Rtf2WordML[] = "Rtf2WordML";
inline constexpr const char WordML2Html[] = "WordML2Html";
inline constexpr const char WordML2Rtf[] = "WordML2Rtf";
inline constexpr const char HtmlML2UTF8[] = "HtmlML2UTF8";
inline constexpr const char Rtf2UTF8[] = "Rtf2UTF8";
} // namespace qxcvt

// One conversion job: a property dictionary filled by the host, a worker thread that reads the input
// through its packager into a working native document and writes the output from it, and requests to
// the host while it runs. Every property access on either side takes the job's lock.
class QXConverter : public CLObject {
public:
    static QXConverter* alloc();

    QXConverter* init() override;
    void dealloc() override;
    QXConverter* retain() override;
    QXConverter* autorelease() override;

    virtual long prepare(CLObject* unused = nullptr);
    virtual long run(CLObject* unused = nullptr);
    // Starts `prepare` or `run` on a new worker thread.
    virtual long performInThread(CLSelector selector);
    // Lets go of the last run's worker thread, whose start record holds the job: a host calls this before its
    // last release of the job. A run that has reported is first waited for until its thread has ended, so nothing
    // of the job is freed on that thread afterwards; a running one keeps itself and the job alive until it ends.
    void endWorker();
    // Asks the running job to stop: a pending or later host request fails the job.
    virtual void terminate();
    virtual bool isRunning();
    virtual CLLock* lock();
    virtual CLLock* propertiesLock();
    virtual CLMutableDictionary* properties();

    void setPropertyString(cl_string key, cl_string value);
    void setPropertyInt(cl_string key, int32_t value);
    void setPropertyData(cl_string key, CLData* data);
    void setPropertyFile(cl_string key, CLFileWrapper* file);
    void removeProperty(cl_string key);
    CLString* propertyStringDefault(cl_string key, cl_string defaultValue);
    CLString* propertyString(cl_string key);
    int32_t propertyInt(cl_string key, int32_t defaultValue);
    CLArray* propertyArray(cl_string key);
    CLMutableArray* propertyMutableArray(cl_string key);
    CLData* propertyData(cl_string key);
    CLFileWrapper* propertyFile(cl_string key);
    void setStatusText(cl_string format, ...);
    // Appends a warning, translated by the localisations when they hold the message or its format.
    void addWarning(cl_string format, ...);
    CLString* inputFilePath();
    CLString* outputFilePath();

    // Requests to the host; callable on the worker while the job runs.
    CLFileWrapper* askMissingImage(cl_string uri, cl_string mimetype, int width, int height);
    CLString* askMissingFile(cl_string path);
    CLString* Html2Rtf(cl_string html);
    CLData* Html2WordML(CLData* data);
    CLData* Rtf2WordML(CLData* data);
    CLData* WordML2Html(CLData* data);
    CLData* WordML2Rtf(CLData* data);
    CLData* HTML2UTF8String(CLData* data);
    CLData* RTF2UTF8String(CLData* data);
    // The text of a text note in whichever form the package stores it (cvt::textNoteContent): the host's plain
    // text, else the converter's own reading as attributed text; null when neither gives any.
    CLObject* noteText(CLFileWrapper* package, cl_string target);
    int askConfirmation(cl_string, cl_string, cl_string, cl_string, cl_string, int);

    MMDocument* document() { return _document; }
    QXPackager* inputPackager() { return _input; }
    QXPackager* outputPackager() { return _output; }
    QXPackager* templatePackager() { return _template; }
    CLZipFileWrapper* resources() { return _resources; }
    // The merged translations of the resources and the job's string files.
    CLMutableDictionary* localizedStrings() { return _localisations; }

protected:
    QXConverter() = default;

    // Starts the worker thread on the selector; null or not running when no thread could be made.
    virtual CLThread* _detachWorker(CLSelector selector);
    virtual long do_prepare();
    virtual long do_run();
    virtual void do_cleanup();

private:
    long _call_safe(long (QXConverter::*operation)());
    QXPackager* _initPackagePathFormatRequiredLoad(cl_string pathKey, cl_string formatKey, bool required, bool load);
    // Writes the payload, sets the request code, waits for the host and checks its reset.
    void _request(int64_t code, cl_string key, CLObject* payload, bool argumentGiven = true,
                  const char* condition = "_running && _thread", cl_string key2 = nullptr,
                  CLObject* payload2 = nullptr);
    int64_t _propertyInt64(cl_string key, int64_t defaultValue);
    void _setPropertyObject(cl_string key, CLObject* value);
    CLObject* _propertyObject(cl_string key);
    void _mergeLocalisations(CLData* data);

    CLMutableDictionary* _properties = nullptr;
    CLLock* _lock = nullptr;
    CLThread* _thread = nullptr;
    // The last run's worker thread, held until `endWorker`.
    CLThread* _worker = nullptr;
    std::atomic<bool> _terminate = false;
    bool _running = false;
    MMDocument* _document = nullptr;
    QXPackager* _input = nullptr;
    QXPackager* _output = nullptr;
    QXPackager* _template = nullptr;
    CLZipFileWrapper* _resources = nullptr;
    CLMutableDictionary* _localisations = nullptr;
};
