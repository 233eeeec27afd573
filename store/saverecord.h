// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

struct TFileInfo;

// The records' text and what makes one ours: docs/store.md, "The save records".

// The names one catalogue file goes by while a save replaces it. A catalogue
// file that is a symbolic link is replaced at the link's target, so the link
// stays a link.
struct TSaveNames {
    std::string Path;      // the catalogue file's own name, the one the load opens
    std::string Target;    // where a chain of links from Path ends; Path itself otherwise
    std::string Temporary; // the new content, until it takes Target's name
    std::string Backup;    // a second name of the old file, until the save is committed
    std::string Folder;    // the folder that holds Target
    // Target lies beyond a link out of "base": its names are not the program's
    // own, and the record proves which files there the save made.
    bool Beyond = false;
};

// Where a save of one catalogue folder keeps its files. The two records live in
// "base" beside the catalogue files; a reader that knows only the three files
// never looks at them.
struct TSaveLayout {
    TSaveNames Files[3];
    std::string Base;      // the "base" folder
    std::string Begun;     // a save under way: old files may have been replaced
    std::string Committed; // every new file is in place: the old copies may go
};

// The layout for the three catalogue files at `paths` in the folder `base`.
// Fails where a chain of links cannot be followed; the layout then names what
// it could resolve.
int MakeSaveLayout(const std::string& base, const std::string (&paths)[3], TSaveLayout& layout);

// The folders of the layout that a save changes, each once: the targets' and
// base. A failure stops it, naming its folder in `failed` where one is given.
int SyncSaveFolders(const TSaveLayout& layout, std::string* failed = nullptr);

// Which file a save met or made, as this machine alone knows it: its inode
// number and its birth time to the nanosecond. Size and hash are no proof: an
// author elsewhere knows both for an empty or a standard file, and can write
// them into a record he sends along. The birth time of a file on this machine
// is set by the system when the file is made here, never by a program, and no
// one elsewhere can know it in advance; it stays through the save's link and
// renames (which change the file's ctime). The device number is left out: a
// disk can come back under another one after a restart. Where the system
// gives no birth time (some file systems, Windows) nothing is known, and
// nothing beyond a link can be proved. A user of this machine who may stat
// the files can read both numbers: only a writer told to follow the link acts
// on the proof.
struct TFileIdentity {
    std::uint64_t Inode = 0;
    std::uint64_t Born = 0; // nanoseconds since 1970; 0 when unknown
    bool Known() const { return Born != 0; }
    bool operator==(const TFileIdentity&) const = default;
};

// The identity of the file that `info` describes (unknown for no plain file).
TFileIdentity IdentityOf(const TFileInfo& info);
// Whether the name `path` itself (a link is not followed) is the plain file of
// that known identity.
bool HasIdentity(const std::string& path, const TFileIdentity& identity);

// What a save knows of the content of one catalogue file.
struct TFileContents {
    bool HadOld = false; // an old file existed and is replaced
    std::uint64_t OldSize = 0;
    std::uint64_t OldHash = 0;
    std::uint64_t NewSize = 0;
    std::uint64_t NewHash = 0;
    // The old file (its ".bak" after step 4) and the new one (the ".tmp", then
    // the file itself); unknown in records of before.
    TFileIdentity OldFile;
    TFileIdentity NewFile;
    bool operator==(const TFileContents&) const = default;
};

struct TSaveRecord {
    TFileContents Files[3];
};

enum class TRecordState {
    Absent,
    Incomplete, // cut off while it was written: it stands for nothing
    Complete,
};

// Writes the record at `path` and flushes it (the folder entry is the caller's).
int WriteSaveRecord(const std::string& path, const TSaveRecord& record);
// Whether the file at `path` is a record of ours cut off while it was written:
// shorter than a record and the start of one (empty included).
bool IsCutOffRecord(const std::string& path);
// Reads a record; 0 also when there is none (Absent).
int ReadSaveRecord(const std::string& path, TRecordState& state, TSaveRecord& record);
// The record in `text`, as ReadSaveRecord finds it in a file: false where it
// is not a whole record of ours (a new file larger than its table can hold
// included).
bool ParseSaveRecord(std::string_view text, TSaveRecord& record);

// A 64-bit FNV-1a hash, continued from `hash`: damage that a lost flush leaves
// in a file shows in it.
inline constexpr std::uint64_t ContentHashStart = 14695981039346656037ull;
std::uint64_t ContentHash(const char* data, std::size_t size,
                          std::uint64_t hash = ContentHashStart);
// The size and hash of an open file, read from its start, at most `limit`
// bytes of it (size then says how many were read).
int HashOpenFile(int fd, std::uint64_t& size, std::uint64_t& hash,
                 std::uint64_t limit = UINT64_MAX);
// Whether the regular file at `path` holds exactly that content; false for a
// missing file or another kind of file. It reads at most size + 1 bytes.
bool FileHolds(const std::string& path, std::uint64_t size, std::uint64_t hash);
