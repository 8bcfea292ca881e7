#pragma once

#include <cstdint>
#include <initializer_list>
#include <type_traits>

// A set of enumeration values kept as an unsigned bit mask, bit n standing for the value
// with ordinal n. TMask is wide enough for every enumeration the program stores as a set.
template <typename E, typename TMask = std::uint32_t> class TSet {
    static_assert(std::is_enum_v<E>, "TSet holds enumeration values");

public:
    constexpr TSet() = default;
    constexpr TSet(std::initializer_list<E> aValues) {
        for (E v : aValues)
            Include(v);
    }

    constexpr bool Contains(E aValue) const { return (fMask & Bit(aValue)) != 0; }
    constexpr TSet& Include(E aValue) {
        fMask |= Bit(aValue);
        return *this;
    }
    constexpr TSet& Exclude(E aValue) {
        fMask &= static_cast<TMask>(~Bit(aValue));
        return *this;
    }
    constexpr bool IsEmpty() const { return fMask == 0; }
    constexpr TMask ToMask() const { return fMask; }
    static constexpr TSet FromMask(TMask aMask) {
        TSet s;
        s.fMask = aMask;
        return s;
    }

    constexpr TSet operator+(const TSet& aOther) const { return FromMask(fMask | aOther.fMask); }
    constexpr TSet operator-(const TSet& aOther) const {
        return FromMask(fMask & static_cast<TMask>(~aOther.fMask));
    }
    constexpr TSet operator*(const TSet& aOther) const { return FromMask(fMask & aOther.fMask); }
    constexpr bool operator==(const TSet& aOther) const = default;

private:
    static constexpr TMask Bit(E aValue) {
        return static_cast<TMask>(TMask{1} << static_cast<unsigned>(static_cast<std::underlying_type_t<E>>(aValue)));
    }
    TMask fMask = 0;
};
