#pragma once

#include "uObject.h"

#include <QString>
#include <utility>

// Time of day as a fraction of a day, and a date as whole days since 1899-12-30.
using TTime = double;
using TDate = double;

// A value that may be absent, so that an empty field and a field holding zero stay apart.
template <typename T> class TNullable {
public:
    TNullable() = default;
    TNullable(T aValue) : fHasValue(true), fValue(std::move(aValue)) {}

    bool HasValue() const { return fHasValue; }
    const T& GetValue() const {
        if (!fHasValue)
            throw EQuillError(QStringLiteral("Value is not set."));
        return fValue;
    }
    bool operator==(const TNullable& o) const = default;

private:
    bool fHasValue = false;
    T fValue{};
};
