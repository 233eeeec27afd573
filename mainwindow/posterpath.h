#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>

// The one rule that turns a film's poster name into its poster file, used by
// the wall, the details view and the poster import.

// The longest poster name; bytes beyond it are not part of the name.
inline constexpr qsizetype PosterNameLength = 10;

// "base/posters/" + the name's first 10 windows-1251 bytes + ".jpg", relative to
// the working folder. An empty name means no poster. A name that is not a plain
// file name (a path separator, a NUL byte, "." or "..") names no poster either,
// so no file outside the poster folder is ever opened or written.
std::optional<QString> PosterPath(QByteArrayView posterName);
