// ParseIntField: the integer of one ';'-terminated field of a text data line,
// shared by the text loaders (streamed animations, sheets, controllers,
// compositions, wave graphs), with the line reader they share; the float and
// text fields of the composition files.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// The field is the text before the first ';' anywhere in `text`, or, without
// one, before the first line end. It is read as a decimal integer: leading
// white space skipped, an optional sign, then the digits up to the first other
// character; no digits give 0 and a value beyond int32 the nearest limit.
// -100 when there is no terminator or the field is empty. `text` is
// zero-terminated and not null.
int32_t ParseIntField(const char* text);

// The float of one field, ended like ParseIntField's: leading white space, a
// sign, digits, a fraction and an exponent, read in the "C" locale whatever
// the scripts set; no number gives 0.0. -100.0 when there is no terminator or
// the field is empty. Fields of any length are read whole.
float ParseFloatField(const char* text);

// The text of one field, ended like ParseIntField's (a text therefore holds no
// ';'). A field that starts at once with ';', a line end or the end of `text`
// makes `field` empty and answers false; a field without any terminator answers
// false and leaves `field` as it was. Otherwise `field` is the field's text (of
// at most kMaxTextFieldLength characters; a longer one takes the whole rest of
// `text`, separators included) and the answer is true.
bool ParseStringField(const char* text, std::string& field);
constexpr size_t kMaxTextFieldLength = 998;

// The white space the C library skips before a number and between tokens
// (the "C" locale's: blank, tab, line feed, vertical tab, form feed, CR).
bool IsTextSpace(char c);

// The decimal integer at the start of [begin, end): leading white space
// skipped, an optional sign, then the digits up to the first other character;
// no digits give 0 and a value beyond int32 the nearest limit.
int32_t ParseLeadingInt(const char* begin, const char* end);

// A text data line holds at most this many characters, its line end not counted.
constexpr size_t kMaxTextLineLength = 999;

enum class TextLine { Read, EndOfFile, TooLong };

// The next line of a text data file without its line end (LF or CR LF), cut
// at a zero byte as the field parser sees it. A line longer than
// kMaxTextLineLength gives TooLong (what was read of it is lost).
TextLine ReadTextLine(std::FILE* file, std::string& line);
