#pragma once

class QFont;
class QObject;

// The first text of a script a font lacks sends the font system looking for
// a fallback font, a wait the user meets at the first list or search that
// shows such a name. This lays out a word of each script a document's name
// often holds, the first now and the others one per turn of the event loop,
// for a program that idles after its start. It stops when the context ends.
void WarmUpFontFallbacks(const QFont& font, QObject* context);
