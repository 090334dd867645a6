/* The floor for a whole-request benchmark: a minimal CGI program that reads
 * CONTENT_LENGTH bytes of POST body from stdin and writes the same header as
 * zrdkmpgt followed by a body of N bytes (argument 1, default 40000), so that
 * it does the same amount of I/O as the page it is compared with. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int main(int argc, char** argv) {
    long want = 0;
    long size = argc > 1 ? atol(argv[1]) : 40000;
    const char* len = getenv("CONTENT_LENGTH");
    char buf[8192];

    if (len != NULL)
        want = atol(len);
    while (want > 0) {
        size_t n = fread(buf, 1, want < (long)sizeof buf ? (size_t)want : sizeof buf, stdin);
        if (n == 0)
            break;
        want -= (long)n;
    }

    fputs("PRAGMA: NO-CACHE\nCONTENT-TYPE:TEXT/HTML\n\n", stdout);
    memset(buf, 'x', sizeof buf);
    for (long i = 0; i + 64 <= (long)sizeof buf; i += 64)
        buf[i + 63] = '\n';
    while (size > 0) {
        size_t n = size < (long)sizeof buf ? (size_t)size : sizeof buf;
        fwrite(buf, 1, n, stdout);
        size -= (long)n;
    }
    return fflush(stdout) == 0 ? 0 : 1;
}
