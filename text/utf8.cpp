#include <pidtext/utf8.h>

namespace pidtext {
namespace {

// Calls visit(sequence, bytes) for each valid sequence and each byte that is
// not part of one (length 0) in turn.
template <class Visit>
void ForEachSequence(std::string_view bytes, Visit&& visit) {
    while (!bytes.empty()) {
        const Utf8Sequence s = FirstSequence(bytes);
        const std::size_t length = s.length == 0 ? 1 : s.length;
        visit(s, bytes.substr(0, length));
        bytes.remove_prefix(length);
    }
}

}  // namespace

std::string EncodeUtf8(char32_t c) {
    std::string out;
    AppendUtf8(out, c);
    return out;
}

std::string ValidUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    ForEachSequence(bytes, [&](Utf8Sequence s, std::string_view sequence) {
        if (s.length == 0)
            AppendUtf8(out, kReplacementCharacter);
        else
            out += sequence;
    });
    return out;
}

std::size_t CodePointCount(std::string_view bytes) {
    std::size_t count = 0;
    ForEachSequence(bytes, [&](Utf8Sequence, std::string_view) { ++count; });
    return count;
}

}  // namespace pidtext
