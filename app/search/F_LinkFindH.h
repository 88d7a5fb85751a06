#pragma once

#include "LinkFindForm.h"

// The search window read right-to-left; one instance at a time.
class F_LinkFindH : public LinkFindForm {
    Q_OBJECT
public:
    // The loaded window, or a new one serving the host.
    static F_LinkFindH* Load(std::shared_ptr<ILinkFindHost> host);
    explicit F_LinkFindH(std::shared_ptr<ILinkFindHost> host);
};
