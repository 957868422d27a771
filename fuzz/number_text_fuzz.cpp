// Fuzzes the exact number text: every 8 input bytes are a double's bits, whose
// text must be the C++ library's std::to_chars text (but a NaN's sign, which
// ours drops) and read back as the same double.
#include <pidtext/number_text.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    for (; size >= 8; data += 8, size -= 8) {
        double value;
        std::memcpy(&value, data, 8);
        char ours[pidtext::kExactTextRoom];
        const std::string_view text(ours, static_cast<std::size_t>(pidtext::WriteExactText(ours, value) - ours));
        if (std::isnan(value)) {
            if (text != "nan") std::abort();
            continue;
        }
        char reference[64];
        const char* end = std::to_chars(reference, reference + sizeof reference, value).ptr;
        if (text != std::string_view(reference, static_cast<std::size_t>(end - reference))) std::abort();
        double back = 0;
        if (std::from_chars(text.data(), text.data() + text.size(), back).ptr != text.data() + text.size())
            std::abort();
        if (std::memcmp(&back, &value, 8) != 0) std::abort();
    }
    return 0;
}
