/*
 * Runs one document conversion as a job that talks to its host through a single property
 * dictionary under one lock. performInThread marks the job as running and starts the worker;
 * prepare and run both go through _call_safe, which turns exceptions into an error text and
 * publishes the final result. A run loads the packagers, imports the input into a working document
 * made from a blank template, exports from it and writes the output. When the worker needs
 * something from the host, it stores a question, puts a request code in the result property and
 * polls until the host sets the running code again.
 */
#include "converter/QXConverter.h"

#include "converter/CVTUtilities.h"
#include "converter/MMDocument.h"
#include "converter/QXPackager.h"
#include "core/CLArray.h"
#include "core/CLAssertionHandler.h"
#include "core/CLAttributedString.h"
#include "core/CLData.h"
#include "core/CLException.h"
#include "core/CLFileManager.h"
#include "core/CLFileWrapper.h"
#include "core/CLLock.h"
#include "core/CLMutableArray.h"
#include "core/CLMutableData.h"
#include "core/CLMutableDictionary.h"
#include "core/CLNumber.h"
#include "core/CLPropertyListSerialization.h"
#include "core/CLString.h"
#include "core/CLThread.h"
#include "core/CLZipFileWrapper.h"
#include "core/HSImageUtility.h"
#include "core/StLock.h"
#include "core/cl_exception.h"

#include <cstdlib>
#include <exception>

// Marks failures whose reason is already worded for the host: _call_safe passes that reason on
// unchanged, while other exceptions get an "EXCEPTION: " prefix.
const CLStringConst QXConverterException{"ConverterException"};

namespace {

const char RunningCheck[] = "propertyInt(QXCvtPrResult) == QXCVT_RESULT_RUNNING";

CLString* key(cl_string value) {
    return CLString::stringWithCString(cvt::text(value));
}

} // namespace

QXConverter* QXConverter::alloc() {
    return new QXConverter();
}

QXConverter* QXConverter::init() {
    // The lock must be re-entrant: performInThread, _request and addWarning hold it while calling
    // methods that take it again.
    CLObject::init();
    // Made here rather than on first use, so host and worker never race to make them.
    _lock = CLLock::alloc()->init();
    _properties = CLMutableDictionary::alloc()->init();
    return this;
}

// _call_safe keeps a reference to the job during a run, so reaching this point while running means
// the reference count was broken elsewhere.
void QXConverter::dealloc() {
    CL_PARAMETER_ASSERT(!_running, "!_running");
    do_cleanup();
    CLRelease(_properties);
    CLRelease(_lock);
    CLObject::dealloc();
}

QXConverter* QXConverter::retain() {
    CLObject::retain();
    return this;
}

QXConverter* QXConverter::autorelease() {
    CLObject::autorelease();
    return this;
}

CLLock* QXConverter::lock() {
    return _lock;
}

// Always the lock: a host reading the result as the worker finishes must not race with it.
CLLock* QXConverter::propertiesLock() {
    return _lock;
}

// Gives out the live dictionary, not a copy, so a caller has to hold propertiesLock while reading
// or changing it directly.
CLMutableDictionary* QXConverter::properties() {
    return _properties;
}

// Only raises a flag, which is looked at while _request waits for the host. A conversion that asks
// nothing runs to its end, and performInThread clears the flag, so a call made before the start
// has no effect on that run.
void QXConverter::terminate() {
    _terminate = true;
}

bool QXConverter::isRunning() {
    StLock guard(_lock);
    return _running;
}

void QXConverter::endWorker() {
    CLThread* worker;
    bool running;
    {
        // The pointer is taken and cleared under the lock, so two callers can't both join and
        // release the same thread.
        StLock guard(_lock);
        worker = _worker;
        _worker = nullptr;
        running = _running;
    }
    if (!worker)
        return;
    // Only a worker that has already reported is joined. performInThread may hold the lock during
    // this join, which doesn't block: _call_safe doesn't take the lock again after clearing
    // _running.
    if (!running)
        worker->join();
    worker->release();
}

