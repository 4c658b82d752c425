// CConsole: the debug console's text: the log that print, memrep and the
// fatal-error report write to, and the line being typed.
#pragma once

#include <cstdint>
#include <string>

class CConsole {
public:
    CConsole(uint32_t fontHeight, uint32_t fontFlags);
    ~CConsole();
    CConsole(const CConsole&) = delete;
    CConsole& operator=(const CConsole&) = delete;

    // Formats into at most 2047 characters and appends to the log.
    [[gnu::format(printf, 2, 3)]] void Printf(const char* format, ...);
    // Appends text to the log unchanged.
    void AppendText(const std::string& text) { log_ += text; }
    void AddChar(char c) { input_ += c; }
    void Backspace();
    std::string GetInput() const { return input_; }
    // Appends "\n" + input + "\n" to the log and empties the input line.
    void SubmitInput();
    // Empties log and input and gives their memory back.
    void Clear();
    // Draws the console over the frame in the given colour (bytes R, G, B, A).
    void Draw(uint32_t colour);

    const std::string& Log() const { return log_; }

private:
    uint32_t blinkTime_ = 0;
    int32_t blinkState_ = 1;
    std::string log_;
    std::string input_;
    std::string faceName_ = "Terminal";
    uint32_t fontHeight_;
    uint32_t fontFlags_;
};
