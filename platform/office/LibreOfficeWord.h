#pragma once

#include "WordApplication.h"

#include <memory>

namespace office {

// The word processor of this desktop: LibreOffice Writer, reached on the
// user's UNO pipe through a Python-UNO bridge process.
std::shared_ptr<IWordConnector> DefaultWordConnector();

// The UNO pipe the program attaches on: $TALLYBOOK_WORD_PIPE when set, else
// "tallybook-lo-<uid>" for the default home and, for any other home, that
// name followed by "-" and 12 hex digits of the SHA-256 of the home's path.
QString WordPipeName();

} // namespace office
