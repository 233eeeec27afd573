// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// What a power cut would leave: from StartFlushLog on, every flush this process
// makes (fsync or fdatasync) is written down in the folder given, with what it made
// durable. A file's flush keeps a copy of its bytes; a folder's flush keeps the
// names of its files with their inodes. The log's file "events" has one line a
// flush, in order:
//
//   F INODE COPY          the file INODE held the bytes of the log's file COPY
//   D FOLDER NAME INODE…  the folder FOLDER held these names of regular files
//
// Each line is written before the flush returns, so a process killed at any
// instant has logged exactly the flushes it made. Every file named in the log is
// kept open to the end of the process, so that no inode number is used twice.
void StartFlushLog(const std::string& folder);
