/*
 * fatal.cpp -- the platform's way out when it cannot go on: the handler
 * the program installs, or a plain message and status 5 before it has.
 */
#include "platform/platform.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

/* Zero before any constructor runs, so a handler may be installed from a
   static initialiser. */
static SysFatalHandler FatalHandler;

void SysSetFatalHandler(SysFatalHandler handler)
{
    FatalHandler = handler;
}

void SysFatal(const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    va_list again;
    va_copy(again, ap);
    int len = vsnprintf(nullptr, 0, fmt, ap);
    va_end(ap);
    std::string message(len > 0 ? (size_t)len : 0, '\0');
    vsnprintf(message.data(), message.size() + 1, fmt, again);
    va_end(again);
    if (FatalHandler != nullptr)
        FatalHandler(message.c_str());
    printf("\nProgram Error: *** %s ***\n", message.c_str());
    fflush(stdout);
    exit(5);
}