// Returns 0 whether or not the thread started. A host learns of a failed start from the error and
// result properties.
long QXConverter::performInThread(CLSelector selector) {
    StLock guard(_lock);
    CL_PARAMETER_ASSERT(!_running, "!_running");
    endWorker();
    // The running state and result are set before the thread exists, so a host that polls right
    // after this call can't mistake the previous run's result for the new one.
    _running = true;
    _terminate = false;
    _setPropertyObject(qxcvt::Result, CLNumber::numberWithLongLong(QXCVT_RESULT_RUNNING));
    CLThread* thread = _detachWorker(selector);
    // The worker cannot finish while this lock is held, so a thread that is not running never started.
    if (!thread || !thread->isRunning()) {
        _running = false;
        _setPropertyObject(qxcvt::Error, CLString::stringWithCString("Could not start the conversion thread"));
        _setPropertyObject(qxcvt::Result, CLNumber::numberWithLongLong(QXCVT_RESULT_FAILED));
        return 0;
    }
    // Not retained: _request only tests it for null to know that a worker exists, and _call_safe
    // clears it at the end. _worker below is the owning reference that endWorker gives back.
    _thread = thread;
    _worker = static_cast<CLThread*>(thread->retain());
    return 0;
}

CLThread* QXConverter::_detachWorker(CLSelector selector) {
    return CLThread::detachNewThreadWithTargetSelector(this, selector, nullptr);
}

// The unused argument gives the method the shape of a thread entry point, so its selector can be
// handed to performInThread.
long QXConverter::prepare(CLObject*) {
    return _call_safe(&QXConverter::do_prepare);
}

long QXConverter::run(CLObject*) {
    return _call_safe(&QXConverter::do_run);
}

// Shared frame of prepare and run: marks the job as running, runs the operation, turns whatever it
// throws into an error text and QXCVT_RESULT_FAILED, then publishes the result. No exception of
// the operation leaves the thread through here.
long QXConverter::_call_safe(long (QXConverter::*operation)()) {
    retain();
    long result = QXCVT_RESULT_FAILED;
    {
        // This pool ends before the result is published, so the temporary objects of the run are
        // let go before the host can see that the job has finished.
        cvt::PoolScope pool;
        {
            // On a worker thread this waits until performInThread has let go of the lock, by which
            // time _thread and _worker are set. A direct call of run on the host's own thread
            // leaves _thread null, so a host request made during it fails its assertion.
            StLock guard(_lock);
            _running = true;
        }
        try {
            result = (this->*operation)();
        } catch (const cl_exception& exception) {
            CLException* e = exception.exception();
            // For example, an unknown input format reports its plain "File format ... is not
            // supported" text, while a failed assertion of another exception name is reported with
            // the prefix.
            if (e && e->name() && e->name()->isEqualToString(QXConverterException))
                setPropertyString(qxcvt::Error, e->reason());
            else
                setPropertyString(qxcvt::Error, CLString::stringWithFormat("EXCEPTION: %s", exception.what()));
            result = QXCVT_RESULT_FAILED;
        } catch (const std::exception& exception) {
            setPropertyString(qxcvt::Error, CLString::stringWithFormat("EXCEPTION: %s", exception.what()));
            result = QXCVT_RESULT_FAILED;
        } catch (...) {
            setPropertyString(qxcvt::Error, "SYSTEM EXCEPTION");
            result = QXCVT_RESULT_FAILED;
        }
    }
    {
        cvt::PoolScope pool;
        // Clearing _running and storing the result happen in one hold of the lock, so a host that
        // reads a final result also finds isRunning false.
        StLock guard(_lock);
        _running = false;
        _thread = nullptr;
        _setPropertyObject(qxcvt::Result, CLNumber::numberWithLongLong(result));
    }
    // Released outside the lock: this may be the last reference, and the lock goes with the job.
    release();
    return result;
}

// Runs at the start of each preparation, after a successful run and on deallocation, so each
// pointer has to be null after its CLRelease. After a failed run the packagers and document stay
// until the next preparation or the deallocation.
void QXConverter::do_cleanup() {
    CLRelease(_document);
    CLRelease(_input);
    CLRelease(_output);
    CLRelease(_template);
    CLRelease(_resources);
    CLRelease(_localisations);
}

// Adds to what is already merged, and a later file replaces equal keys of an earlier one. Missing
// data and property lists that are not dictionaries are ignored.
void QXConverter::_mergeLocalisations(CLData* data) {
    if (!data)
        return;
    CLObject* list = CLPropertyListSerialization::propertyListFromDataMutabilityOptionFormatErrorDescription(
        data, 0, nullptr, nullptr);
    if (auto* dictionary = dynamic_cast<CLDictionary*>(list))
        _localisations->addEntriesFromDictionary(dictionary);
}

