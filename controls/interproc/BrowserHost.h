#pragma once

#include <cstdint>

// The web browser's toolbar button (a browser extension) reaches the sender
// through the browser's native messaging: the names both sides must agree on.
namespace interproc::browserhost {

// The host the extension calls; the host manifest's file is this name plus
// ".json".
inline constexpr const char* kHostName = "tallybook_send";
// The only extension the host answers.
inline constexpr const char* kExtensionId = "tallybook-button@tallybook";
// The folder of the user's host manifests, under the home folder.
inline constexpr const char* kManifestFolder = ".mozilla/native-messaging-hosts";

// A request frame: a 32-bit length in the machine's byte order, then that
// many bytes of UTF-8 JSON.
constexpr uint32_t kMaxRequestBytes = 64 * 1024;
constexpr int kMaxPathBytes = 4096;

} // namespace interproc::browserhost
