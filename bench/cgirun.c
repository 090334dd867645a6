/* Starts one CGI request the way a web server does, without a shell: the
 * environment is exactly the NAME='value' pairs of ENVFILE (lines "export
 * NAME='value'", as bench/scenarios.py writes them), standard input is BODY,
 * and PROGRAM replaces this process (execve, no fork), so that hyperfine can
 * time requests with --shell=none.
 * Usage: cgirun ENVFILE BODY PROGRAM [ARGS...] */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

int main(int argc, char** argv) {
    static char text[65536];
    static char* envp[256];
    int n = 0;
    FILE* f;
    size_t len;
    char* line;
    int fd;

    if (argc < 4) {
        fputs("usage: cgirun ENVFILE BODY PROGRAM [ARGS...]\n", stderr);
        return 2;
    }
    f = fopen(argv[1], "r");
    if (f == NULL) {
        perror(argv[1]);
        return 2;
    }
    len = fread(text, 1, sizeof text - 1, f);
    fclose(f);
    text[len] = '\0';
    for (line = strtok(text, "\n"); line != NULL && n < 255; line = strtok(NULL, "\n")) {
        char* eq;
        char* out;
        char* p;
        if (strncmp(line, "export ", 7) == 0)
            line += 7;
        eq = strchr(line, '=');
        if (eq == NULL)
            continue;
        /* Drop the single quotes around the value in place. */
        out = eq + 1;
        for (p = eq + 1; *p != '\0'; ++p)
            if (*p != '\'')
                *out++ = *p;
        *out = '\0';
        envp[n++] = line;
    }
    envp[n] = NULL;

    fd = open(argv[2], O_RDONLY);
    if (fd < 0 || dup2(fd, 0) < 0) {
        perror(argv[2]);
        return 2;
    }
    close(fd);
    execve(argv[3], argv + 3, envp);
    perror(argv[3]);
    return 127;
}