// Builds everything a run needs and raises on the first thing missing. The resources come first
// because the translations and the blank document are read from them; the packagers come before
// the document so that an unsupported format fails before any conversion work.
long QXConverter::do_prepare() {
    cvt::PoolScope pool;
    setStatusText("preparing");
    do_cleanup();

    CLString* resourcesPath = propertyString(qxcvt::ResourcesFilePath);
    if (!resourcesPath || !CLFileManager::defaultManager()->fileExistsAtPath(resourcesPath))
        CLException::raiseFormat(QXConverterException, "Required property %s is missing", qxcvt::ResourcesFilePath);
    _resources = CLZipFileWrapper::alloc()->initWithPath(resourcesPath);
    CL_PARAMETER_ASSERT(_resources, "_resources");

    _localisations = CLMutableDictionary::alloc()->init();
    if (CLFileWrapper* strings = _resources->lookupFilename("Localizable.strings"))
        _mergeLocalisations(strings->regularFileContents());
    // The order decides which translation wins: the second file overrides the first, and both
    // override the strings of the resources.
    for (const char* name : {qxcvt::LocalizableStringsFilePath, qxcvt::AnotherLocalizableStringsFilePath}) {
        CLString* path = propertyString(name);
        if (path && CLFileManager::defaultManager()->fileExistsAtPath(path)) {
            try {
                _mergeLocalisations(CLData::dataWithContentsOfFile(path));
            } catch (const cl_exception&) {
                // An unreadable translation file is skipped.
            }
        }
    }

    // The input and the template are read now. The output packager is only created, since its file
    // is the one to be written, and a missing template path leaves _template null.
    _input = _initPackagePathFormatRequiredLoad(qxcvt::InputFilePath, qxcvt::InputFileFormat, true, true);
    _output = _initPackagePathFormatRequiredLoad(qxcvt::OutputFilePath, qxcvt::OutputFileFormat, true, false);
    _template = _initPackagePathFormatRequiredLoad(qxcvt::TemplateFilePath, qxcvt::TemplateFileFormat, false, true);
    if (!_input->canConvertToDocument())
        CLException::raiseFormat(QXConverterException, "Could not import from %s format",
                                 cvt::text(_input->fileFormat()));
    if (!_output->canConvertFromDocumentUsingTemplate(_template))
        CLException::raiseFormat(QXConverterException, "Could not export to %s format",
                                 cvt::text(_output->fileFormat()));

    _document = static_cast<MMDocument*>(MMDocument::alloc()->initWithFormatConverter(nullptr, this));
    CLFileWrapper* blank = _resources->lookupFileWrapperAtPath("zvd/template.zvd");
    if (!blank)
        blank = _resources->lookupFileWrapperAtPath("qxd/template.qxd");
    if (!blank)
        CLException::raiseFormat(QXConverterException, "Could not find essential resources");
    // The template inside the resources archive is itself an archive, so its bytes are opened as a
    // second zip wrapper, which becomes the content of the working document.
    CLZipFileWrapper* file = CLZipFileWrapper::alloc()->initWithData(blank->regularFileContents());
    CL_PARAMETER_ASSERT(file, "file");
    file->setPreferredFilename("blank");
    _document->setFileWrapper(file);
    file->release();
    return 0;
}

// Finds the packager for a path and format property and, if asked, loads the file. The caller owns
// the returned reference, which do_cleanup releases. Null comes back only when an optional path is
// absent; an optional path that is present but empty still raises.
QXPackager* QXConverter::_initPackagePathFormatRequiredLoad(cl_string pathKey, cl_string formatKey, bool required,
                                                            bool load) {
    CLString* path = propertyString(pathKey);
    CLString* format = propertyString(formatKey);
    if (!path && !required)
        return nullptr;
    if (!path || path->length() == 0)
        CLException::raiseFormat(QXConverterException, "Required property %s is missing", cvt::text(pathKey));
    // Without a stated format the extension decides: "plan.docx" gives "DOCX". A stated format is
    // used as written, without changing its case, and a path without an extension raises an error
    // naming the format key.
    if (!format || format->length() == 0)
        format = path->pathExtension()->uppercaseString();
    if (!format || format->length() == 0)
        CLException::raiseFormat(QXConverterException, "Required property %s is missing", cvt::text(formatKey));
    QXPackager* packager = QXPackager::packagerWithFormatConverter(format, this);
    if (!packager)
        CLException::raiseFormat(QXConverterException, "File format %s is not supported", cvt::text(format));
    if (load)
        packager->readFromFile(path);
    // Keeps the packager alive beyond the autorelease pool of do_prepare.
    return packager->retain();
}

