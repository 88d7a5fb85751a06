#pragma once

#include <QStringList>

class QWidget;

// The captions of a window that do not show whole, each as "name: text":
// labels, check boxes and tabs whose text, measured with their own font, is
// wider or taller than their place, or partly under a control drawn over it.
QStringList CutCaptions(const QWidget* window);
