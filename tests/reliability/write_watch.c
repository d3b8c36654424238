// SPDX-License-Identifier: GPL-3.0-or-later
/* Preloaded into a program under test: records every call that opens a file
 * for writing, creates, renames, removes or truncates one, when the path lies
 * under one of the folders in QINGHE_WATCH_DIRS (separated by ':'). Each call
 * is one line "<call> <path>" appended to the file QINGHE_WATCH_LOG. The calls
 * themselves go on unchanged. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

static int watch_log_fd = -2;

static int real_open(const char* path, int flags, mode_t mode) {
    static int (*next)(const char*, int, ...);
    if (!next) next = (int (*)(const char*, int, ...))dlsym(RTLD_NEXT, "open");
    return next(path, flags, mode);
}

/* Makes path absolute against dirfd (AT_FDCWD: the working folder). */
static void absolute(int dirfd, const char* path, char* out, size_t size) {
    char base[PATH_MAX] = "";
    if (!path) path = "";
    if (path[0] == '/') {
        snprintf(out, size, "%s", path);
        return;
    }
    if (dirfd == AT_FDCWD) {
        if (!getcwd(base, sizeof base)) base[0] = 0;
    } else {
        char link[64];
        snprintf(link, sizeof link, "/proc/self/fd/%d", dirfd);
        ssize_t n = readlink(link, base, sizeof base - 1);
        base[n > 0 ? n : 0] = 0;
    }
    snprintf(out, size, "%s/%s", base, path);
}

static int watched(const char* abs) {
    const char* dirs = getenv("QINGHE_WATCH_DIRS");
    if (!dirs || !*dirs) return 0;
    while (*dirs) {
        const char* end = strchr(dirs, ':');
        size_t len = end ? (size_t)(end - dirs) : strlen(dirs);
        if (len > 0 && strncmp(abs, dirs, len) == 0 && (abs[len] == '/' || abs[len] == 0)) return 1;
        if (!end) break;
        dirs = end + 1;
    }
    return 0;
}

static void note(const char* call, int dirfd, const char* path) {
    char abs[PATH_MAX * 2];
    int saved = errno;
    absolute(dirfd, path, abs, sizeof abs);
    if (watched(abs)) {
        if (watch_log_fd == -2) {
            const char* log = getenv("QINGHE_WATCH_LOG");
            watch_log_fd = log ? real_open(log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600) : -1;
        }
        if (watch_log_fd >= 0) {
            char line[PATH_MAX * 2 + 64];
            int n = snprintf(line, sizeof line, "%s %s\n", call, abs);
            if (n > 0) (void)!write(watch_log_fd, line, (size_t)n < sizeof line ? (size_t)n : sizeof line - 1);
        }
    }
    errno = saved;
}

static int writes(int flags) { return (flags & (O_WRONLY | O_RDWR | O_CREAT | O_TRUNC | O_APPEND)) != 0; }
static int mode_writes(const char* mode) { return mode && strpbrk(mode, "wa+") != NULL; }

