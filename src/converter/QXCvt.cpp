/*
 * Wraps one conversion job in C functions that work on an opaque context holding the job and a
 * scratch buffer. Property calls go through frame, which opens a pool, checks the context and
 * locks the job's properties before a lambda reads or edits them. Text handed back to the caller
 * is copied into the scratch buffer, so a later getter that writes there replaces it. Prepare and
 * run pass a selector to the job's performInThread and return its result. A context must come from
 * QXCvtContextCreate and is finished once QXCvtContextRelease succeeds.
 */
#include "converter/QXCvt.h"

#include "converter/CVTUtilities.h"
#include "converter/QXConverter.h"
#include "core/CLArray.h"
#include "core/CLData.h"
#include "core/CLException.h"
#include "core/CLFileWrapper.h"
#include "core/CLLock.h"
#include "core/CLMutableArray.h"
#include "core/CLMutableData.h"
#include "core/CLMutableDictionary.h"
#include "core/CLNumber.h"
#include "core/CLString.h"
#include "core/CLThread.h"
#include "core/StLock.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

// Stamped into a context on creation and cleared on release; valid() compares against it before
// the job is touched.
constexpr uint32_t QXCvtMagic = 0x416840;

// Comes from calloc, so the fields start as zero and null. The context owns one reference to job
// and one to scratch, both dropped in QXCvtContextRelease.
struct QXCvtContext {
    uint32_t magic;
    QXConverter* job;
    CLMutableData* scratch;
};

namespace {

// The order matters: null is ruled out before magic is read. A non-null pointer is dereferenced
// here, so it has to point to readable memory.
bool valid(QXCvtContext* context) {
    return context && context->magic == QXCvtMagic && context->job;
}

// Null and "" both count as missing, so an empty key gives QXCVT_MISSING_ARGUMENT, or null from
// the functions that return a pointer.
bool given(const char* text) {
    return text && *text;
}

CLString* keyOf(const char* key) {
    return CLString::stringWithCString(key);
}

// The caller gets only a code or null, so the exception's text would be lost if it were not
// printed here.
void report(const std::exception& exception) {
    std::fprintf(stderr, "EXCEPTION: %s\n", exception.what());
}

// The frame of every function: a pool, the context check, the job's lock, exceptions turned into codes.
template <typename Result, typename Work>
Result frame(QXCvtContext* context, Result invalid, Result failed, bool argumentsGiven, Result missing, Work work) {
    // C callers cannot catch C++ exceptions, so each one ends here and becomes the failed value.
    try {
        // Built before the lock guard and so destroyed after it: objects left to the pool go once
        // the lock is free. A result must therefore not point into a pooled object, which is why
        // text is copied to the scratch buffer.
        cvt::PoolScope pool;
        // The context is judged before the arguments: a null context with an empty key gives the
        // invalid result, not the missing one.
        if (!valid(context))
            return invalid;
        if (!argumentsGiven)
            return missing;
        // Reaching the lock goes through context->job, so this must follow valid(). It is held for
        // all of work, which makes a read followed by a change one step for other users of this
        // lock.
        StLock guard(context->job->propertiesLock());
        return work(context->job->properties());
    } catch (const std::exception& exception) {
        report(exception);
    } catch (...) {
        std::fputs("SYSTEM EXCEPTION\n", stderr);
    }
    return failed;
}

// Returns a pointer into the context's buffer, good until the next call that writes there or until
// the context is released. With terminated set, "abc" copies 4 bytes including the zero; without
// it, 3. The text must not itself lie in the scratch buffer, which is emptied before the copy.
const char* toScratch(QXCvtContext* context, const char* text, bool terminated) {
    CLMutableData* scratch = context->scratch;
    const size_t length = std::strlen(text);
    scratch->setLength(0);
    scratch->appendBytesLength(text, length + (terminated ? 1 : 0));
    return static_cast<const char*>(scratch->bytes());
}

// A number shows all 64 bits (the core's number description shows only the low 32).
CLString* asText(CLObject* value) {
    // A string passes through unchanged. A number such as 4294967301 needs stringValue, because
    // its low 32 bits alone would read as 5.
    if (auto* string = dynamic_cast<CLString*>(value))
        return string;
    if (auto* number = dynamic_cast<CLNumber*>(value))
        return number->stringValue();
    return value->description();
}

} // namespace

