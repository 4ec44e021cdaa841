// The first 0x6000 bytes of the "art" partition, which hold the MAC
// addresses beside the radio calibration data.
#pragma once
#include "mac_derive.h"

#include <array>
#include <cstdint>
#include <vector>

namespace macwriter {

constexpr uint32_t kArtImageSize = 0x6000;

// Partition offsets of base + 0, + 1, + 2 and + 3.
constexpr std::array<uint32_t, 4> kMacOffsets = {0x1002, 0x0006, 0x0000, 0x5002};

// The whole image, or an empty vector when the partition cannot be opened or
// yields fewer than kArtImageSize bytes (messages on standard error).
std::vector<uint8_t> read_art_image();

// Puts the four addresses at their offsets.
void place_addresses(std::vector<uint8_t> &image, const std::array<Mac, 4> &macs);

// Writes the image back at offset 0, keeping the rest of its erase block.
bool write_art_image(const std::vector<uint8_t> &image);

}  // namespace macwriter
