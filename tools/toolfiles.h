// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QTextStream>

// The files the tool reads and writes besides the catalogue: the import's
// FILE and the export's output, where "-" stands for standard input or output.
// Errors are Exception, naming the file and the cause in words.

// The most an import reads: a full catalogue as JSON is a few megabytes.
inline constexpr qint64 MaxInputBytes = 32 * 1024 * 1024;

// The cause of a failed system call (an errno value) in words:
// "permission denied", "the medium is read-only", "the disk is full".
QString CauseInWords(int systemError);

// What a path is when it is no plain file: "a FIFO", "a folder", "a dangling
// link", ...; empty for a plain file and for a missing path.
QString KindOfNonPlainFile(const QString& path);
// The same for a file's mode as stat gives it: "a folder", "a link", "a FIFO",
// "a character device", "a block device", "a socket", else "a special file".
QString KindOfFileMode(unsigned mode);

// A path as the messages show it: "standard input" for "-", else the path.
QString ShownInput(const QString& path);

// Refuses at once a FILE that is missing, no plain file, or larger than
// MaxInputBytes; "-" always passes.
void RequireInputFile(const QString& path);

// The whole of FILE, or of standard input for "-"; refuses input larger than
// MaxInputBytes before any of it is parsed.
QByteArray ReadInputFile(const QString& path);

// Writes the bytes to FILE, replacing it only once all of them are written (a
// device or FIFO is written directly); "-" writes them to `out`.
void WriteOutputFile(const QString& path, const QByteArray& bytes, QTextStream& out);
