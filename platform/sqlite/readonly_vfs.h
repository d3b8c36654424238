// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A read-only connection to a WAL table must keep the WAL's index somewhere.
// SQLite's own choice is a -shm file beside the table, created if missing and
// never removed by a reader. This VFS wraps the default one and refuses that
// shared memory in the way a read-only -shm file would ("cannot initialise"),
// which makes SQLite build the index in private heap memory from the -wal for
// each read. It also opens a -wal only if it exists, and only for reading.

namespace platform::sqlite::readonly_vfs {

// Registers the VFS once, on first use (never as the default one); returns its
// name for sqlite3_open_v2, or null when SQLite has no default VFS to wrap.
const char* Register();

}  // namespace platform::sqlite::readonly_vfs
