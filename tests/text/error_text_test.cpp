// The text an error is shown with, and the messages' patterns.
#include <pidtext/error_text.h>
#include <pidtext/messages.h>
#include <pidtext/resource_errors.h>

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>

namespace pidtext {
namespace {

TEST(ErrorText, FullStopOnlyAfterACharacterAboveIt) {
    const struct {
        const char* message;
        const char* shown;
    } cases[] = {
        {"'' is not a valid integer value", "'' is not a valid integer value."},
        {"code 7", "code 7."},
        {"path a/", "path a/."},  // the slash is 0x2F
        {"нет файла", "нет файла."},
        {"Done.", "Done."},
        {"range -", "range -"},  // the hyphen is 0x2D
        {"a,", "a,"},
        {"'x'", "'x'"},
        {"(x)", "(x)"},
        {"x ", "x "},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(WithFinalFullStop(c.message), c.shown) << c.message;
}

TEST(ErrorText, MessageOfEachKindOfError) {
    EXPECT_EQ(ExceptionMessage(std::make_exception_ptr(std::runtime_error("Cannot open file \"/tmp/\xC3\xBC\". No"))),
              "Cannot open file \"/tmp/\xC3\xBC\". No");
    EXPECT_EQ(ExceptionMessage(std::make_exception_ptr(std::bad_alloc())), "Out of memory");
    EXPECT_EQ(ExceptionMessage(std::make_exception_ptr(42)), "An unknown error occurred");
    EXPECT_EQ(ErrorText(std::make_exception_ptr(std::bad_alloc())), "Out of memory.");
    // Memory the budget refused says what it says, the way out included.
    EXPECT_EQ(ExceptionMessage(std::make_exception_ptr(EOutOfMemory())), "Out of memory");
    EXPECT_EQ(ExceptionMessage(std::make_exception_ptr(EOutOfMemory(kOutOfMemoryWithReference))),
              kOutOfMemoryWithReference);
}

// A line quoted in a conversion message may hold any bytes; each that is not
// part of a valid sequence is shown as U+FFFD, as Qt shows it in the window.
TEST(ErrorText, InvalidBytesShownAsReplacementCharacters) {
    const std::string r = "\xEF\xBF\xBD";
    const struct {
        std::string what;
        std::string shown;
    } cases[] = {
        {"'\xE9' is", "'" + r + "' is"},
        {"\xC0\x80", r + r},                  // overlong
        {"\xED\xA0\x80", r + r + r},          // a surrogate
        {"\xF4\x90\x80\x80", r + r + r + r},  // beyond U+10FFFF
        {"\xE2\x82x", r + r + "x"},           // cut short
        {"\xE1\x80\xE1\x80\x80", r + r + "\xE1\x80\x80"},
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},  // valid, four bytes
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExceptionMessage(std::make_exception_ptr(std::runtime_error(c.what))), c.shown) << c.what;
}

TEST(Messages, ArgumentsGoInInOrderAndAreNotReadAgain) {
    EXPECT_EQ(Message(kCannotOpenFile, {"/tmp/memo1.txt", "No such file or directory"}),
              "Cannot open file \"/tmp/memo1.txt\". No such file or directory");
    EXPECT_EQ(Message(kNotAnInteger, {"%s"}), "'%s' is not a valid integer value");
    EXPECT_EQ(Message(kNotAnInteger, {std::string_view("1\0"
                                                       "2",
                                                       3)}),
              std::string("'1\0"
                          "2' is not a valid integer value",
                          34));
    EXPECT_EQ(Message(kNoEquals, {"--set"}), "--set: no '=' in ''");
    EXPECT_EQ(Message(kStreamWriteError, {"/tmp/a.csv", "No space left on device"}),
              "Stream write error in file \"/tmp/a.csv\". No space left on device");
}

}  // namespace
}  // namespace pidtext
