/*
 * session.cpp -- fuzz target: an editing session on the small main WAD's
 * one-room level, driven by the input as an event script.  Files go to
 * the confined folder only and no engine is run (the test play is
 * refused); idle lines are cut to a few polls, so that an input cannot
 * stall the run.
 */
#include "fuzz/fuzz.h"
#include "zal.h"
#include "display/gfx.h"
#include "editor/editor.h"
#include "platform/platform.h"
#include "wad/wads.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

/* The script with every idle count cut to 50 polls. */
std::string Tamed(const std::string &text)
{
    std::string out, line;
    for (size_t i = 0; i <= text.size(); i++) {
        char c = i < text.size() ? text[i] : '\n';
        if (c != '\n') {
            line += c;
            continue;
        }
        size_t w = line.find_first_not_of(" \t");
        if (w != std::string::npos && line.compare(w, 4, "idle") == 0)
            line = "idle 50";
        out += line + "\n";
        line.clear();
    }
    return out;
}

void Session(void *arg)
{
    const std::string *script = (const std::string *)arg;
    OpenMainWad(SmallMainWad());
    SysEventsFromText(script->c_str());
    EditLevel(1, 1, 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzStart();
    FuzzConfine();
    std::string text((const char *)data, size);
    text.resize(strnlen(text.c_str(), text.size()));
    std::string script = Tamed(text);
    FuzzRun(Session, &script);
    if (GfxMode)
        TermGfx();
    SysEventsFromText(nullptr);
    FuzzEmptyConfinedFolder();
    return 0;
}
