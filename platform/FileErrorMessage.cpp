/*
 * Turns an errno value into a sentence naming the path: Pattern sorts error numbers into a few
 * templates, each with one %1 marker, and FileErrorMessage puts the path in its place.
 */
#include "platform/FileErrorMessage.h"

#include <cerrno>

namespace platform {
namespace {

const char16_t* Pattern(int errorNumber) {
    switch (errorNumber) {
    case ENOENT:
        return u"%1 was not found.";
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
    case EINVAL:
    case EILSEQ:
        return u"%1 contains an incorrect path.";
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case EEXIST:
    case ENOTEMPTY:
        return u"Access to %1 was denied.";
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return u"Disk full while accessing %1.";
    case EMFILE:
    case ENFILE:
        return u"Could not open %1 because there are too many open files.";
    case EIO:
        return u"A hardware I/O error was reported while accessing %1.";
    case EBUSY:
    case ETXTBSY:
        return u"A sharing violation occurred while accessing %1.";
    case EWOULDBLOCK:
        return u"A locking violation occurred while accessing %1.";
    // Any error not listed here, zero included, gets the generic sentence.
    default:
        return u"An unexpected error occurred while accessing %1.";
    }
}

} // namespace

std::u16string FileErrorMessage(int errorNumber, const std::u16string& path) {
    std::u16string message = Pattern(errorNumber);
    // Every pattern holds one %1, so find always succeeds; ENOENT with /m/a.mp3 gives "/m/a.mp3
    // was not found."
    message.replace(message.find(u"%1"), 2, path);
    return message;
}

} // namespace platform
