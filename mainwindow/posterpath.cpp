/*
 * Turns a film's poster name into a relative file path, or into nothing when the name could lead
 * elsewhere.
 */
#include "posterpath.h"

#include "toolkit/core/codepage.h"

#include <algorithm>

std::optional<QString> PosterPath(QByteArrayView posterName) {
    const QByteArrayView name = posterName.first(std::min(posterName.size(), PosterNameLength));
    if (name.isEmpty() || name == "." || name == "..")
        return std::nullopt;
    // Only the cut name is checked: a separator after byte 10 refuses nothing.
    for (const char byte : name) {
        if (byte == '/' || byte == '\\' || byte == '\0')
            return std::nullopt;
    }
    return QStringLiteral("base/posters/") + AnsiToString(name) + QStringLiteral(".jpg");
}
