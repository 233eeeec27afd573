// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <string>
#include <string_view>

// A file name as the program's own file calls take it: on POSIX the bytes the
// system names the file with (QFile::encodeName's), on Windows UTF-8, which
// the calls turn into the UTF-16 of the system's wide calls, so that no name
// passes through the ANSI code page and loses its letters.
std::string EncodedFileName(const QString& name);
QString DecodedFileName(std::string_view name);

#ifdef _WIN32
// The UTF-16 name that Windows' wide calls take, of an encoded name.
std::wstring WideFileName(const char* name);
#endif
