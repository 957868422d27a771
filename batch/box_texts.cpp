#include <pidbatch/box_texts.h>

#include <pidstorage/parameter_files.h>
#include <pidtext/line_breaks.h>

namespace pidbatch {
namespace {

class TStringText final : public pidstorage::TMemoText {
public:
    explicit TStringText(std::string& text) : text_(&text) {}
    std::string Text() const override { return *text_; }
    void SetText(const std::string& text) override { *text_ = text; }

private:
    std::string* text_;
};

}  // namespace

std::string& TBoxTexts::Of(TBox box) {
    switch (box) {
    case TBox::Memo1: return memo1;
    case TBox::Memo3: return memo3;
    case TBox::Memo5: break;
    }
    return memo5;
}

void LoadBoxTexts(TBoxTexts& texts) {
    // The window's boxes give back the loaded bytes unchanged, so the texts
    // as loaded are the texts a run in the window reads.
    TStringText memo1(texts.memo1), memo3(texts.memo3), memo5(texts.memo5);
    pidstorage::LoadParameterFiles(memo1, memo3, memo5);
}

std::string WithLine(std::string_view text, std::size_t line, std::string_view value) {
    std::string result;
    result.reserve(text.size() + value.size() + 2 * line);
    std::size_t k = 0;
    const auto append = [&](std::string_view piece) {
        if (k != 0) result += pidtext::kLineBreak;
        result += k == line ? value : piece;
        ++k;
    };
    pidtext::ForEachLine(text, append);
    while (k <= line) append({});
    return result;
}

void ApplySettings(TBoxTexts& texts, const std::vector<TLineSetting>& settings) {
    for (const TLineSetting& s : settings) {
        std::string& text = texts.Of(s.where.box);
        text = WithLine(text, s.where.line, s.text);
    }
}

std::exception_ptr RunOnTexts(const TBoxTexts& texts, pidcore::TSeriesSink& series1, pidcore::TSeriesSink& series2,
                              pidcore::TSeriesSink& series3, char32_t decimalSeparator) {
    try {
        pidcore::RunCommand(pidcore::TTextLines(texts.memo5), pidcore::TTextLines(texts.memo3),
                            pidcore::TTextLines(texts.memo1), series1, series2, series3, decimalSeparator);
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

}  // namespace pidbatch