// Prepares by itself, so a host need not call prepare first; doing so only means the work is done
// again. Progress moves through fixed marks: 5 before the import, 20 after it, 80 after the export
// and 100 once the file is written.
long QXConverter::do_run() {
    cvt::PoolScope pool;
    do_prepare();
    setPropertyInt(qxcvt::Progress, 0);
    CLFileWrapper* input = _input->fileWrapper();
    setStatusText("Reading %s", input ? cvt::text(input->filename()) : "");
    setPropertyInt(qxcvt::Progress, 5);
    _input->convertToDocument(_document);
    setPropertyInt(qxcvt::Progress, 20);
    setStatusText("Converting to %s", cvt::text(_output->fileFormat()));
    _output->convertFromDocumentUsingTemplate(_document, _template);
    setPropertyInt(qxcvt::Progress, 80);
    CLString* outputPath = propertyString(qxcvt::OutputFilePath);
    CL_PARAMETER_ASSERT(outputPath, "outputFilepath");
    setStatusText("Writing %s", cvt::text(outputPath));
    _output->writeToFile(outputPath);
    setPropertyInt(qxcvt::Progress, 100);
    setStatusText("Done");
    // Reached only on success, after which document() and the packager getters return null.
    do_cleanup();
    return 0;
}

// Property access.

void QXConverter::_setPropertyObject(cl_string name, CLObject* value) {
    // A null value removes the entry, so a property is either absent or holds an object. The
    // setters and removeProperty all end here.
    StLock guard(propertiesLock());
    if (value)
        _properties->setObjectForKey(value, key(name));
    else
        _properties->removeObjectForKey(key(name));
}

CLObject* QXConverter::_propertyObject(cl_string name) {
    StLock guard(propertiesLock());
    CLObject* value = _properties->objectForKey(key(name));
    // The host may replace the value at once: the caller gets its own reference in its pool.
    return value ? value->retain()->autorelease() : nullptr;
}

void QXConverter::setPropertyString(cl_string name, cl_string value) {
    _setPropertyObject(name, value.isNull() ? nullptr : CLString::stringWithString(value));
}

void QXConverter::setPropertyInt(cl_string name, int32_t value) {
    _setPropertyObject(name, CLNumber::numberWithLongLong(value));
}

void QXConverter::setPropertyData(cl_string name, CLData* data) {
    CL_PARAMETER_ASSERT(!cvt::isEmpty(name), "name");
    _setPropertyObject(name, data);
}

void QXConverter::setPropertyFile(cl_string name, CLFileWrapper* file) {
    _setPropertyObject(name, file);
}

void QXConverter::removeProperty(cl_string name) {
    _setPropertyObject(name, nullptr);
}

// Reads a property as text whatever its type: an array gives its last element, so one holding "a"
// and "b" gives "b", and other objects give their description. The default covers an absent
// property and an empty array, and an empty default counts as null.
CLString* QXConverter::propertyStringDefault(cl_string name, cl_string defaultValue) {
    CLString* fallback = cvt::isEmpty(defaultValue) ? nullptr : defaultValue.clString();
    CLObject* value = _propertyObject(name);
    if (!value)
        return fallback;
    if (auto* array = dynamic_cast<CLArray*>(value)) {
        CLObject* last = array->lastObject();
        if (!last)
            return fallback;
        value = last;
    }
    if (auto* string = dynamic_cast<CLString*>(value))
        return string;
    return value->description();
}

CLString* QXConverter::propertyString(cl_string name) {
    return propertyStringDefault(name, nullptr);
}

// The default applies only to an absent property. A value that isn't a number is parsed from its
// description, so text without leading digits gives 0 rather than the default.
int64_t QXConverter::_propertyInt64(cl_string name, int64_t defaultValue) {
    CLObject* value = _propertyObject(name);
    if (!value)
        return defaultValue;
    if (auto* number = dynamic_cast<CLNumber*>(value))
        return number->longLongValue();
    return std::atoll(cvt::text(value->description()));
}

