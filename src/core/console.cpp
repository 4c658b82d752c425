#include "core/console.h"

#include "core/game.h"

#include <cstdarg>
#include <cstdio>

CConsole::CConsole(uint32_t fontHeight, uint32_t fontFlags)
    : fontHeight_(fontHeight), fontFlags_(fontFlags) {}

CConsole::~CConsole() = default;

void CConsole::Printf(const char* format, ...) {
    char text[2048];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    log_ += text;
}

void CConsole::Backspace() {
    if (!input_.empty()) input_.pop_back();
}

void CConsole::SubmitInput() {
    log_ += "\n" + input_ + "\n";
    input_.clear();
}

void CConsole::Clear() {
    std::string().swap(log_);
    std::string().swap(input_);
}

// Drawing needs the console's glyph texture, which the console's font builds on
// the graphics device; without it nothing is drawn.
void CConsole::Draw(uint32_t colour) { (void)colour; }

bool CGame::CreateConsole() {
    delete console;
    console = new CConsole(12, 1);
    return true;
}

void CGame::ShowConsole(bool visible) { consoleVisible = visible; }

void CGame::ClearConsole() {
    if (console) console->Clear();
}

void CGame::EnableConsole(bool enable) {
    consoleEnabled = enable;
    if (!enable) consoleVisible = false;
}

void CGame::ConsoleInput() {}

void CGame::DrawStats() {}
