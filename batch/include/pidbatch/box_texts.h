// The three value boxes' texts as a batch run has them: loaded from the
// parameter files as the window loads them, then changed line by line.
#pragma once

#include <pidbatch/command_line.h>

#include <pidcore/pidcore.h>

#include <exception>
#include <string>
#include <string_view>
#include <vector>

namespace pidbatch {

// Each text as a value box holds it: bytes, lines separated by CR LF.
struct BoxTexts {
    std::string memo1;
    std::string memo3;
    std::string memo5;

    std::string& Of(Box box);
    const std::string& Of(Box box) const { return const_cast<BoxTexts*>(this)->Of(box); }
};

// Loads memo1.txt, memo3.txt and memo5.txt of the current directory in that
// order, as the window does when it starts; the first failure throws and
// leaves that box and the later ones as they were.
void LoadBoxTexts(BoxTexts& texts);

// text with its line number line (from 0) replaced by value; lines past the
// end are added, empty, before it. Lines end at CR LF, lone CR or lone LF and
// are joined again with CR LF.
std::string WithLine(std::string_view text, std::size_t line, std::string_view value);

void ApplySettings(BoxTexts& texts, const std::vector<LineSetting>& settings);

// What --header-comment writes before a table's header (see
// pidtable::CommentLines): program (its name and version), then each line of
// memo5, memo3 and memo1, in the order a run reads them, after its file's
// name ("memo3.txt: 2"); every line a box's text has, the lines a run does
// not read too.
std::vector<std::string> HeaderCommentLines(const BoxTexts& texts, std::string_view program);

// Runs the command on the texts, as a click on OK runs it on the boxes;
// returns the error that stopped it, or null when it completed. progress,
// when given, is told how far it has got; effort takes the controllers' u.
std::exception_ptr RunOnTexts(const BoxTexts& texts, pidcore::SeriesSink& series1, pidcore::SeriesSink& series2,
                              pidcore::SeriesSink& series3, char32_t decimalSeparator,
                              pidcore::RunProgress* progress = nullptr, pidcore::EffortSinks effort = {});

}  // namespace pidbatch