int32_t QXConverter::propertyInt(cl_string name, int32_t defaultValue) {
    CLObject* value = _propertyObject(name);
    if (!value)
        return defaultValue;
    if (auto* number = dynamic_cast<CLNumber*>(value))
        return number->intValue();
    return std::atoi(cvt::text(value->description()));
}

// A single value comes back as an array of one, turned into text if it isn't a string. Elements of
// a stored array are returned as they are, without conversion.
CLArray* QXConverter::propertyArray(cl_string name) {
    CLObject* value = _propertyObject(name);
    if (!value)
        return nullptr;
    if (auto* array = dynamic_cast<CLArray*>(value))
        return array;
    if (dynamic_cast<CLString*>(value))
        return CLArray::arrayWithObject(value);
    return CLArray::arrayWithObject(value->description());
}

// Returns the array held in the dictionary, so additions show up in the property at once. An
// absent, single or immutable value is first replaced by a mutable array with the same content.
// Callers keep the lock while changing the array, as addWarning does.
CLMutableArray* QXConverter::propertyMutableArray(cl_string name) {
    StLock guard(propertiesLock());
    if (auto* array = dynamic_cast<CLMutableArray*>(_properties->objectForKey(key(name))))
        return array;
    CLArray* array = propertyArray(name);
    CLMutableArray* result = array ? CLMutableArray::arrayWithArray(array) : CLMutableArray::arrayWithCapacity(0);
    _properties->setObjectForKey(result, key(name));
    return result;
}

CLData* QXConverter::propertyData(cl_string name) {
    CL_PARAMETER_ASSERT(!cvt::isEmpty(name), "name");
    CLObject* value = _propertyObject(name);
    // Both forms a host may store are accepted, raw data or a file wrapper. Other types, text
    // included, give null.
    if (auto* data = dynamic_cast<CLData*>(value))
        return data;
    if (auto* file = dynamic_cast<CLFileWrapper*>(value))
        return file->regularFileContents();
    return nullptr;
}

CLFileWrapper* QXConverter::propertyFile(cl_string name) {
    CL_PARAMETER_ASSERT(!cvt::isEmpty(name), "name");
    // Held across the read and the write below, so a value the host stores in between can't be
    // overwritten by the wrapper of the older data.
    StLock guard(propertiesLock());
    CLObject* value = _propertyObject(name);
    if (auto* file = dynamic_cast<CLFileWrapper*>(value))
        return file;
    if (auto* data = dynamic_cast<CLData*>(value)) {
        CLFileWrapper* file = CLFileWrapper::alloc()->initRegularFileWithContents(data)->autorelease();
        // The wrapper replaces the raw data, so later calls return the same object along with
        // metadata set on it.
        _setPropertyObject(name, file);
        return file;
    }
    return nullptr;
}

void QXConverter::setStatusText(cl_string format, ...) {
    va_list arguments;
    va_start(arguments, format);
    std::string status = cvt::formatV(cvt::text(format), arguments);
    va_end(arguments);
    setPropertyString(qxcvt::Status, status);
}

// Formats the message, translates it if possible and appends it to the warnings. Outside a
// prepared job there are no localisations and the text is stored as formatted.
void QXConverter::addWarning(cl_string format, ...) {
    va_list arguments;
    va_start(arguments, format);
    std::string message = cvt::formatV(cvt::text(format), arguments);
    std::vector<std::string> texts = cvt::formattedArguments(cvt::text(format), arguments);
    va_end(arguments);
    std::string warning = message;
    if (_localisations) {
        // The finished message is looked up before its format. With "Missing %s" and "a.png", the
        // key "Missing a.png" is tried first; failing that, the translation of "Missing %s" is
        // used with "a.png" put in.
        if (auto* whole = dynamic_cast<CLString*>(_localisations->objectForKey(key(message))))
            warning = cvt::text(whole);
        else if (auto* translated = dynamic_cast<CLString*>(_localisations->objectForKey(key(format))))
            warning = cvt::substituteArguments(cvt::text(translated), texts);
    }
    // Covers both fetching the array and adding to it, since the host may read or replace the
    // warnings at the same time.
    StLock guard(propertiesLock());
    propertyMutableArray(qxcvt::Warnings)->addObject(CLString::stringWithUTF8String(warning.c_str()));
}

// Despite the name this is the folder of the input: "/docs/plan.qxd" gives "/docs". outputFilePath
// does the same for the output.
CLString* QXConverter::inputFilePath() {
    CLString* path = propertyString(qxcvt::InputFilePath);
    return path ? path->stringByDeletingLastPathComponent() : nullptr;
}

