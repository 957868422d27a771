// How the core and the parameter files see a value box.
#pragma once

#include <pidcore/pidcore.h>
#include <pidstorage/parameter_files.h>

#include <QPlainTextEdit>

#include <string>

namespace pidui {

// The box's whole text as file bytes: its logical lines (not the wrapped
// display lines) joined by CR LF, characters as UTF-8, carried bytes restored.
std::string MemoBytes(const QPlainTextEdit& memo);

// The box's logical lines as the core reads them, taken when called.
pidcore::TextLines LinesOf(const QPlainTextEdit& memo);

// The box as the parameter files load and save it.
class MemoFileText final : public pidstorage::MemoText {
public:
    explicit MemoFileText(QPlainTextEdit& memo) : memo_(&memo) {}
    std::string Text() const override;
    void SetText(const std::string& text) override;

private:
    QPlainTextEdit* memo_;
};

}  // namespace pidui
