// ParseIntField: where the field ends, how its number is read, and its -100 answer.
#include "resources/text_field.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(TextField, ReadsTheNumberBeforeTheTerminator) {
    struct Case {
        std::string text;
        int32_t value;
    };
    const Case cases[] = {
        {"42;rest", 42},
        {" -7;", -7},
        {"12\n", 12},
        {"+5;", 5},
        {"\t 8x9;", 8},        // the digits end at the first other character
        {"abc;", 0},           // no digits
        {"-;", 0},
        {"- 7;", 0},           // no blank between sign and digits
        {"12\n34;", 12},       // a ';' on a later line still ends the field there
        {"\n34;", 34},         // a line end before the digits is leading white space
        {"5;\n", 5},
        {"99999999999;", 2147483647},
        {"-2147483648;", -2147483648},
        {"-99999999999999999999999;", -2147483648},
        {"2147483647;", 2147483647},
        {"2147483648;", 2147483647},
        // Fields of 100 characters and more are read whole.
        {std::string(120, ' ') + "77;", 77},
        {std::string(150, '9') + ";", 2147483647},
        {"-" + std::string(150, '0') + "31;", -31},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseIntField(c.text.c_str()), c.value) << '"' << c.text << '"';
}

TEST(TextField, MissingOrEmptyFieldGivesMinusHundred) {
    for (const char* text : {"", "99", ";5", "\n", "  7"})
        EXPECT_EQ(ParseIntField(text), -100) << '"' << text << '"';
}

}  // namespace
