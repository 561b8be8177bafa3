/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <cstddef>
#include <cstdint>

namespace tolvik {

// How a chunk holds its samples. Imports and takes keep the precision of their
// file: a one-hour 16-bit show held as floats would take twice the memory.
enum class SampleFormat : std::uint8_t { Float32, Int16, Int24 };

// One 24-bit sample in three little-endian bytes: an array of them is packed.
struct Packed24 {
    std::uint8_t bytes[3] = {0, 0, 0};
};
static_assert(sizeof(Packed24) == 3 && alignof(Packed24) == 1);

constexpr std::size_t bytes_per_sample(SampleFormat format) noexcept {
    switch (format) {
        case SampleFormat::Int16:
            return 2;
        case SampleFormat::Int24:
            return 3;
        case SampleFormat::Float32:
            break;
    }
    return 4;
}

// The value of a 24-bit sample, sign-extended.
inline std::int32_t unpack24(Packed24 sample) noexcept {
    const auto u = static_cast<std::uint32_t>(sample.bytes[0]) |
                   static_cast<std::uint32_t>(sample.bytes[1]) << 8 |
                   static_cast<std::uint32_t>(sample.bytes[2]) << 16;
    return static_cast<std::int32_t>(u << 8) >> 8;
}

// Keeps the low 24 bits of `value`.
inline Packed24 pack24(std::int32_t value) noexcept {
    const auto u = static_cast<std::uint32_t>(value);
    return Packed24{{static_cast<std::uint8_t>(u), static_cast<std::uint8_t>(u >> 8),
                     static_cast<std::uint8_t>(u >> 16)}};
}

// Integer samples read as the file reader has always scaled them (a 16-bit 32767 is
// exactly 1.0), so held integers play exactly the floats that were held before. The
// product with the reciprocal rounds to the same float as the quotient for every
// 16 and 24-bit value (tests check all of them) and costs a fraction of a division.
inline float int16_to_float(std::int16_t value) noexcept {
    return static_cast<float>(static_cast<double>(value) * (1.0 / 32767.0));
}
inline float int24_to_float(std::int32_t value) noexcept {
    return static_cast<float>(static_cast<double>(value) * (1.0 / 8388607.0));
}
inline float sample_to_float(float value) noexcept {
    return value;
}
inline float sample_to_float(std::int16_t value) noexcept {
    return int16_to_float(value);
}
inline float sample_to_float(Packed24 value) noexcept {
    return int24_to_float(unpack24(value));
}

}  // namespace tolvik
