// A SANE library in front of the installed one: every call is passed on,
// and a call made while another thread is inside SANE is counted (a cancel
// excepted, the one call SANE takes from a second thread).
#include <sane/sane.h>

#include <atomic>
#include <cstdlib>

#include <dlfcn.h>

#define SHIM_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

std::atomic<int> g_inside{0};
std::atomic<int> g_overlaps{0};
// Opened at sane_init and closed after sane_exit, as the program does with
// the library it loads: the next user starts from a fresh SANE.
std::atomic<void*> g_library{nullptr};

void* real(const char* name) {
    void* library = g_library.load();
    if (!library) {
        int mode = RTLD_NOW | RTLD_LOCAL;
#ifdef __SANITIZE_ADDRESS__
        // Kept mapped, as the program keeps it, for the leak report's names.
        mode |= RTLD_NODELETE;
#endif
        library = dlopen("libsane.so.1", mode);
        g_library.store(library);
    }
    void* sym = library ? dlsym(library, name) : nullptr;
    if (!sym)
        std::abort();
    return sym;
}

class Inside {
public:
    Inside() {
        if (g_inside.fetch_add(1) > 0)
            g_overlaps.fetch_add(1);
    }
    ~Inside() { g_inside.fetch_sub(1); }
    Inside(const Inside&) = delete;
    Inside& operator=(const Inside&) = delete;
};

template <typename F> F entry(const char* name) {
    return reinterpret_cast<F>(real(name));
}

} // namespace

SHIM_EXPORT int sane_shim_overlaps() {
    return g_overlaps.load();
}

SHIM_EXPORT SANE_Status sane_init(SANE_Int* version, SANE_Auth_Callback auth) {
    const Inside in;
    return entry<decltype(&sane_init)>("sane_init")(version, auth);
}
SHIM_EXPORT void sane_exit() {
    {
        const Inside in;
        entry<decltype(&sane_exit)>("sane_exit")();
    }
    if (void* library = g_library.exchange(nullptr))
        dlclose(library);
}
SHIM_EXPORT SANE_Status sane_get_devices(const SANE_Device*** list, SANE_Bool local) {
    const Inside in;
    return entry<decltype(&sane_get_devices)>("sane_get_devices")(list, local);
}
SHIM_EXPORT SANE_Status sane_open(SANE_String_Const name, SANE_Handle* h) {
    const Inside in;
    return entry<decltype(&sane_open)>("sane_open")(name, h);
}
SHIM_EXPORT void sane_close(SANE_Handle h) {
    const Inside in;
    entry<decltype(&sane_close)>("sane_close")(h);
}
SHIM_EXPORT const SANE_Option_Descriptor* sane_get_option_descriptor(SANE_Handle h, SANE_Int i) {
    const Inside in;
    return entry<decltype(&sane_get_option_descriptor)>("sane_get_option_descriptor")(h, i);
}
SHIM_EXPORT SANE_Status sane_control_option(SANE_Handle h, SANE_Int i, SANE_Action a, void* v,
                                            SANE_Int* info) {
    const Inside in;
    return entry<decltype(&sane_control_option)>("sane_control_option")(h, i, a, v, info);
}
SHIM_EXPORT SANE_Status sane_get_parameters(SANE_Handle h, SANE_Parameters* p) {
    const Inside in;
    return entry<decltype(&sane_get_parameters)>("sane_get_parameters")(h, p);
}
SHIM_EXPORT SANE_Status sane_start(SANE_Handle h) {
    const Inside in;
    return entry<decltype(&sane_start)>("sane_start")(h);
}
SHIM_EXPORT SANE_Status sane_read(SANE_Handle h, SANE_Byte* data, SANE_Int max, SANE_Int* len) {
    const Inside in;
    return entry<decltype(&sane_read)>("sane_read")(h, data, max, len);
}
SHIM_EXPORT void sane_cancel(SANE_Handle h) {
    entry<decltype(&sane_cancel)>("sane_cancel")(h);
}
SHIM_EXPORT SANE_String_Const sane_strstatus(SANE_Status status) {
    const Inside in;
    return entry<decltype(&sane_strstatus)>("sane_strstatus")(status);
}
