#pragma once

#include <QString>

#include <sane/sane.h>

namespace twain {

// The SANE library bound at run time: dlopen and the look-up of each entry
// point, nothing more (sane_init is the caller's business).
class SaneApi {
public:
    SaneApi() = default;
    ~SaneApi();
    SaneApi(const SaneApi&) = delete;
    SaneApi& operator=(const SaneApi&) = delete;

    // False, with error(), when the library or one of its entry points is missing.
    bool load(const QString& libraryName);
    bool loaded() const { return m_handle != nullptr; }
    // The library stays mapped past this object: a thread is still inside it.
    void leaveLoaded() { m_handle = nullptr; }
    const QString& error() const { return m_error; }
    // sane_exit; in a sanitizer build the backends the library loaded stay
    // mapped, so what they keep past it can be named in a leak report.
    void finish();

    SANE_Status (*init)(SANE_Int*, SANE_Auth_Callback) = nullptr;
    void (*exit)() = nullptr;
    SANE_Status (*get_devices)(const SANE_Device***, SANE_Bool) = nullptr;
    SANE_Status (*open)(SANE_String_Const, SANE_Handle*) = nullptr;
    void (*close)(SANE_Handle) = nullptr;
    const SANE_Option_Descriptor* (*get_option_descriptor)(SANE_Handle, SANE_Int) = nullptr;
    SANE_Status (*control_option)(SANE_Handle, SANE_Int, SANE_Action, void*, SANE_Int*) = nullptr;
    SANE_Status (*get_parameters)(SANE_Handle, SANE_Parameters*) = nullptr;
    SANE_Status (*start)(SANE_Handle) = nullptr;
    SANE_Status (*read)(SANE_Handle, SANE_Byte*, SANE_Int, SANE_Int*) = nullptr;
    void (*cancel)(SANE_Handle) = nullptr;
    SANE_String_Const (*strstatus)(SANE_Status) = nullptr;

private:
    void* m_handle = nullptr;
    QString m_error;
};

} // namespace twain
