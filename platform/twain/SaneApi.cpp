#include "SaneApi.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include <dlfcn.h>
#include <link.h>
#include <pthread.h>

// SANE's backends start their page reader as a thread with asynchronous
// cancellation; sane_cancel cancels it and waits for it. A cancel that lands
// while the reader is inside malloc or free leaves the allocator's lock
// taken, the dying reader blocks on that lock, and sane_cancel never
// returns. In this process a thread asking for asynchronous cancellation
// gets deferred cancellation: it ends at its next cancellation point (the
// reader's pipe write or sleep), where no lock is held.
extern "C" int pthread_setcanceltype(int type, int* oldtype) {
    using SetCancelType = int (*)(int, int*);
    static const auto real =
        reinterpret_cast<SetCancelType>(dlsym(RTLD_NEXT, "pthread_setcanceltype"));
    if (!real)
        return EINVAL;
    return real(type == PTHREAD_CANCEL_ASYNCHRONOUS ? PTHREAD_CANCEL_DEFERRED : type, oldtype);
}

namespace twain {

namespace {
template <typename F> bool bind(void* handle, const char* name, F& slot, QString* error) {
    void* sym = dlsym(handle, name);
    if (!sym) {
        *error = QStringLiteral("Entry point %1 not found").arg(QString::fromLatin1(name));
        return false;
    }
    slot = reinterpret_cast<F>(sym);
    return true;
}
} // namespace

SaneApi::~SaneApi() {
    if (m_handle)
        dlclose(m_handle);
}

bool SaneApi::load(const QString& libraryName) {
    if (m_handle)
        return true;
    int mode = RTLD_NOW | RTLD_LOCAL;
#ifdef __SANITIZE_ADDRESS__
    // The scanner library keeps a few strings after sane_exit; staying mapped
    // lets the leak report name it, so its suppression can match.
    mode |= RTLD_NODELETE;
#endif
    void* h = dlopen(QFile::encodeName(libraryName).constData(), mode);
    if (!h) {
        const char* why = dlerror();
        m_error = why ? QString::fromLocal8Bit(why) : libraryName;
        return false;
    }
    const bool ok =
        bind(h, "sane_init", init, &m_error) && bind(h, "sane_exit", exit, &m_error) &&
        bind(h, "sane_get_devices", get_devices, &m_error) &&
        bind(h, "sane_open", open, &m_error) && bind(h, "sane_close", close, &m_error) &&
        bind(h, "sane_get_option_descriptor", get_option_descriptor, &m_error) &&
        bind(h, "sane_control_option", control_option, &m_error) &&
        bind(h, "sane_get_parameters", get_parameters, &m_error) &&
        bind(h, "sane_start", start, &m_error) && bind(h, "sane_read", read, &m_error) &&
        bind(h, "sane_cancel", cancel, &m_error) && bind(h, "sane_strstatus", strstatus, &m_error);
    if (!ok) {
        dlclose(h);
        return false;
    }
    m_handle = h;
    return true;
}

void SaneApi::finish() {
#ifdef __SANITIZE_ADDRESS__
    std::vector<std::string> backends;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* names) {
            if (info->dlpi_name && std::strstr(info->dlpi_name, "/sane/libsane-"))
                static_cast<std::vector<std::string>*>(names)->emplace_back(info->dlpi_name);
            return 0;
        },
        &backends);
    for (const std::string& name : backends)
        dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
#endif
    exit();
}

} // namespace twain
