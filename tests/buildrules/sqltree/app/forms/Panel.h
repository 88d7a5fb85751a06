/*
 * A QWidget subclass that adds no members or behaviour of its own.
 */
#pragma once
#include <QWidget>
class Panel : public QWidget {};
