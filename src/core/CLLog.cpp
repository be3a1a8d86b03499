#include "core/CLLog.h"

#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <mutex>

void CLLog(cl_string format, ...) {
    time_t now = time(nullptr);
    struct tm local {};
    localtime_r(&now, &local);
    // One line at a time, so that threads never interleave their lines.
    static std::mutex lineLock;
    std::lock_guard<std::mutex> guard(lineLock);
    printf("%04d%02d%02d-%02d%02d%02d: ", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
           local.tm_min, local.tm_sec);
    va_list arguments;
    va_start(arguments, format);
    vprintf(format.cstr(), arguments);
    va_end(arguments);
    putchar('\n');
    fflush(stdout);
}
