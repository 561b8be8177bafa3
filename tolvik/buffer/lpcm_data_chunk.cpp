#include "buffer/lpcm_data_chunk.h"

namespace tolvik {

LpcmDataChunk::LpcmDataChunk(std::vector<std::vector<float>> channels) : channels_(std::move(channels)) {
    if (channels_.empty()) channels_.emplace_back(kChunkFrames, 0.0f);
    if (channels_.size() > UINT16_MAX) channels_.resize(UINT16_MAX);
    generate_decimated_data();
}

}  // namespace tolvik
