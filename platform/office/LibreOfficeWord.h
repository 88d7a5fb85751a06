#pragma once

#include "WordApplication.h"

#include <memory>

namespace office {

// The word processor of this desktop: LibreOffice Writer, reached on the
// user's UNO pipe through a Python-UNO bridge process.
std::shared_ptr<IWordConnector> DefaultWordConnector();

} // namespace office
