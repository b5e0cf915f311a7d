/*
 * clock.cpp -- the local date and time for the log's stamps.
 */
#include "platform/platform.h"

#include <cstdio>
#include <ctime>

/* The calendar form of the C library's asctime, without its line end. */
void SysClockString(char buf[25])
{
    static const char *const days[7] = {
        "Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"
    };
    static const char *const months[12] = {
        "Jan", "Feb", "Mar", "Apr", "May", "Jun",
        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"
    };
    time_t now = time(nullptr);
    struct tm tm;
    if (localtime_r(&now, &tm) == nullptr || tm.tm_year + 1900 > 9999
        || tm.tm_year + 1900 < 1000) {
        snprintf(buf, 25, "%s", "Thu Jan  1 00:00:00 1970");
        return;
    }
    char full[64];
    snprintf(full, sizeof full, "%s %s %2d %02d:%02d:%02d %4d",
             days[tm.tm_wday % 7], months[tm.tm_mon % 12], tm.tm_mday % 100,
             tm.tm_hour % 100, tm.tm_min % 100, tm.tm_sec % 100,
             tm.tm_year + 1900);
    snprintf(buf, 25, "%.24s", full);
}
