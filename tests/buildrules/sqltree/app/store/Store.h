/*
 * Declares the store's function without exposing database types to its callers.
 */
#pragma once
#include <QString>
namespace Store {
QString rows();
}
