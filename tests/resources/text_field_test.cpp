// The field readers: where a field ends, how its number or text is read, and
// what a missing field gives.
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

TEST(TextField, FloatFields) {
    struct Case {
        std::string text;
        float value;
    };
    const Case cases[] = {
        {"1.5;", 1.5f},
        {" -2.25e1;rest", -22.5f},
        {"3\n", 3.0f},
        {"+.5x;", 0.5f},     // the number ends at the first other character
        {"abc;", 0.0f},      // no number
        {"0.1;", 0.1f},      // rounded to float
        {"", -100.0f},       // no terminator
        {"7", -100.0f},
        {";2", -100.0f},     // empty
        {std::string(150, ' ') + "4.75;", 4.75f},  // read whole, however long
    };
    for (const Case& c : cases) EXPECT_EQ(ParseFloatField(c.text.c_str()), c.value) << '"' << c.text << '"';
}

TEST(TextField, TextFields) {
    struct Case {
        std::string text;
        bool found;
        std::string field;  // what the field holds after, starting from "old"
    };
    const Case cases[] = {
        {"name;rest;", true, "name"},
        {"a = 1; b = 2;", true, "a = 1"},  // a text holds no ';'
        {"line\nnext", true, "line"},
        {";", false, ""},                  // empty: the field is emptied
        {"\n", false, ""},
        {"", false, ""},
        {"no end", false, "old"},          // no terminator: the field is left as it was
        {std::string(998, 'x') + ";", true, std::string(998, 'x')},
        // A longer field takes the whole rest of the text.
        {std::string(999, 'x') + ";tail", true, std::string(999, 'x') + ";tail"},
    };
    for (const Case& c : cases) {
        std::string field = "old";
        EXPECT_EQ(ParseStringField(c.text.c_str(), field), c.found) << '"' << c.text << '"';
        EXPECT_EQ(field, c.field) << '"' << c.text << '"';
    }
}

}  // namespace
