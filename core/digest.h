// A digest of a text, for telling whether two texts are the same without
// keeping both: SHA-256, whose 32 bytes two different texts are never found
// to share in practice, so a verdict or a mark kept under a text's digest
// (and its length) stands for that text alone.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

using t_Sha256 = std::array<uint8_t, 32>;

// The SHA-256 digest of bytes.
t_Sha256 bb_digest_Sha256(std::string_view bytes);
