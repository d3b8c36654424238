// SPDX-License-Identifier: GPL-3.0-or-later
#include "support.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <thread>

extern char** environ;

namespace {

std::atomic<size_t> g_current{0};
std::atomic<size_t> g_peak{0};

}  // namespace

#if !defined(__SANITIZE_ADDRESS__)
// Every allocation carries its size in front of it, so the running total is exact.
namespace {
constexpr size_t kHeader = 16;  // keeps the default alignment of new
void* CountedNew(size_t n) {
    void* raw = std::malloc(n + kHeader);
    if (!raw) throw std::bad_alloc();
    *static_cast<size_t*>(raw) = n;
    const size_t now = g_current.fetch_add(n) + n;
    size_t peak = g_peak.load();
    while (now > peak && !g_peak.compare_exchange_weak(peak, now)) {
    }
    return static_cast<char*>(raw) + kHeader;
}
void CountedDelete(void* p) noexcept {
    if (!p) return;
    void* raw = static_cast<char*>(p) - kHeader;
    g_current.fetch_sub(*static_cast<size_t*>(raw));
    std::free(raw);
}
}  // namespace

void* operator new(size_t n) { return CountedNew(n); }
void* operator new[](size_t n) { return CountedNew(n); }
void* operator new(size_t n, const std::nothrow_t&) noexcept {
    try {
        return CountedNew(n);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](size_t n, const std::nothrow_t& t) noexcept { return operator new(n, t); }
void operator delete(void* p) noexcept { CountedDelete(p); }
void operator delete[](void* p) noexcept { CountedDelete(p); }
void operator delete(void* p, size_t) noexcept { CountedDelete(p); }
void operator delete[](void* p, size_t) noexcept { CountedDelete(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { CountedDelete(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { CountedDelete(p); }
#endif

namespace reliability {

AllocationProbe::AllocationProbe() : start_(g_current.load()) { g_peak.store(start_); }

bool AllocationProbe::available() { return !kSanitized; }

double AllocationProbe::peakMiB() const {
    const size_t peak = g_peak.load();
    return peak > start_ ? static_cast<double>(peak - start_) / (1024.0 * 1024.0) : 0.0;
}

std::string RunSql(const std::string& utf8Path, const std::string& sql) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(utf8Path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return "cannot open " + utf8Path;
    }
    char* err = nullptr;
    std::string result;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) result = err ? err : "error";
    sqlite3_free(err);
    sqlite3_close(db);
    return result;
}

void MakeTable(const std::string& utf8Path, const std::vector<CodeRow>& rows, const std::string& extraSql) {
    std::string sql =
        "CREATE TABLE CharCodeTable(Character TEXT, ShortCode1 TEXT, ShortCode2 TEXT, ShortCode3 TEXT, FullCode TEXT);";
    for (const auto& r : rows)
        sql += std::string("INSERT INTO CharCodeTable VALUES('") + r.ch + "','" + r.s1 + "','" + r.s2 + "','" + r.s3 +
               "','" + r.full + "');";
    sql += extraSql;
    const std::string err = RunSql(utf8Path, sql);
    ASSERT_EQ(err, "") << utf8Path;
}

ChildRun Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& outFile,
               double seconds, bool killWhenDue) {
    std::vector<std::string> environment = env;
    for (char** e = environ; *e; ++e) {
        const std::string var = *e;
        const std::string name = var.substr(0, var.find('='));
        bool overridden = false;
        for (const auto& mine : env) overridden = overridden || mine.rfind(name + "=", 0) == 0;
        if (!overridden) environment.push_back(var);
    }
    std::vector<char*> args, envp;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const auto& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    ChildRun run;
    const int rc = ::posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return run;
    const auto due = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (true) {
        const pid_t done = ::waitpid(pid, &run.status, WNOHANG);
        if (done == pid) break;
        if (std::chrono::steady_clock::now() > due) {
            ::kill(pid, killWhenDue ? SIGTERM : SIGKILL);
            ::waitpid(pid, &run.status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    run.out = ReadFile(outFile);
    return run;
}

}  // namespace reliability
