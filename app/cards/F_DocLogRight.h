#pragma once

#include "DocLogForm.h"

// The opening log viewer read right-to-left (Hebrew labels); one instance at a time.
class F_DocLogRight : public DocLogForm {
    Q_OBJECT
public:
    // The loaded viewer, or a new one over the main window's log.
    static F_DocLogRight* Load(cDocLog& docLog, bool restrictBrowsing);
    F_DocLogRight(cDocLog& docLog, bool restrictBrowsing);
};
