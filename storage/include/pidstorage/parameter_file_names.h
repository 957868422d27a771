// The value boxes whose texts the parameter files keep, and the files' names.
#pragma once

namespace pidstorage {

enum class Box { Memo1, Memo3, Memo5 };

// In the order the files are loaded and saved.
inline constexpr Box kBoxes[] = {Box::Memo1, Box::Memo3, Box::Memo5};

// "memo1.txt", "memo3.txt" or "memo5.txt", in the current directory.
constexpr const char* ParameterFileName(Box box) {
    switch (box) {
        case Box::Memo1:
            return "memo1.txt";
        case Box::Memo3:
            return "memo3.txt";
        case Box::Memo5:
            break;
    }
    return "memo5.txt";
}

}  // namespace pidstorage
