// Preloaded into the widget by the end-to-end tests to make one start-up step fail.
// FAULT=context-thread  the first thread asked for with an 8 MiB stack cannot start
// FAULT=tray-N          the N-th notification-area icon cannot be created
// FAULT=getrandom       the kernel's random source is missing, as under a strict seccomp filter
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <pthread.h>
#include <stdlib.h>
#include <string.h>
#include <sys/random.h>

typedef struct _GtkStatusIcon GtkStatusIcon;
typedef struct _GdkPixbuf GdkPixbuf;

static const char* fault(void) {
    const char* value = getenv("FAULT");
    return value ? value : "";
}

int pthread_create(pthread_t* thread, const pthread_attr_t* attr, void* (*start)(void*), void* arg) {
    static int (*real)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
    if (!real) real = dlsym(RTLD_NEXT, "pthread_create");
    size_t stack = 0;
    if (attr && pthread_attr_getstacksize(attr, &stack) == 0 && stack == 8u * 1024 * 1024 &&
        strcmp(fault(), "context-thread") == 0) {
        return EAGAIN;
    }
    return real(thread, attr, start, arg);
}

GtkStatusIcon* gtk_status_icon_new_from_pixbuf(GdkPixbuf* pixbuf) {
    static GtkStatusIcon* (*real)(GdkPixbuf*);
    static int calls;
    if (!real) real = dlsym(RTLD_NEXT, "gtk_status_icon_new_from_pixbuf");
    ++calls;
    if (strncmp(fault(), "tray-", 5) == 0 && atoi(fault() + 5) == calls) return NULL;
    return real(pixbuf);
}

ssize_t getrandom(void* buffer, size_t length, unsigned flags) {
    static ssize_t (*real)(void*, size_t, unsigned);
    if (!real) real = dlsym(RTLD_NEXT, "getrandom");
    if (strcmp(fault(), "getrandom") == 0) {
        errno = ENOSYS;
        return -1;
    }
    return real(buffer, length, flags);
}
