// Preloaded into the program by a quit test: a disk that never finishes a write under one
// folder. fsync of a file under the folder named by PLOMVEX_TEST_STALLED_FOLDER never
// returns, so the write that asked for it stays under way, its temporary file on disk.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

int fsync(int descriptor)
{
    static int (*real)(int);
    if (!real)
        real = (int (*)(int))dlsym(RTLD_NEXT, "fsync");
    const char* folder = getenv("PLOMVEX_TEST_STALLED_FOLDER");
    if (folder && *folder) {
        char link[64];
        char path[PATH_MAX];
        snprintf(link, sizeof link, "/proc/self/fd/%d", descriptor);
        const ssize_t length = readlink(link, path, sizeof path - 1);
        const size_t folderLength = strlen(folder);
        if (length > 0) {
            path[length] = '\0';
            if (strncmp(path, folder, folderLength) == 0 && path[folderLength] == '/')
                for (;;)
                    pause();
        }
    }
    return real(descriptor);
}