CLString* QXConverter::outputFilePath() {
    CLString* path = propertyString(qxcvt::OutputFilePath);
    return path ? path->stringByDeletingLastPathComponent() : nullptr;
}

// Requests.

void QXConverter::_request(int64_t code, cl_string name, CLObject* payload, bool argumentGiven, const char* condition,
                           cl_string name2, CLObject* payload2) {
    {
        // The payloads and the code are stored in one hold of the lock, so a host that sees the
        // request code also finds the complete question.
        StLock guard(_lock);
        CL_PARAMETER_ASSERT(_running && _thread && argumentGiven, condition);
        CL_PARAMETER_ASSERT(_propertyInt64(qxcvt::Result, 0) == QXCVT_RESULT_RUNNING, RunningCheck);
        if (!cvt::isEmpty(name2))
            _setPropertyObject(name2, payload2);
        _setPropertyObject(name, payload);
        _setPropertyObject(qxcvt::Result, CLNumber::numberWithLongLong(code));
    }
    int64_t state = code;
    // Polls without keeping the lock, which the host needs to store its answer. The cancel flag is
    // checked only while the code is still there, so an answer that has arrived is used even if
    // the job is being cancelled.
    for (;;) {
        state = _propertyInt64(qxcvt::Result, 0);
        if (state != code)
            break;
        if (_terminate)
            CLException::raiseFormat(QXConverterException, "The conversion was cancelled");
        CLSleep(10);
    }
    // The host stores its answer first and then sets the result back to running. For a missing
    // image the value goes from 0x7FFFFF01 to 0x7FFFFF03 and back; any other value, such as 0,
    // fails the job.
    CL_PARAMETER_ASSERT(state == QXCVT_RESULT_RUNNING, RunningCheck);
}

// Asks for an image through an empty file wrapper that carries the wanted type and size as
// metadata. The host can answer with contents under the image key or with a file path under the
// URI key; null means it gave neither in a usable form.
CLFileWrapper* QXConverter::askMissingImage(cl_string uri, cl_string mimetype, int width, int height) {
    CLFileWrapper* wanted = CLFileWrapper::alloc()->initRegularFileWithContents(nullptr)->autorelease();
    wanted->setPreferredFilename(qxcvt::MissingImage);
    wanted->metadata()->setObjectForKey(CLString::stringWithString(cvt::text(mimetype)), key("mimetype"));
    wanted->metadata()->setObjectForKey(CLNumber::numberWithInt(width), key("image.width"));
    wanted->metadata()->setObjectForKey(CLNumber::numberWithInt(height), key("image.height"));
    _request(QXCVT_REQUEST_MISSING_IMAGE, qxcvt::MissingImage, wanted, true, "_running && _thread",
             qxcvt::MissingImageURI, CLString::stringWithString(cvt::text(uri)));

    CLFileWrapper* answer = propertyFile(qxcvt::MissingImage);
    if (answer) {
        CLData* contents = answer->regularFileContents();
        // If the host leaves the question untouched, the wrapper found here is the empty one sent
        // above, so the length tells an answer from none.
        if (contents && contents->length() > 0)
            return answer;
    }
    CLString* path = propertyString(qxcvt::MissingImageURI);
    // An unchanged URI means the host offered no other path.
    if (!path || path->isEqualToString(uri) || !CLFileManager::defaultManager()->fileExistsAtPath(path))
        return nullptr;
    CLFileWrapper* file = CLFileWrapper::alloc()->initWithPath(path);
    if (!file)
        return nullptr;
    file->autorelease();
    CLData* contents = file->regularFileContents();
    // A path is accepted only if its extension stands for the requested type: a .jpg file offered
    // for "image/png" is refused. Contents given directly skip this comparison.
    if (!contents || contents->length() == 0 ||
        HSImageUtility::typeForExtension(path->pathExtension()) != HSImageUtility::typeForMimeType(mimetype))
        return nullptr;
    // Stored under the image key, so the property holds the same wrapper that is returned.
    setPropertyFile(qxcvt::MissingImage, file);
    return file;
}

