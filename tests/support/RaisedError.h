#pragma once

#include "platform/core/AppError.h"

#include <QString>

#include <functional>

// What a call raised: number 0 when it raised nothing.
struct RaisedError {
    long number = 0;
    QString description;
};

inline RaisedError raisedBy(const std::function<void()>& call) {
    try {
        call();
    } catch (const AppError& e) {
        return {e.Number(), e.Description()};
    }
    return {};
}
