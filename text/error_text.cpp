#include <pidtext/error_text.h>

#include <pidtext/messages.h>
#include <pidtext/resource_errors.h>
#include <pidtext/utf8.h>

#include <new>

namespace pidtext {

// Any byte of a character beyond ASCII is above the full stop, as the
// character itself is.
std::string WithFinalFullStop(std::string_view message) {
    std::string text(message);
    if (!text.empty() && static_cast<unsigned char>(text.back()) > '.') text += '.';
    return text;
}

std::string ExceptionMessage(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const EOutOfMemory& e) {
        return e.what();
    } catch (const std::bad_alloc&) {
        return kOutOfMemory;
    } catch (const std::exception& e) {
        return ValidUtf8(e.what());
    } catch (...) {
        return kUnknownError;
    }
}

std::string ErrorText(std::exception_ptr error) { return WithFinalFullStop(ExceptionMessage(error)); }

}  // namespace pidtext
