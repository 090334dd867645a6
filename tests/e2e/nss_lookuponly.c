/* An NSS module for the tests that answers lookups by name and id but enumerates
 * nothing, as directory services commonly are set up. Its users and groups come
 * from the files named by ZRDK_LOOKUP_PASSWD and ZRDK_LOOKUP_GROUP (passwd and
 * group format), matched without regard to case; loaded through nss_wrapper with the function
 * prefix "zrdklookup". */
#include <errno.h>
#include <grp.h>
#include <nss.h>
#include <pwd.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

/* Copies s into the caller's buffer; NULL when it does not fit. */
static char* keep(const char* s, char** buf, size_t* left) {
    size_t n = strlen(s) + 1;
    char* out = *buf;
    if (n > *left)
        return NULL;
    memcpy(out, s, n);
    *buf += n;
    *left -= n;
    return out;
}

/* Splits line at ':' into at most max fields; returns the count. */
static int split(char* line, char** fields, int max) {
    int n = 0;
    line[strcspn(line, "\n")] = '\0';
    fields[n++] = line;
    for (char* p = line; *p != '\0' && n < max; ++p) {
        if (*p == ':') {
            *p = '\0';
            fields[n++] = p + 1;
        }
    }
    return n;
}

/* Finds the line whose field `key` equals want; fields receive it. Names match
 * without regard to case, as some directory services are set up to. */
static int findLine(const char* var, int count, int key, const char* want, char* line, size_t size,
                    char** fields) {
    const char* path = getenv(var);
    FILE* f = path != NULL ? fopen(path, "r") : NULL;
    if (f == NULL)
        return 0;
    while (fgets(line, (int)size, f) != NULL) {
        if (split(line, fields, count) == count && strcasecmp(fields[key], want) == 0) {
            fclose(f);
            return 1;
        }
    }
    fclose(f);
    return 0;
}

static enum nss_status fillUser(char** f, struct passwd* pw, char* buf, size_t len, int* err) {
    pw->pw_uid = (uid_t)strtoul(f[2], NULL, 10);
    pw->pw_gid = (gid_t)strtoul(f[3], NULL, 10);
    if ((pw->pw_name = keep(f[0], &buf, &len)) == NULL ||
        (pw->pw_passwd = keep(f[1], &buf, &len)) == NULL ||
        (pw->pw_gecos = keep(f[4], &buf, &len)) == NULL ||
        (pw->pw_dir = keep(f[5], &buf, &len)) == NULL ||
        (pw->pw_shell = keep(f[6], &buf, &len)) == NULL) {
        *err = ERANGE;
        return NSS_STATUS_TRYAGAIN;
    }
    return NSS_STATUS_SUCCESS;
}

static enum nss_status fillGroup(char** f, struct group* gr, char* buf, size_t len, int* err) {
    char* names[64];
    int n = 0;
    gr->gr_gid = (gid_t)strtoul(f[2], NULL, 10);
    if ((gr->gr_name = keep(f[0], &buf, &len)) == NULL ||
        (gr->gr_passwd = keep(f[1], &buf, &len)) == NULL)
        goto range;
    for (char* m = strtok(f[3], ","); m != NULL && n < 63; m = strtok(NULL, ","))
        if ((names[n++] = keep(m, &buf, &len)) == NULL)
            goto range;
    names[n++] = NULL;
    {
        size_t pad = (sizeof(char*) - (size_t)buf % sizeof(char*)) % sizeof(char*);
        if (pad + n * sizeof(char*) > len)
            goto range;
        gr->gr_mem = (char**)(void*)(buf + pad);
        memcpy(gr->gr_mem, names, n * sizeof(char*));
    }
    return NSS_STATUS_SUCCESS;
range:
    *err = ERANGE;
    return NSS_STATUS_TRYAGAIN;
}

enum nss_status _nss_zrdklookup_getpwnam_r(const char* name, struct passwd* pw, char* buf,
                                           size_t len, int* err) {
    char line[1024], *f[7];
    if (!findLine("ZRDK_LOOKUP_PASSWD", 7, 0, name, line, sizeof line, f))
        return NSS_STATUS_NOTFOUND;
    return fillUser(f, pw, buf, len, err);
}

enum nss_status _nss_zrdklookup_getpwuid_r(uid_t uid, struct passwd* pw, char* buf, size_t len,
                                           int* err) {
    char line[1024], *f[7], want[32];
    snprintf(want, sizeof want, "%u", (unsigned)uid);
    if (!findLine("ZRDK_LOOKUP_PASSWD", 7, 2, want, line, sizeof line, f))
        return NSS_STATUS_NOTFOUND;
    return fillUser(f, pw, buf, len, err);
}

enum nss_status _nss_zrdklookup_getgrnam_r(const char* name, struct group* gr, char* buf,
                                           size_t len, int* err) {
    char line[1024], *f[4];
    if (!findLine("ZRDK_LOOKUP_GROUP", 4, 0, name, line, sizeof line, f))
        return NSS_STATUS_NOTFOUND;
    return fillGroup(f, gr, buf, len, err);
}

enum nss_status _nss_zrdklookup_getgrgid_r(gid_t gid, struct group* gr, char* buf, size_t len,
                                           int* err) {
    char line[1024], *f[4], want[32];
    snprintf(want, sizeof want, "%u", (unsigned)gid);
    if (!findLine("ZRDK_LOOKUP_GROUP", 4, 2, want, line, sizeof line, f))
        return NSS_STATUS_NOTFOUND;
    return fillGroup(f, gr, buf, len, err);
}

/* No enumeration: the database looks empty to setpwent/getpwent and friends. */
enum nss_status _nss_zrdklookup_setpwent(void) {
    return NSS_STATUS_SUCCESS;
}
enum nss_status _nss_zrdklookup_endpwent(void) {
    return NSS_STATUS_SUCCESS;
}
enum nss_status _nss_zrdklookup_getpwent_r(struct passwd* pw, char* buf, size_t len, int* err) {
    (void)pw, (void)buf, (void)len, (void)err;
    return NSS_STATUS_NOTFOUND;
}
enum nss_status _nss_zrdklookup_setgrent(void) {
    return NSS_STATUS_SUCCESS;
}
enum nss_status _nss_zrdklookup_endgrent(void) {
    return NSS_STATUS_SUCCESS;
}
enum nss_status _nss_zrdklookup_getgrent_r(struct group* gr, char* buf, size_t len, int* err) {
    (void)gr, (void)buf, (void)len, (void)err;
    return NSS_STATUS_NOTFOUND;
}
enum nss_status _nss_zrdklookup_initgroups_dyn(const char* user, gid_t group, long* start,
                                               long* size, gid_t** groups, long limit, int* err) {
    (void)user, (void)group, (void)start, (void)size, (void)groups, (void)limit, (void)err;
    return NSS_STATUS_NOTFOUND;
}
