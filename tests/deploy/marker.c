/* Bait library: if any process loads it, it leaves a file named after the process's
 * effective uid in the directory KRV_MARKER_DIR names (compiled in). */
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

__attribute__((constructor)) static void krvMarkLoaded(void) {
    char path[4096];
    snprintf(path, sizeof path, "%s/loaded-euid-%d", KRV_MARKER_DIR, (int)geteuid());
    int fd = open(path, O_WRONLY | O_CREAT, 0644);
    if (fd >= 0)
        close(fd);
}
