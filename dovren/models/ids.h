/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <type_traits>

namespace dovren {

struct TrackIdTag {};
struct ClipIdTag {};
struct ChapterIdTag {};
struct PluginSlotIdTag {};

// A 64-bit identifier that cannot be confused with an identifier of another kind:
// each Tag makes a distinct type, and construction from a number is explicit.
template <class Tag>
class Id {
public:
    constexpr Id() = default;
    constexpr explicit Id(std::uint64_t value) : value_(value) {}

    // Checked construction from a signed value (the C interface uses a negative
    // track id for the master bus).
    static constexpr std::optional<Id> from_signed(
        std::int64_t value) requires std::is_same_v<Tag, TrackIdTag> {
        if (value < 0) {
            return std::nullopt;
        }
        return Id(static_cast<std::uint64_t>(value));
    }

    constexpr std::uint64_t get() const { return value_; }
    constexpr Id& operator+=(std::uint64_t delta) {
        value_ += delta;
        return *this;
    }

    friend constexpr auto operator<=>(const Id&, const Id&) = default;

private:
    std::uint64_t value_ = 0;
};

using TrackId = Id<TrackIdTag>;
using ClipId = Id<ClipIdTag>;
using ChapterId = Id<ChapterIdTag>;
using PluginSlotId = Id<PluginSlotIdTag>;

// The value reported across the C interface for "no id".
inline constexpr std::uint64_t kAbsentId = ~std::uint64_t{0};

}  // namespace dovren
