// A value box for the tests: its text, and whether a load ever touched it.
#pragma once

#include <pidstorage/parameter_files.h>

#include <string>

namespace pidstorage::test {

class StringMemo final : public MemoText {
public:
    StringMemo() = default;
    explicit StringMemo(std::string text) : text_(std::move(text)) {}

    std::string Text() const override { return text_; }
    void SetText(const std::string& text) override {
        text_ = text;
        touched_ = true;
    }
    bool Touched() const { return touched_; }

private:
    std::string text_;
    bool touched_ = false;
};

}  // namespace pidstorage::test
