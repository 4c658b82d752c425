// ParseIntField: the integer of one ';'-terminated field of a text data line,
// shared by the text loaders (streamed animations, controllers, compositions,
// wave graphs).
#pragma once

#include <cstdint>

// The field is the text before the first ';' anywhere in `text`, or, without
// one, before the first line end. It is read as a decimal integer: leading
// white space skipped, an optional sign, then the digits up to the first other
// character; no digits give 0 and a value beyond int32 the nearest limit.
// -100 when there is no terminator or the field is empty. `text` is
// zero-terminated and not null.
int32_t ParseIntField(const char* text);
