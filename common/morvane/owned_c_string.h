/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

// Strings a C interface hands out belong to the caller, who gives each back through
// the library's own release function. That function must undo exactly the
// allocation that made the string, so each library names one of these allocations
// and uses it on both sides.

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace morvane {

// std::malloc and std::free; allocating answers null when memory runs out.
struct MallocCString {
    static char* allocate(std::size_t size) noexcept {
        return static_cast<char*>(std::malloc(size));
    }
    static void release(char* text) noexcept { std::free(text); }
};

// new[] and delete[]; allocating throws std::bad_alloc when memory runs out.
struct NewArrayCString {
    static char* allocate(std::size_t size) { return new char[size]; }
    static void release(char* text) noexcept { delete[] text; }
};

// A new NUL-terminated copy of `text`, made by `Allocation`. Text holding a NUL
// byte could not be read back whole in C: it is delivered as the empty string.
template <class Allocation>
char* owned_c_string(std::string_view text) noexcept(noexcept(Allocation::allocate(1))) {
    if (text.find('\0') != std::string_view::npos)
        text = {};
    char* copy = Allocation::allocate(text.size() + 1);
    if (copy == nullptr)
        return nullptr;
    if (!text.empty())
        std::memcpy(copy, text.data(), text.size());
    copy[text.size()] = '\0';
    return copy;
}

}  // namespace morvane
