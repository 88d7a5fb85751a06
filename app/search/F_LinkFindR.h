#pragma once

#include "LinkFindForm.h"

// The search window read left-to-right; one instance at a time.
class F_LinkFindR : public LinkFindForm {
    Q_OBJECT
public:
    // The loaded window, or a new one serving the host.
    static F_LinkFindR* Load(std::shared_ptr<ILinkFindHost> host);
    explicit F_LinkFindR(std::shared_ptr<ILinkFindHost> host);
};
