#pragma once

namespace desktop {

// Whether the desktop asks applications for high contrast (GNOME's
// accessibility setting); false where the desktop publishes no such setting.
bool HighContrastOn();

} // namespace desktop
