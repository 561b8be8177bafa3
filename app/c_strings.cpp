// SPDX-License-Identifier: GPL-3.0-or-later
#include "c_strings.h"

namespace quorvin::marnic {

QString q_string_from_owning_c_string(char* text, void (*release)(char*)) {
    if (text == nullptr)
        return {};
    QString result = QString::fromUtf8(text);
    // QString::fromUtf8 has already copied the bytes, so the library's buffer can be released
    // before returning.
    release(text);
    return result;
}

std::string to_utf8(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    // The explicit length keeps any embedded NUL bytes instead of stopping at the first one.
    return std::string(utf8.constData(), static_cast<size_t>(utf8.size()));
}

}  // namespace quorvin::marnic