extern "C" {

QXCvtContext* QXCvtContextCreate() {
    // The zero fill matters to the cleanup below, which tells by a null job that none was made.
    auto* context = static_cast<QXCvtContext*>(std::calloc(1, sizeof(QXCvtContext)));
    if (!context)
        return nullptr;
    try {
        cvt::PoolScope pool;
        context->magic = QXCvtMagic;
        context->job = QXConverter::alloc()->init();
        context->scratch = CLMutableData::alloc()->init();
        return context;
    } catch (const std::exception& exception) {
        report(exception);
    } catch (...) {
        std::fputs("SYSTEM EXCEPTION\n", stderr);
    }
    // Reached only after an exception. The scratch buffer is the last object made before the
    // return, so it needs no release here; the job may already exist.
    if (context->job)
        context->job->release();
    std::free(context);
    return nullptr;
}

// Does not use frame, whose guard would still hold the job's own lock while the job is being
// released. The order is: stop a running job, end the worker, invalidate the context, drop both
// references, free the memory.
int64_t QXCvtContextRelease(QXCvtContext* context) {
    try {
        cvt::PoolScope pool;
        if (!valid(context))
            return QXCVT_INVALID_CONTEXT;
        if (context->job->isRunning()) {
            // The worker holds its own reference: the job goes when the worker ends.
            context->job->terminate();
            CLSleep(100);
        }
        context->job->endWorker();
        // An exception before this line leaves the mark in place, so the context still passes
        // valid() and the release can be called again.
        context->magic = 0;
        CLRelease(context->job);
        CLRelease(context->scratch);
        std::free(context);
        return QXCVT_OK;
    } catch (const std::exception& exception) {
        report(exception);
    } catch (...) {
        std::fputs("SYSTEM EXCEPTION\n", stderr);
    }
    return QXCVT_EXCEPTION;
}

// A null value removes the property, while "" is stored as an empty string.
int64_t QXCvtSetPropertyStr(QXCvtContext* context, const char* key, const char* value) {
    return frame<int64_t>(context, QXCVT_INVALID_CONTEXT, QXCVT_EXCEPTION, given(key), QXCVT_MISSING_ARGUMENT,
                          [&](CLMutableDictionary* properties) {
                              if (value)
                                  properties->setObjectForKey(CLString::stringWithUTF8String(value), keyOf(key));
                              else
                                  properties->removeObjectForKey(keyOf(key));
                              return QXCVT_OK;
                          });
}

// Stored as a CLNumber, so QXCvtGetPropertyInt returns it without going through text.
int64_t QXCvtSetPropertyInt(QXCvtContext* context, const char* key, int64_t value) {
    return frame<int64_t>(context, QXCVT_INVALID_CONTEXT, QXCVT_EXCEPTION, given(key), QXCVT_MISSING_ARGUMENT,
                          [&](CLMutableDictionary* properties) {
                              properties->setObjectForKey(CLNumber::numberWithLongLong(value), keyOf(key));
                              return QXCVT_OK;
                          });
}

// Null bytes remove the property; a non-null pointer with length 0 stores an empty block. The file
// wrapper gives the data a place for the filename and metadata that QXCvtSetPropertyInfo sets.
int64_t QXCvtSetPropertyData(QXCvtContext* context, const char* key, const void* bytes, uint32_t length) {
    return frame<int64_t>(context, QXCVT_INVALID_CONTEXT, QXCVT_EXCEPTION, given(key), QXCVT_MISSING_ARGUMENT,
                          [&](CLMutableDictionary* properties) {
                              if (!bytes) {
                                  properties->removeObjectForKey(keyOf(key));
                                  return QXCVT_OK;
                              }
                              CLFileWrapper* block = CLFileWrapper::alloc()->initRegularFileWithContents(
                                  CLData::dataWithBytesLength(bytes, length));
                              // The key serves as the filename until QXCvtSetPropertyInfo sets
                              // another under "filename".
                              block->setPreferredFilename(key);
                              properties->setObjectForKey(block, keyOf(key));
                              // Gives up the reference from alloc, so it must come after the
                              // dictionary has received the block.
                              block->release();
                              return QXCVT_OK;
                          });
}

// Turns a single value into a list when needed. If the key holds "a", setting index 1 to "b" first
// makes the list ["a"], then appends, giving ["a", "b"].
int64_t QXCvtSetPropertyStrWithIndex(QXCvtContext* context, const char* key, uint32_t index, const char* value) {
    return frame<int64_t>(context, QXCVT_INVALID_CONTEXT, QXCVT_EXCEPTION, given(key), QXCVT_MISSING_ARGUMENT,
                          [&](CLMutableDictionary* properties) {
                              CLObject* current = properties->objectForKey(keyOf(key));
                              auto* list = dynamic_cast<CLMutableArray*>(current);
                              if (!list) {
                                  list = CLMutableArray::arrayWithCapacity(1);
                                  // The old value joins the list before its dictionary entry is
                                  // replaced, so it is kept as element 0.
                                  if (current)
                                      list->addObject(current);
                                  properties->setObjectForKey(list, keyOf(key));
                              }
                              if (value) {
                                  CLString* string = CLString::stringWithUTF8String(value);
                                  // An index at or past the end appends without leaving a gap:
                                  // index 7 on a list of two puts the string at index 2.
                                  if (index < list->count())
                                      list->replaceObjectAtIndexWithObject(index, string);
                                  else
                                      list->addObject(string);
                              } else {
                                  list->removeObjectAtIndex(index);
                              }
                              return QXCVT_OK;
                          });
}

int64_t QXCvtSetPropertyInfo(QXCvtContext* context, const char* key, const char* infoName, const char* value) {
    return frame<int64_t>(context, QXCVT_INVALID_CONTEXT, QXCVT_EXCEPTION, given(key) && given(infoName),
                          QXCVT_MISSING_ARGUMENT, [&](CLMutableDictionary* properties) {
                              auto* block = dynamic_cast<CLFileWrapper*>(properties->objectForKey(keyOf(key)));
                              // Details can be attached only to a block, so QXCvtSetPropertyData
                              // has to come first. An absent key or a property of another type
                              // gives the same code as a missing argument.
                              if (!block)
                                  return QXCVT_MISSING_ARGUMENT;
                              if (!value)
                                  block->metadata()->removeObjectForKey(keyOf(infoName));
                              else if (!std::strcmp(infoName, "filename"))
                                  block->setPreferredFilename(value);
                              else
                                  block->metadata()->setObjectForKey(CLString::stringWithUTF8String(value),
                                                                     keyOf(infoName));
                              return QXCVT_OK;
                          });
}

// The default comes back as the caller's own pointer, uncopied; other text lies in the scratch
// buffer. A bad context, a missing key or an exception gives null even when a default was passed.
const char* QXCvtGetPropertyStr(QXCvtContext* context, const char* key, const char* defaultValue) {
    return frame<const char*>(context, nullptr, nullptr, given(key), nullptr,
                              [&](CLMutableDictionary* properties) -> const char* {
                                  CLObject* value = properties->objectForKey(keyOf(key));
                                  if (!value)
                                      return defaultValue;
                                  const char* text = asText(value)->fileSystemRepresentation();
                                  return text ? toScratch(context, text, true) : defaultValue;
                              });
}

const char* QXCvtGetPropertyStrWithIndex(QXCvtContext* context, const char* key, int64_t index,
                                         const char* defaultValue) {
    return frame<const char*>(context, nullptr, nullptr, given(key), nullptr,
                              [&](CLMutableDictionary* properties) -> const char* {
                                  CLObject* value = properties->objectForKey(keyOf(key));
                                  if (!value)
                                      return defaultValue;
                                  if (auto* list = dynamic_cast<CLArray*>(value)) {
                                      // Has to precede the cast to size_t, which would turn -1
                                      // into a huge index.
                                      CL_PARAMETER_ASSERT(index >= 0, "index");
                                      value = list->objectAtIndex(static_cast<size_t>(index));
                                      if (!value)
                                          return defaultValue;
                                  } else if (index > 0) {
                                      // A single value acts as a list of one: index 0 reads it,
                                      // while index 1 gives null rather than defaultValue.
                                      return nullptr;
                                  }
                                  return toScratch(context, cvt::text(asText(value)), true);
                              });
}

int64_t QXCvtGetPropertyInt(QXCvtContext* context, const char* key, int64_t defaultValue) {
    return frame<int64_t>(context, QXCVT_INVALID_CONTEXT, QXCVT_EXCEPTION, given(key), QXCVT_MISSING_ARGUMENT,
                          [&](CLMutableDictionary* properties) -> int64_t {
                              CLObject* value = properties->objectForKey(keyOf(key));
                              if (!value)
                                  return defaultValue;
                              if (auto* number = dynamic_cast<CLNumber*>(value))
                                  return number->longLongValue();
                              // Text is read up to its first non-digit: "42abc" gives 42, and
                              // "abc" gives 0 rather than defaultValue.
                              return std::atoll(cvt::text(asText(value)));
                          });
}

// An absent property counts as 0 and any value that is not a list as 1, so a caller can loop over
// indexes without knowing how the property is stored.
int64_t QXCvtGetPropertyCount(QXCvtContext* context, const char* key) {
    return frame<int64_t>(context, QXCVT_INVALID_CONTEXT, QXCVT_EXCEPTION, given(key), QXCVT_MISSING_ARGUMENT,
                          [&](CLMutableDictionary* properties) -> int64_t {
                              CLObject* value = properties->objectForKey(keyOf(key));
                              if (!value)
                                  return 0;
                              auto* list = dynamic_cast<CLArray*>(value);
                              return list ? static_cast<int64_t>(list->count()) : 1;
                          });
}

int64_t QXCvtGetPropertyData(QXCvtContext* context, const char* key, const void** bytes, uint32_t* length) {
    return frame<int64_t>(context, QXCVT_INVALID_CONTEXT, QXCVT_EXCEPTION, given(key) && bytes && length,
                          QXCVT_MISSING_ARGUMENT, [&](CLMutableDictionary* properties) {
                              *bytes = nullptr;
                              *length = 0;
                              // Both outputs are already cleared, so an absent property reports
                              // success with null and 0.
                              CLObject* value = properties->objectForKey(keyOf(key));
                              if (!value)
                                  return QXCVT_OK;
                              CLData* data = dynamic_cast<CLData*>(value);
                              if (auto* block = dynamic_cast<CLFileWrapper*>(value))
                                  data = block->regularFileContents();
                              // This pointer leads into the stored data, not the scratch buffer,
                              // so it lasts only as long as that data does.
                              if (data) {
                                  *bytes = data->bytes();
                                  *length = static_cast<uint32_t>(data->length());
                              } else {
                                  // Other types are given as text without a closing zero, so the
                                  // caller must go by length: "abc" gives 3.
                                  const char* text = cvt::text(value->description());
                                  *bytes = toScratch(context, text, false);
                                  *length = static_cast<uint32_t>(std::strlen(text));
                              }
                              return QXCVT_OK;
                          });
}

const char* QXCvtGetPropertyInfo(QXCvtContext* context, const char* key, const char* infoName) {
    return frame<const char*>(context, nullptr, nullptr, given(key) && given(infoName), nullptr,
                              [&](CLMutableDictionary* properties) -> const char* {
                                  auto* block = dynamic_cast<CLFileWrapper*>(properties->objectForKey(keyOf(key)));
                                  if (!block)
                                      return nullptr;
                                  // Looks where QXCvtSetPropertyInfo stores a given value:
                                  // "filename" is the block's preferred filename, any other name a
                                  // metadata entry.
                                  CLObject* detail = !std::strcmp(infoName, "filename")
                                                         ? block->preferredFilename()
                                                         : block->metadata()->objectForKey(keyOf(infoName));
                                  if (!detail)
                                      return nullptr;
                                  return toScratch(context, cvt::text(asText(detail)), true);
                              });
}

int64_t QXCvtPrepare(QXCvtContext* context) {
    // There is no argument to check, hence the constant true; the missing-argument code cannot
    // come from this call.
    return frame<int64_t>(context, QXCVT_INVALID_CONTEXT, QXCVT_EXCEPTION, true, QXCVT_MISSING_ARGUMENT,
                          [&](CLMutableDictionary*) -> int64_t {
                              return context->job->performInThread(CL_SELECTOR(QXConverter::prepare));
                          });
}

// Takes the same path as QXCvtPrepare, with the properties lock held during the hand-over to
// performInThread; only the selector differs.
int64_t QXCvtRun(QXCvtContext* context) {
    return frame<int64_t>(
        context, QXCVT_INVALID_CONTEXT, QXCVT_EXCEPTION, true, QXCVT_MISSING_ARGUMENT,
        [&](CLMutableDictionary*) -> int64_t { return context->job->performInThread(CL_SELECTOR(QXConverter::run)); });
}
}
