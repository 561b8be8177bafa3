/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dovren {

// Writes indented JSON straight into a string: two spaces per level, one member
// per line, "{}" and "[]" for empty containers, no trailing newline. Doubles come
// out in their shortest round-trip form and always with a fraction or an
// exponent; a non-finite double is written as null. The layout is that of
// nlohmann::json's dump(2), without building a document first.
class JsonWriter {
public:
    void begin_object();
    void end_object();
    void begin_array();
    void end_array();
    // Starts an object member; the value follows.
    void key(std::string_view name);

    void value(std::string_view text);
    void value(const char* text) { value(std::string_view(text)); }
    void value(double number);
    void value(std::uint64_t number);
    void value(bool flag);
    void null();

    std::string take() { return std::move(out_); }
    void reserve(std::size_t bytes) { out_.reserve(bytes); }

private:
    void before_value();
    void write_string(std::string_view text);
    void newline();

    std::string out_;
    // Per open container: whether it has an element yet.
    std::vector<bool> has_elements_;
    bool after_key_ = false;
};

}  // namespace dovren
