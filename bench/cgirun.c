/* Starts CGI requests the way a web server does: the program itself, without a
 * shell or wrapper, with exactly the scenario's environment, the POST body on
 * standard input and standard output a pipe that is drained here.
 *
 * A scenario is a directory holding
 *   env           lines "export NAME='value'" (bench/scenarios.py writes them)
 *   body          the POST body
 *   passwd group  optional: the user database, bind-mounted over /etc/passwd
 *                 and /etc/group for its requests (glibc's files database), so
 *                 run this inside a private mount namespace (unshare -m)
 *
 * cgirun exec DIR PROGRAM [ARGS...]
 *     Sets up DIR's database, environment and input and replaces itself with
 *     PROGRAM (valgrind or /usr/bin/time in front of the program, for example).
 * cgirun time RUNS WARMUP OUT NAME=DIR=PROGRAM[=ARG] ...
 *     Paired runs: RUNS rounds (after WARMUP untimed ones), each starting every
 *     scenario once with posix_spawn, in an order that rotates by round. Writes
 *     one line per request to OUT: "name round wall_ns maxrss_kib status".
 *     The database is switched between requests, outside the timed span. The
 *     first request of each scenario leaves its page in DIR/page and its
 *     standard error in DIR/stderr. */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#define MAX_SCENARIOS 16

struct scenario {
    char name[64];
    char dir[4096];
    char* argv[3];
    char* envp[256];
    char envText[65536];
    int hasDatabase;
};

static void die(const char* what) {
    perror(what);
    exit(2);
}

/* Reads DIR/env into s->envp, dropping the quotes around each value. */
static void readEnv(struct scenario* s) {
    char path[4200];
    FILE* f;
    size_t len;
    int n = 0;
    char* line;
    char* save = NULL;

    snprintf(path, sizeof path, "%s/env", s->dir);
    f = fopen(path, "r");
    if (f == NULL)
        die(path);
    len = fread(s->envText, 1, sizeof s->envText - 1, f);
    fclose(f);
    s->envText[len] = '\0';
    for (line = strtok_r(s->envText, "\n", &save); line != NULL && n < 255;
         line = strtok_r(NULL, "\n", &save)) {
        char* out;
        char* p;
        char* eq;
        if (strncmp(line, "export ", 7) == 0)
            line += 7;
        eq = strchr(line, '=');
        if (eq == NULL)
            continue;
        out = eq + 1;
        for (p = eq + 1; *p != '\0'; ++p)
            if (*p != '\'')
                *out++ = *p;
        *out = '\0';
        s->envp[n++] = line;
    }
    s->envp[n] = NULL;
}

/* Bind-mounts DIR/passwd and DIR/group over the system's files (replacing an
 * earlier mount of ours); nothing when DIR has no database. */
static void useDatabase(const struct scenario* s) {
    static char current[4096];
    const char* files[] = {"passwd", "group"};
    int i;

    if (!s->hasDatabase || strcmp(current, s->dir) == 0)
        return;
    for (i = 0; i < 2; ++i) {
        char source[4200], target[64];
        snprintf(source, sizeof source, "%s/%s", s->dir, files[i]);
        snprintf(target, sizeof target, "/etc/%s", files[i]);
        if (current[0] != '\0' && umount2(target, MNT_DETACH) != 0)
            die(target);
        if (mount(source, target, NULL, MS_BIND, NULL) != 0) {
            fprintf(stderr, "cgirun: cannot bind %s over %s (run inside unshare -m as root): %s\n",
                    source, target, strerror(errno));
            exit(2);
        }
    }
    snprintf(current, sizeof current, "%s", s->dir);
}

static void load(struct scenario* s, const char* name, const char* dir) {
    char path[4200];
    struct stat st;
    snprintf(s->name, sizeof s->name, "%s", name);
    snprintf(s->dir, sizeof s->dir, "%s", dir);
    readEnv(s);
    snprintf(path, sizeof path, "%s/passwd", dir);
    s->hasDatabase = stat(path, &st) == 0;
}

static int openIn(const struct scenario* s, const char* file, int flags) {
    char path[4200];
    int fd;
    snprintf(path, sizeof path, "%s/%s", s->dir, file);
    fd = open(path, flags | O_CLOEXEC, 0644);
    if (fd < 0)
        die(path);
    return fd;
}

static long long nowNs(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (long long)t.tv_sec * 1000000000LL + t.tv_nsec;
}

