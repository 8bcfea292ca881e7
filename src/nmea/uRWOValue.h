#pragma once

#include "uAISParser.h"
#include "uDateTime.h"
#include "uObject.h"

#include <QString>

#include <cstdint>
#include <variant>

// The position published under "position": latitude in X, longitude in Y, degrees, north
// and east positive. Single precision is what the subscribers store.
struct TPointF {
    float X = 0;
    float Y = 0;
};

// Where a published speed or course comes from.
enum class TNavigationValueOrigin : std::uint8_t { nvoUnknown = 0, nvoReceived = 1, nvoCalculated = 2 };

// A date-time carried as a value of its own kind, so that it does not pass for a plain
// real when values are compared by type.
struct TDateTimeValue {
    TDateTime Value = 0;
};

// Raised when a value is read as a type it does not hold.
class EInvalidValueCast : public EQuillError {
public:
    using EQuillError::EQuillError;
};

// A value that carries its own type: what a navigation value key publishes. The type per
// key is fixed by the notifier. TAISMsg_2 shares the layout (and the alternative) of
// TAISMsg_1.
class TValue {
public:
    using TData = std::variant<std::monostate, std::int32_t, bool, TNavigationValueOrigin, double,
                               TDateTimeValue, QString, TPointF, TAISMsg_1, TAISMsg_3, TAISMsg_4, TAISMsg_5,
                               TAISMsg_18, TAISMsg_19, TAISMsg_24>;

    TValue() = default;
    template <typename T> static TValue From(T aValue) {
        TValue result;
        result.fData = std::move(aValue);
        return result;
    }

    bool IsEmpty() const { return std::holds_alternative<std::monostate>(fData); }
    template <typename T> bool IsType() const { return std::holds_alternative<T>(fData); }
    // Raises EInvalidValueCast when the value holds another type.
    template <typename T> const T& AsType() const {
        if (const T* p = std::get_if<T>(&fData))
            return *p;
        throw EInvalidValueCast(QStringLiteral("Invalid class typecast"));
    }
    const TData& Data() const { return fData; }
    std::size_t TypeIndex() const { return fData.index(); }

private:
    TData fData;
};
