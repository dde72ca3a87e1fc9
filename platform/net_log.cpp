// The network log: formatted lines appended to "network.log" in the start
// directory, the file opened and closed on every call so a dying session still
// leaves its last line on disc.
#include <cstdarg>
#include <cstdio>
#include "engine/core/error.h"
#include "platform/host/host_fs.h"
#include "platform/net_pipes.h"

void NetLog(const char *format, ...) {
    LogDirectory dir;
    EnterStartDirectory(&dir);
    FILE *log = HostFopen("network.log", "at");
    LeaveStartDirectory(&dir);
    if (!log) return;
    va_list args;
    va_start(args, format);
    for (const char *c = format; c && *c; ++c) {
        if (*c != '%') {
            fputc(*c, log);
            continue;
        }
        if (!c[1]) break;
        switch (*++c) {
        case 'd': fprintf(log, "%d", va_arg(args, int)); break;
        case 'f': fprintf(log, "%f", va_arg(args, double)); break;
        case 'p': fprintf(log, "%p", va_arg(args, void *)); break;
        case 'x': fprintf(log, "%x", va_arg(args, unsigned)); break;
        case 's': {
            const char *text = va_arg(args, const char *);
            if (text) fputs(text, log);
            break;
        }
        default: break; // an unknown conversion writes nothing and takes nothing
        }
    }
    va_end(args);
    fclose(log);
}