CLString* QXConverter::askMissingFile(cl_string path) {
    _request(QXCVT_REQUEST_MISSING_FILE, qxcvt::MissingFile, CLString::stringWithString(cvt::text(path)));
    CLString* answer = propertyString(qxcvt::MissingFile);
    // Getting the same path back counts as no answer. Whether a new path exists is left to the
    // caller.
    if (!answer || answer->isEqualToString(path))
        return nullptr;
    return answer;
}

// Question and answer share one key, here and in the conversions below. A host that only resets
// the result therefore hands the unconverted input back, and callers that care have to compare.
CLString* QXConverter::Html2Rtf(cl_string html) {
    _request(QXCVT_REQUEST_HTML2RTF, qxcvt::Html2Rtf, CLString::stringWithString(cvt::text(html)));
    return propertyString(qxcvt::Html2Rtf);
}

CLData* QXConverter::Html2WordML(CLData* data) {
    _request(QXCVT_REQUEST_HTML2WORDML, qxcvt::Html2WordML, data);
    return propertyData(qxcvt::Html2WordML);
}

CLData* QXConverter::Rtf2WordML(CLData* data) {
    // Null data fails the assertion before the host is asked. The other data conversions send null
    // on as a removed property.
    _request(QXCVT_REQUEST_RTF2WORDML, qxcvt::Rtf2WordML, data, data != nullptr, "_running && _thread && rtf");
    return propertyData(qxcvt::Rtf2WordML);
}

CLData* QXConverter::WordML2Html(CLData* data) {
    _request(QXCVT_REQUEST_WORDML2HTML, qxcvt::WordML2Html, data);
    return propertyData(qxcvt::WordML2Html);
}

CLData* QXConverter::WordML2Rtf(CLData* data) {
    _request(QXCVT_REQUEST_WORDML2RTF, qxcvt::WordML2Rtf, data);
    return propertyData(qxcvt::WordML2Rtf);
}

CLData* QXConverter::HTML2UTF8String(CLData* data) {
    _request(QXCVT_REQUEST_HTML2UTF8, qxcvt::HtmlML2UTF8, data);
    return propertyData(qxcvt::HtmlML2UTF8);
}

CLData* QXConverter::RTF2UTF8String(CLData* data) {
    _request(QXCVT_REQUEST_RTF2UTF8, qxcvt::Rtf2UTF8, data);
    return propertyData(qxcvt::Rtf2UTF8);
}

CLObject* QXConverter::noteText(CLFileWrapper* package, cl_string target) {
    const cvt::NoteContent note = cvt::textNoteContent(package, target);
    if (!note.data)
        return nullptr;
    const bool html = note.form == cvt::NoteContent::Form::HTML;
    CLData* plain = html ? HTML2UTF8String(note.data) : RTF2UTF8String(note.data);
    // The host's text counts only if it isn't empty and differs from the source, because a host
    // that doesn't convert leaves the original HTML or RTF under the key.
    if (plain && plain->length() && !plain->isEqualToData(note.data))
        return CLString::stringWithUTF8StringLength(static_cast<const char*>(plain->bytes()), plain->length());
    CLAttributedString* read = nullptr;
    try {
        // Fallback when the host gave no text: the converter reads the markup itself, and a reader
        // that throws is treated as having found no text.
        read = html ? CLAttributedString::alloc()->initWithHTMLDocumentAttributes(note.data, nullptr)
                    : CLAttributedString::alloc()->initWithRTFDocumentAttributes(note.data, nullptr);
    } catch (const std::exception&) {
        read = nullptr;
    }
    return read ? read->autorelease() : nullptr;
}

int QXConverter::askConfirmation(cl_string, cl_string, cl_string, cl_string, cl_string, int) {
    return CL_NOT_IMPLEMENTED();
}

// The packagers of this library register themselves at program start; these references keep them linked.
extern const QXPackagerRegistration QXDPackagerRegistration;
extern const QXPackagerRegistration ZV3PackagerRegistration;
// A packager added to the library needs a reference of this kind as well, or a static link may
// drop its registration and its format would not be found.
[[gnu::used]] static const void* const builtInPackagers[] = {&QXDPackagerRegistration, &ZV3PackagerRegistration};
extern const QXPackagerRegistration QXWordXMLPackagerRegistration;
[[gnu::used]] static const void* const wordPackager = &QXWordXMLPackagerRegistration;
extern const QXPackagerRegistration QXPPTXMLPackagerRegistration;
[[gnu::used]] static const void* const presentationPackager = &QXPPTXMLPackagerRegistration;
