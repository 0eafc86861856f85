/*
 * Joins the known location parts and the fault into one message, while keeping both separately.
 */
#include "platform/reflect/DataError.h"

namespace teller {

std::string FormatDataMessage(const DataLocation& where, const std::string& what) {
    std::string message;
    for (const std::string* part : {&where.file, &where.object, &where.field}) {
        if (part->empty())
            continue;
        message += *part;
        message += ": ";
    }
    return message + what;
}

// The base class is built first, so the message is formatted before either argument is moved from.
DataError::DataError(DataLocation where, std::string what)
    : std::runtime_error(FormatDataMessage(where, what)),
      where_(std::move(where)),
      what_(std::move(what)) {}

}  // namespace teller
