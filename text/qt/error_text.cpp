/*
 * Turns a caught exception into display text by rethrowing it to select on its type.
 */
#include <pidtextqt/error_text.h>

#include <new>

namespace pidtextqt {

QString WithFinalFullStop(const QString& message) {
    // 'y' (121) is above '.' (46), ')' (41) is not.
    if (!message.isEmpty() && message.back().unicode() > u'.') return message + u'.';
    return message;
}

QString ExceptionMessage(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::bad_alloc&) {
        // bad_alloc derives from std::exception, so this handler must come first.
        return QStringLiteral("Out of memory");
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("An unknown error occurred");
    }
}

QString ErrorBoxText(std::exception_ptr error) { return WithFinalFullStop(ExceptionMessage(error)); }

}  // namespace pidtextqt
