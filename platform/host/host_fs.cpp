// Where the engine's DOS-style names meet the Linux file system: path mapping
// with case-insensitive component matching, file and directory operations, and
// the DOS-style directory search.
#include "platform/host/host_fs.h"
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <vector>

namespace {

// Longest host path handled; longer names fail instead of being cut short, since
// a shortened name could reach a different file.
constexpr size_t MAX_PATH_BYTES = 4096;

struct FindState {
    std::vector<HostFindData> matches;
    size_t next = 0;
};
FindState F;

bool Exists(const std::string &path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// The entry of directory dir whose name equals name without regard to case; the
// smallest such name when several differ only in case, so the choice is stable.
bool FindCaseless(const std::string &dir, const std::string &name, std::string *found) {
    DIR *d = opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return false;
    bool any = false;
    while (struct dirent *e = readdir(d)) {
        if (strcasecmp(e->d_name, name.c_str()) != 0) continue;
        if (!any || strcmp(e->d_name, found->c_str()) < 0) *found = e->d_name;
        any = true;
    }
    closedir(d);
    return any;
}

// DOS name to a Linux path as written: no drive, forward slashes.
std::string Plain(const char *dosName) {
    const char *p = dosName;
    if (isalpha((unsigned char)p[0]) && p[1] == ':') p += 2;
    std::string path(p);
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

// Each component that does not exist as written takes the name of an entry that
// matches it without regard to case; a component with no match stays as written
// (the last one of a file being created, or a name that is simply missing).
std::string Resolve(const std::string &path) {
    if (path.empty() || Exists(path)) return path;
    std::string resolved = path[0] == '/' ? "/" : "";
    size_t pos = 0;
    while (pos <= path.size()) {
        size_t slash = path.find('/', pos);
        if (slash == std::string::npos) slash = path.size();
        std::string part = path.substr(pos, slash - pos);
        pos = slash + 1;
        if (part.empty()) continue;
        std::string dir = resolved;
        if (!dir.empty() && dir.back() != '/') dir += '/';
        std::string candidate = dir + part;
        std::string found;
        if (part != "." && part != ".." && !Exists(candidate) &&
            FindCaseless(dir.empty() ? "." : dir, part, &found))
            candidate = dir + found;
        resolved = candidate;
    }
    if (path.back() == '/' && !resolved.empty() && resolved.back() != '/') resolved += '/';
    return resolved;
}

bool Mapped(const char *dosName, std::string *out) {
    if (!dosName) return false;
    *out = Resolve(Plain(dosName));
    return !out->empty() && out->size() < MAX_PATH_BYTES;
}

// DOS wildcards without regard to case: '*' any run, '?' any one character.
bool Glob(const char *pattern, const char *name) {
    const char *star = nullptr, *resume = nullptr;
    while (*name) {
        if (*pattern == '*') {
            star = pattern++;
            resume = name;
        } else if (*pattern == '?' || (*pattern && tolower((unsigned char)*pattern) ==
                                                       tolower((unsigned char)*name))) {
            ++pattern;
            ++name;
        } else if (star) {
            pattern = star + 1;
            name = ++resume;
        } else {
            return false;
        }
    }
    while (*pattern == '*') ++pattern;
    return *pattern == 0;
}

// A pattern ending in ".*" also matches the name with no extension at all, so
// "*.*" matches every file.
bool DosMatch(const std::string &pattern, const char *name) {
    if (Glob(pattern.c_str(), name)) return true;
    size_t n = pattern.size();
    if (n >= 2 && pattern[n - 2] == '.' && pattern[n - 1] == '*' && !strchr(name, '.'))
        return Glob(pattern.substr(0, n - 2).c_str(), name);
    return false;
}

} // namespace

const char *HostMapPath(const char *dosName, char *out, u32 capacity) {
    if (!out || capacity == 0) return out;
    std::string path;
    if (!Mapped(dosName, &path) || path.size() + 1 > capacity) {
        out[0] = 0;
        return out;
    }
    memcpy(out, path.c_str(), path.size() + 1);
    return out;
}

FILE *HostFopen(const char *dosName, const char *mode) {
    std::string path;
    if (!mode || !Mapped(dosName, &path)) return nullptr;
    char hostMode[16];
    size_t n = 0;
    for (const char *m = mode; *m && n + 1 < sizeof hostMode; ++m)
        if (*m != 't') hostMode[n++] = *m;
    hostMode[n] = 0;
    FILE *f = fopen(path.c_str(), hostMode);
    if (!f) return nullptr;
    // A directory is not a file to the engine, as under DOS.
    struct stat st;
    if (fstat(fileno(f), &st) == 0 && S_ISDIR(st.st_mode)) {
        fclose(f);
        errno = EISDIR;
        return nullptr;
    }
    return f;
}

i32 HostFileKind(const char *dosName) {
    std::string path;
    struct stat st;
    if (!Mapped(dosName, &path) || stat(path.c_str(), &st) != 0) return HOST_FILE_NONE;
    return S_ISREG(st.st_mode) ? HOST_FILE_REGULAR : HOST_FILE_OTHER;
}

i32 HostChdir(const char *dosPath) {
    std::string path;
    if (!Mapped(dosPath, &path)) return -1;
    return chdir(path.c_str()) == 0 ? 0 : -1;
}

i32 HostMkdir(const char *dosPath) {
    std::string path;
    if (!Mapped(dosPath, &path)) return -1;
    return mkdir(path.c_str(), 0777) == 0 ? 0 : -1;
}

i32 HostRename(const char *oldName, const char *newName) {
    std::string from, to;
    if (!Mapped(oldName, &from) || !Mapped(newName, &to)) return -1;
    return rename(from.c_str(), to.c_str()) == 0 ? 0 : -1;
}

i32 HostRemove(const char *dosName) {
    std::string path;
    if (!Mapped(dosName, &path)) return -1;
    return unlink(path.c_str()) == 0 ? 0 : -1;
}

i32 HostFlushFile(FILE *stream) {
    if (fflush(stream) != 0) return -1;
    return fsync(fileno(stream)) == 0 ? 0 : -1;
}

u32 HostGetCurrentDirectory(char *buffer, u32 capacity) {
    if (!buffer || capacity == 0) return 0;
    buffer[0] = 0;
    char cwd[MAX_PATH_BYTES];
    if (!getcwd(cwd, sizeof cwd)) return 0;
    size_t length = 2 + strlen(cwd);
    if (length + 1 > capacity) return 0;
    buffer[0] = 'C';
    buffer[1] = ':';
    for (size_t i = 0; cwd[i]; ++i) buffer[2 + i] = cwd[i] == '/' ? '\\' : cwd[i];
    buffer[length] = 0;
    return (u32)length;
}

u64 HostDiskFreeBytes() {
    struct statvfs vfs;
    if (statvfs(".", &vfs) != 0) return 0;
    return (u64)vfs.f_bavail * (u64)vfs.f_frsize;
}

i32 HostFindFirst(const char *dosPattern, HostFindData *found) {
    HostFindClose();
    if (!dosPattern || !found) return -1;
    std::string plain = Plain(dosPattern);
    size_t slash = plain.rfind('/');
    std::string pattern = slash == std::string::npos ? plain : plain.substr(slash + 1);
    std::string dir = slash == std::string::npos ? "." : Resolve(plain.substr(0, slash + 1));
    if (dir.empty() || dir.size() >= MAX_PATH_BYTES) return -1;
    if (dir.back() != '/') dir += '/';
    DIR *d = opendir(dir.c_str());
    if (!d) return -1;
    while (struct dirent *e = readdir(d)) {
        size_t length = strlen(e->d_name);
        if (length >= sizeof found->name || !DosMatch(pattern, e->d_name)) continue;
        struct stat st;
        if (stat((dir + e->d_name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        HostFindData match;
        memcpy(match.name, e->d_name, length + 1);
        match.size = (u64)st.st_size;
        F.matches.push_back(match);
    }
    closedir(d);
    std::sort(F.matches.begin(), F.matches.end(), [](const HostFindData &a, const HostFindData &b) {
        return strcmp(a.name, b.name) < 0;
    });
    return HostFindNext(found);
}

i32 HostFindNext(HostFindData *found) {
    if (!found || F.next >= F.matches.size()) return -1;
    *found = F.matches[F.next++];
    return 0;
}

void HostFindClose() {
    F.matches.clear();
    F.next = 0;
}