#define NEXT(name, type)            \
    static type next_##name = NULL; \
    if (!next_##name) next_##name = (type)dlsym(RTLD_NEXT, #name)
#define NEXT_OF(name) NEXT(name, __typeof__(&name))

typedef int (*open_fn)(const char*, int, ...);
typedef int (*openat_fn)(int, const char*, int, ...);
typedef int (*open2_fn)(const char*, int);
typedef int (*openat2_fn)(int, const char*, int);

#define OPEN_LIKE(name)                                 \
    int name(const char* path, int flags, ...) {        \
        mode_t mode = 0;                                \
        if (flags & (O_CREAT | O_TMPFILE)) {            \
            va_list ap;                                 \
            va_start(ap, flags);                        \
            mode = (mode_t)va_arg(ap, int);             \
            va_end(ap);                                 \
        }                                               \
        if (writes(flags)) note(#name, AT_FDCWD, path); \
        NEXT(name, open_fn);                            \
        return next_##name(path, flags, mode);          \
    }
OPEN_LIKE(open)
OPEN_LIKE(open64)

#define OPENAT_LIKE(name)                                   \
    int name(int dirfd, const char* path, int flags, ...) { \
        mode_t mode = 0;                                    \
        if (flags & (O_CREAT | O_TMPFILE)) {                \
            va_list ap;                                     \
            va_start(ap, flags);                            \
            mode = (mode_t)va_arg(ap, int);                 \
            va_end(ap);                                     \
        }                                                   \
        if (writes(flags)) note(#name, dirfd, path);        \
        NEXT(name, openat_fn);                              \
        return next_##name(dirfd, path, flags, mode);       \
    }
OPENAT_LIKE(openat)
OPENAT_LIKE(openat64)

/* The checked forms the compiler emits with _FORTIFY_SOURCE. */
int __open_2(const char* path, int flags) {
    if (writes(flags)) note("open", AT_FDCWD, path);
    NEXT(__open_2, open2_fn);
    return next___open_2(path, flags);
}
int __open64_2(const char* path, int flags) {
    if (writes(flags)) note("open64", AT_FDCWD, path);
    NEXT(__open64_2, open2_fn);
    return next___open64_2(path, flags);
}
int __openat_2(int dirfd, const char* path, int flags) {
    if (writes(flags)) note("openat", dirfd, path);
    NEXT(__openat_2, openat2_fn);
    return next___openat_2(dirfd, path, flags);
}
int __openat64_2(int dirfd, const char* path, int flags) {
    if (writes(flags)) note("openat64", dirfd, path);
    NEXT(__openat64_2, openat2_fn);
    return next___openat64_2(dirfd, path, flags);
}

int creat(const char* path, mode_t mode) {
    note("creat", AT_FDCWD, path);
    NEXT_OF(creat);
    return next_creat(path, mode);
}
int creat64(const char* path, mode_t mode) {
    note("creat64", AT_FDCWD, path);
    NEXT_OF(creat64);
    return next_creat64(path, mode);
}

FILE* fopen(const char* path, const char* mode) {
    if (mode_writes(mode)) note("fopen", AT_FDCWD, path);
    NEXT_OF(fopen);
    return next_fopen(path, mode);
}
FILE* fopen64(const char* path, const char* mode) {
    if (mode_writes(mode)) note("fopen64", AT_FDCWD, path);
    NEXT_OF(fopen64);
    return next_fopen64(path, mode);
}
FILE* freopen(const char* path, const char* mode, FILE* stream) {
    if (path && mode_writes(mode)) note("freopen", AT_FDCWD, path);
    NEXT_OF(freopen);
    return next_freopen(path, mode, stream);
}

int rename(const char* from, const char* to) {
    note("rename", AT_FDCWD, from);
    note("rename", AT_FDCWD, to);
    NEXT_OF(rename);
    return next_rename(from, to);
}
int renameat(int fromfd, const char* from, int tofd, const char* to) {
    note("renameat", fromfd, from);
    note("renameat", tofd, to);
    NEXT_OF(renameat);
    return next_renameat(fromfd, from, tofd, to);
}
int renameat2(int fromfd, const char* from, int tofd, const char* to, unsigned flags) {
    note("renameat2", fromfd, from);
    note("renameat2", tofd, to);
    NEXT_OF(renameat2);
    return next_renameat2(fromfd, from, tofd, to, flags);
}
int unlink(const char* path) {
    note("unlink", AT_FDCWD, path);
    NEXT_OF(unlink);
    return next_unlink(path);
}
int unlinkat(int dirfd, const char* path, int flags) {
    note("unlinkat", dirfd, path);
    NEXT_OF(unlinkat);
    return next_unlinkat(dirfd, path, flags);
}
int remove(const char* path) {
    note("remove", AT_FDCWD, path);
    NEXT_OF(remove);
    return next_remove(path);
}
int mkdir(const char* path, mode_t mode) {
    note("mkdir", AT_FDCWD, path);
    NEXT_OF(mkdir);
    return next_mkdir(path, mode);
}
int mkdirat(int dirfd, const char* path, mode_t mode) {
    note("mkdirat", dirfd, path);
    NEXT_OF(mkdirat);
    return next_mkdirat(dirfd, path, mode);
}
int truncate(const char* path, off_t length) {
    note("truncate", AT_FDCWD, path);
    NEXT_OF(truncate);
    return next_truncate(path, length);
}
