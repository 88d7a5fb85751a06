/*
 * Reads GNOME's high-contrast setting through GSettings when built with GIO; otherwise the answer
 * is a constant false.
 */
#include "HighContrast.h"

#ifdef TALLYBOOK_HAVE_GIO
#include <gio/gio.h>
#endif

namespace desktop {

bool HighContrastOn() {
#ifdef TALLYBOOK_HAVE_GIO
    // Looked up first: GSettings aborts the process on an unknown schema.
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    if (!source)
        return false;
    GSettingsSchema* schema =
        g_settings_schema_source_lookup(source, "org.gnome.desktop.a11y.interface", TRUE);
    if (!schema)
        return false;
    // Reading a key the schema lacks would abort the process too, so the key is checked before any
    // GSettings object is made.
    const bool known = g_settings_schema_has_key(schema, "high-contrast");
    g_settings_schema_unref(schema);
    if (!known)
        return false;
    GSettings* settings = g_settings_new("org.gnome.desktop.a11y.interface");
    const bool on = g_settings_get_boolean(settings, "high-contrast");
    g_object_unref(settings);
    return on;
#else
    return false;
#endif
}

} // namespace desktop
