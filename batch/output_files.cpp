#include <pidbatch/output_files.h>

#include <pidbatch/command_line.h>
#include <pidbatch/standard_streams.h>
#include <pidstorage/atomic_file.h>
#include <pidstorage/parameter_file_names.h>
#include <pidtext/messages.h>

#include <filesystem>

namespace pidbatch {
namespace {

bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
    std::error_code error;
    // The same file under another name, or through a (hard or symbolic) link.
    if (std::filesystem::equivalent(a, b, error)) return true;
    // A name that would create it.
    std::error_code errorA, errorB;
    const auto canonicalA = std::filesystem::weakly_canonical(a, errorA);
    const auto canonicalB = std::filesystem::weakly_canonical(b, errorB);
    return !errorA && !errorB && canonicalA == canonicalB;
}

}  // namespace

void CheckNotParameterFile(const std::string& file, const char* option) {
    for (const pidstorage::Box box : pidstorage::kBoxes)
        if (const char* name = pidstorage::ParameterFileName(box); SameFile(file, name))
            throw EUsageError(pidtext::Message(pidtext::kIsAParameterFile, {option, file, name}));
}

void WriteCsv(const std::string& file, const pidstorage::FileContents& table) {
    if (file == "-") {
        FlushOut();
        pidstorage::WriteToStandardOutput(table);
    } else {
        pidstorage::SaveFileAtomically(file, table, pidstorage::kScriptOutput);
    }
}

}  // namespace pidbatch
