#pragma once

#include "platform/core/Variant.h"

#include <QPointer>

#include <cstdint>

class QWidget;

// One link handed between forms and the link routines. Routines fill the
// caller's own object (pass it by reference). A new record holds empty
// values, not null.
class LINK {
public:
    int16_t IS_NEW = 0;
    int16_t R_ONLY = 0;
    Variant ItmIndx;
    QPointer<QWidget> Call_FORM;
    int16_t WasOwerwrite = 0;
    Variant LINK_ID;
    Variant FOLDER_ID;
    Variant HeadPage;
    Variant No;
    Variant Name;
    Variant path;
    Variant DATE_OPEN;
    Variant NOTE;
    Variant User;
    Variant MACHINE;
    Variant SCOPE;
    Variant IsShared;

    // Flags 0, no form, every value null.
    void Clear();
};