/* One request; returns the wall time in ns and fills maxrss (KiB) and status. */
static long long request(const struct scenario* s, int keep, long* maxrss, int* status) {
    static char sink[65536];
    posix_spawn_file_actions_t fa;
    int out[2];
    int in = openIn(s, "body", O_RDONLY);
    int err = keep ? openIn(s, "stderr", O_WRONLY | O_CREAT | O_TRUNC)
                   : open("/dev/null", O_WRONLY | O_CLOEXEC);
    int page = keep ? openIn(s, "page", O_WRONLY | O_CREAT | O_TRUNC) : -1;
    pid_t pid;
    struct rusage ru;
    int ws = 0;
    long long start, end;
    ssize_t n;

    if (pipe2(out, O_CLOEXEC) != 0)
        die("pipe");
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, in, 0);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_adddup2(&fa, err, 2);
    start = nowNs();
    if (posix_spawn(&pid, s->argv[0], &fa, NULL, s->argv, s->envp) != 0)
        die(s->argv[0]);
    close(out[1]);
    while ((n = read(out[0], sink, sizeof sink)) != 0) {
        if (n < 0) {
            if (errno == EINTR)
                continue;
            die("read");
        }
        if (page >= 0 && write(page, sink, (size_t)n) != n)
            die("page");
    }
    if (wait4(pid, &ws, 0, &ru) != pid)
        die("wait4");
    end = nowNs();
    posix_spawn_file_actions_destroy(&fa);
    close(out[0]);
    close(in);
    close(err);
    if (page >= 0)
        close(page);
    *maxrss = ru.ru_maxrss;
    *status = WIFEXITED(ws) ? WEXITSTATUS(ws) : 128 + WTERMSIG(ws);
    return end - start;
}

static int execMode(int argc, char** argv) {
    struct scenario* s = calloc(1, sizeof *s);
    int in;
    if (argc < 4) {
        fputs("usage: cgirun exec DIR PROGRAM [ARGS...]\n", stderr);
        return 2;
    }
    load(s, "exec", argv[2]);
    useDatabase(s);
    in = openIn(s, "body", O_RDONLY);
    if (dup2(in, 0) < 0)
        die("dup2");
    execve(argv[3], argv + 3, s->envp);
    die(argv[3]);
    return 127;
}

static int timeMode(int argc, char** argv) {
    static struct scenario list[MAX_SCENARIOS];
    int count = 0;
    int runs, warmup, r, i;
    FILE* out;

    if (argc < 6) {
        fputs("usage: cgirun time RUNS WARMUP OUT NAME=DIR=PROGRAM[=ARG] ...\n", stderr);
        return 2;
    }
    runs = atoi(argv[2]);
    warmup = atoi(argv[3]);
    out = fopen(argv[4], "w");
    if (out == NULL)
        die(argv[4]);
    for (i = 5; i < argc && count < MAX_SCENARIOS; ++i) {
        struct scenario* s = &list[count++];
        char* fields[4] = {NULL, NULL, NULL, NULL};
        char* save = NULL;
        int k = 0;
        for (char* f = strtok_r(argv[i], "=", &save); f != NULL && k < 4;
             f = strtok_r(NULL, "=", &save))
            fields[k++] = f;
        if (k < 3) {
            fprintf(stderr, "cgirun: bad scenario %s\n", argv[i]);
            return 2;
        }
        load(s, fields[0], fields[1]);
        s->argv[0] = fields[2];
        s->argv[1] = fields[3];
        s->argv[2] = NULL;
    }
    for (r = -warmup; r < runs; ++r) {
        for (i = 0; i < count; ++i) {
            /* Rotating the order keeps any cost of going first or last off one scenario. */
            const struct scenario* s = &list[((r + warmup) + i) % count];
            long maxrss = 0;
            int status = 0;
            long long ns;
            useDatabase(s);
            ns = request(s, r == -warmup, &maxrss, &status);
            if (r >= 0)
                fprintf(out, "%s %d %lld %ld %d\n", s->name, r, ns, maxrss, status);
        }
    }
    return fclose(out) == 0 ? 0 : 1;
}

int main(int argc, char** argv) {
    if (argc > 1 && strcmp(argv[1], "exec") == 0)
        return execMode(argc, argv);
    if (argc > 1 && strcmp(argv[1], "time") == 0)
        return timeMode(argc, argv);
    fputs("usage: cgirun exec DIR PROGRAM [ARGS...] | cgirun time RUNS WARMUP OUT "
          "NAME=DIR=PROGRAM[=ARG] ...\n",
          stderr);
    return 2;
}
