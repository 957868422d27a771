#include <pidbatch/standard_streams.h>

#include <pidtext/error_text.h>

#include <cstdio>

namespace pidbatch {

void PrintOut(std::string_view text) { std::fwrite(text.data(), 1, text.size(), stdout); }

void PrintError(std::exception_ptr error) { PrintErrorLine(pidtext::ErrorText(error)); }

void PrintErrorLine(std::string_view text) {
    // Anything printed before comes first.
    std::fflush(stdout);
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

}  // namespace pidbatch
