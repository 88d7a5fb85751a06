#pragma once

#include "platform/office/MailApplication.h"

#include <memory>

// The mail-window buttons over Thunderbird: its extension's host hands the
// displayed messages and clicked mails to the program's mail endpoint.

// The program's one connector: one endpoint serves every holder made.
std::shared_ptr<office::IMailConnector> ThunderbirdMailConnector();

// The start-up tells the mail program's level by its version text; an
// installed Thunderbird offers the object model of version "11.0".
void InstallThunderbirdVersionSource();
