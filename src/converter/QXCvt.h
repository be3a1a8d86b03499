/*
 * Lets C callers drive a conversion: create a context, set properties by key, prepare and run the
 * job, read properties back, then release the context. Except in the create function, the context
 * is checked before anything else.
 */
#pragma once

#include <cstdint>

// The converter's plain function interface: one conversion job behind an opaque context.
// Codes: 0 success, -100 invalid context, -101 a required argument missing, -102 an exception caught;
// functions that return a pointer return null instead.
struct QXCvtContext;

constexpr int64_t QXCVT_OK = 0;
constexpr int64_t QXCVT_INVALID_CONTEXT = -100;
constexpr int64_t QXCVT_MISSING_ARGUMENT = -101;
constexpr int64_t QXCVT_EXCEPTION = -102;

extern "C" {
QXCvtContext* QXCvtContextCreate();
int64_t QXCvtContextRelease(QXCvtContext* context);
int64_t QXCvtSetPropertyStr(QXCvtContext* context, const char* key, const char* value);
// Replaces the element at index, or appends when index is at or past the end.
int64_t QXCvtSetPropertyStrWithIndex(QXCvtContext* context, const char* key, uint32_t index, const char* value);
int64_t QXCvtSetPropertyInt(QXCvtContext* context, const char* key, int64_t value);
int64_t QXCvtSetPropertyData(QXCvtContext* context, const char* key, const void* bytes, uint32_t length);
int64_t QXCvtSetPropertyInfo(QXCvtContext* context, const char* key, const char* infoName, const char* value);
// The result is either defaultValue itself or text in a buffer shared by the context's getters, so
// copy it before the next call and never free it.
const char* QXCvtGetPropertyStr(QXCvtContext* context, const char* key, const char* defaultValue);
const char* QXCvtGetPropertyStrWithIndex(QXCvtContext* context, const char* key, int64_t index,
                                         const char* defaultValue);
int64_t QXCvtGetPropertyInt(QXCvtContext* context, const char* key, int64_t defaultValue);
// Both output pointers are required.
int64_t QXCvtGetPropertyData(QXCvtContext* context, const char* key, const void** bytes, uint32_t* length);
const char* QXCvtGetPropertyInfo(QXCvtContext* context, const char* key, const char* infoName);
int64_t QXCvtGetPropertyCount(QXCvtContext* context, const char* key);
int64_t QXCvtPrepare(QXCvtContext* context);
int64_t QXCvtRun(QXCvtContext* context);
}
