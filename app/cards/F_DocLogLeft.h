#pragma once

#include "DocLogForm.h"

// The opening log viewer read left-to-right; one instance at a time.
class F_DocLogLeft : public DocLogForm {
    Q_OBJECT
public:
    // The loaded viewer, or a new one over the main window's log.
    static F_DocLogLeft* Load(cDocLog& docLog, bool restrictBrowsing);
    F_DocLogLeft(cDocLog& docLog, bool restrictBrowsing);
};
