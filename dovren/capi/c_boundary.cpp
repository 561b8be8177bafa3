#include "capi/c_boundary.h"

#include <cstdlib>
#include <cstring>

namespace dovren::capi {

bool is_valid_utf8(std::string_view bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = p + bytes.size();
    while (p < end) {
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        std::size_t length = 0;
        std::uint32_t code = 0;
        std::uint32_t minimum = 0;
        if ((c & 0xE0) == 0xC0) {
            length = 2;
            code = c & 0x1Fu;
            minimum = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            length = 3;
            code = c & 0x0Fu;
            minimum = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            length = 4;
            code = c & 0x07u;
            minimum = 0x10000;
        } else {
            return false;
        }
        if (static_cast<std::size_t>(end - p) < length) {
            return false;
        }
        for (std::size_t i = 1; i < length; ++i) {
            if ((p[i] & 0xC0) != 0x80) {
                return false;
            }
            code = (code << 6) | (p[i] & 0x3Fu);
        }
        if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            return false;
        }
        p += length;
    }
    return true;
}

std::optional<std::string> utf8_arg(const char* text) {
    if (text == nullptr) {
        return std::nullopt;
    }
    std::string_view view(text);
    if (!is_valid_utf8(view)) {
        return std::nullopt;
    }
    return std::string(view);
}

char* owned_c_string(std::string_view text) {
    if (text.find('\0') != std::string_view::npos) {
        text = {};
    }
    auto* copy = static_cast<char*>(std::malloc(text.size() + 1));
    if (copy == nullptr) {
        return nullptr;
    }
    if (!text.empty()) {
        std::memcpy(copy, text.data(), text.size());
    }
    copy[text.size()] = '\0';
    return copy;
}

void log_unexpected(const char* function, const char* what) noexcept {
    std::printf("[ERROR] %s failed: %s\n", function, what);
    std::fflush(stdout);
}

}  // namespace dovren::capi

extern "C" void dovren_c_string_release(char* string) { std::free(string); }

extern "C" DovrenU64Vector* dovren_controller_u64_vector_create(void) {
    return dovren::capi::guarded("dovren_controller_u64_vector_create",
                                 static_cast<DovrenU64Vector*>(nullptr),
                                 [] { return new DovrenU64Vector(); });
}

extern "C" void dovren_controller_u64_vector_add(DovrenU64Vector* vector, uint64_t value) {
    if (vector == nullptr) {
        return;
    }
    dovren::capi::guarded_void(__func__, [&] { vector->values.push_back(value); });
}

extern "C" void dovren_controller_u64_vector_release(DovrenU64Vector* vector) { delete vector; }
