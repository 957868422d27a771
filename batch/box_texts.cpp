#include <pidbatch/box_texts.h>

#include <pidstorage/parameter_files.h>
#include <pidtext/line_breaks.h>

namespace pidbatch {
namespace {

class StringText final : public pidstorage::MemoText {
public:
    explicit StringText(std::string& text) : text_(&text) {}
    std::string Text() const override { return *text_; }
    void SetText(const std::string& text) override { *text_ = text; }

private:
    std::string* text_;
};

}  // namespace

std::string& BoxTexts::Of(Box box) {
    switch (box) {
        case Box::Memo1:
            return memo1;
        case Box::Memo3:
            return memo3;
        case Box::Memo5:
            break;
    }
    return memo5;
}

void LoadBoxTexts(BoxTexts& texts) {
    // The window's boxes give back the loaded bytes unchanged, so the texts
    // as loaded are the texts a run in the window reads.
    StringText memo1(texts.memo1), memo3(texts.memo3), memo5(texts.memo5);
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

void ApplySettings(BoxTexts& texts, const std::vector<LineSetting>& settings) {
    for (const LineSetting& s : settings) {
        std::string& text = texts.Of(s.where.box);
        text = WithLine(text, s.where.line, s.text);
    }
}

std::vector<std::string> HeaderCommentLines(const BoxTexts& texts, std::string_view program) {
    std::vector<std::string> lines{std::string(program)};
    for (const Box box : {Box::Memo5, Box::Memo3, Box::Memo1}) {
        const std::string file = std::string(pidstorage::ParameterFileName(box)) + ": ";
        pidtext::ForEachLine(std::string_view(texts.Of(box)),
                             [&](std::string_view line) { lines.push_back(file + std::string(line)); });
    }
    return lines;
}

std::exception_ptr RunOnTexts(const BoxTexts& texts, pidcore::SeriesSink& series1, pidcore::SeriesSink& series2,
                              pidcore::SeriesSink& series3, char32_t decimalSeparator, pidcore::RunProgress* progress,
                              pidcore::EffortSinks effort) {
    try {
        pidcore::RunCommand(pidcore::TextLines(texts.memo5), pidcore::TextLines(texts.memo3),
                            pidcore::TextLines(texts.memo1), series1, series2, series3, decimalSeparator, progress,
                            effort);
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

}  // namespace pidbatch
