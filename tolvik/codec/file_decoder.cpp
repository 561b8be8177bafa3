// SPDX-License-Identifier: GPL-3.0-or-later
#include "codec/file_decoder.h"

#include <algorithm>
#include <cctype>

#include "codec/mp3_reader.h"
#include "codec/wav_reader.h"

namespace tolvik {

namespace {

// Takes the text after the last '/' and returns what follows its last dot, lowercased: "Take.WAV"
// gives "wav". A name with no dot gives an empty string, which no reader matches. A dot before the
// last slash, as in "dir.v2/take", is never looked at.
std::string lower_extension(std::string_view path) {
    const std::size_t slash = path.find_last_of('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.find_last_of('.');
    if (dot == std::string_view::npos)
        return {};
    std::string extension(name.substr(dot + 1));
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

}  // namespace

// The base answer, for decoders that hold floats; the readers that hold integers override it.
void FileDecoder::read_integers(std::size_t, std::span<std::int32_t>) {
    throw DecodeError("this file's samples are not read as integers");
}

// The base learns nothing from this decoder: it opens the file again by its name.
std::unique_ptr<FileDecoder> FileDecoder::open_another(const std::string& path) const {
    return open_file_decoder(path);
}

std::unique_ptr<FileDecoder> open_file_decoder(const std::string& path) {
    // Only the extension decides; the file's contents are not looked at here.
    const std::string extension = lower_extension(path);
    // Wave64, a WAV with 64-bit sizes, keeps an extension of its own.
    if (extension == "wav" || extension == "w64")
        return WavReader::open(path);
    if (extension == "mp3")
        return Mp3Reader::open(path);
    throw DecodeError("unsupported format");
}

}  // namespace tolvik
