/*
 * events.cpp -- fuzz target: the input-script parser (ZAL_EVENTS), the
 * script then read as the program reads its keys and mouse.
 */
#include "fuzz/fuzz.h"
#include "platform/platform.h"

#include <cstring>
#include <string>

namespace {

void Events(void *arg)
{
    const std::string *text = (const std::string *)arg;
    SysEventsFromText(text->c_str());
    /* A bounded number of polls: an idle line may ask for more. */
    for (int poll = 0; poll < 2000; poll++) {
        int x, y, buttons;
        SysMouseGet(&x, &y, &buttons);
        SysMouseWheel();
        SysShiftState();
        if (SysKeyWaiting())
            SysKeyRead();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzStart();
    FuzzConfine();
    /* The script is text up to its first NUL, as a file's would be read. */
    std::string text((const char *)data, size);
    text.resize(strnlen(text.c_str(), text.size()));
    FuzzRun(Events, &text);
    SysEventsFromText(nullptr);
    FuzzEmptyConfinedFolder();
    return 0;
}
